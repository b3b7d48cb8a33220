/*
 * Runs the text checker over the shipped tree, over a fixture tree full of faults and over small
 * strings. Run checks the text resource, gathers the keys that content and code refer to, and
 * collects both in one Report: the references it found and the offenders among texts and
 * references. The fixture test pins which problems are listed and how many; the tests after it
 * call the single steps directly and pin their rules with short inputs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/textcheck/textcheck.h"

namespace fs = std::filesystem;

namespace {

// The parent of the content folder is taken as the root of the code folders. The defined path must
// not end in a slash, because parent_path would then give the content folder itself.
const fs::path kRepo = fs::path(QUEN_SOURCE_CONTENT_DIR).parent_path();
const fs::path kFixture = fs::path(QUEN_TEST_DATA_DIR) / "localisation" / "textcheck";

// Both parts are searched as substrings and must fit the same offender, so the right place with a
// different problem does not count.
bool HasOffender(const textcheck::Report& report, const std::string& where, const std::string& problem) {
    for (const auto& o : report.offenders)
        if (o.where.find(where) != std::string::npos && o.problem.find(problem) != std::string::npos)
            return true;
    return false;
}

}  // namespace

// The check the suite exists for: the shipped content and code against the shipped texts.
TEST(TextCheck, ShippedContentAndCodeHaveEveryKeyInEnglishAndRussian) {
    textcheck::Options options;
    options.contentDir = QUEN_SOURCE_CONTENT_DIR;
    for (const char* dir : {"game", "app", "platform"})
        options.codeDirs.push_back((kRepo / dir).string());
    textcheck::Report report = textcheck::Run(options);
    EXPECT_TRUE(report.ok()) << report.offenders.size() << " text problems:\n" << report.ToString();
    // A lower bound, so that a run that read next to nothing cannot pass as a clean result.
    EXPECT_GT(report.entries, 150);
}

TEST(TextCheck, ListsEveryOffenderOfAFaultyTree) {
    textcheck::Options options;
    options.contentDir = (kFixture / "content").string();
    options.codeDirs = {(kFixture / "code" / "game").string()};
    // Declares LevelNumber as a result that is not a text key; the check at the end makes sure it
    // is not listed as a reference.
    options.specialResults = {"LevelNumber"};
    textcheck::Report report = textcheck::Run(options);

    struct Expected {
        const char* where;
        const char* problem;
    };
    // A faulty text can appear twice: only_en is reported at its own entry for the missing Russian
    // text and again in tips.json, where content refers to it.
    const Expected expected[] = {
        {"Localization.xml:4", "\"level_01_brief\" has an empty \"RU\" text"},
        {"Localization.xml:5", "the Russian text lacks {0}"},
        {"Localization.xml:6", "the Russian text has {1} that the English text lacks"},
        {"Localization.xml:7", "\"copied\": the Russian text has no Cyrillic letters"},
        {"Localization.xml:8", "\"only_en\" has no \"RU\" text"},
        {"Localization.xml:10", "\"level_01_name\" is a duplicate of line 3"},
        {"Localization.xml:11", "\"tip_one\": the EN text has '&', '<' or '>'"},
        {"levels/level_01.json: /components/0/keyDesctirpyionLevel", "\"level_01_brief\" has no complete"},
        {"levels/level_01.json: /components/1/keyNameObject",
         "\"object_car_missing\" is not in Localization.xml"},
        {"levels/level_01.json: /components/1/infoState/0/keyName", "\"state_idle_missing\" is not in"},
        {"screens/tips.json: /situationalTipsList/1/message", "\"tip_missing\" is not in"},
        {"screens/tips.json: /localize/1/substitutes/3/result", "\"part_missing\" is not in"},
        {"screens/tips.json: /set/Title#DTools::DLocalizeMe/code", "\"override_missing\" is not in"},
        {"screens/tips.json: /shop/productTitle", "\"only_en\" has no complete"},
        {"screens/broken.json", "is not valid JSON"},
        {"game/screen.cpp:6", "\"title_missing\" is not in"},
        {"game/screen.cpp:14", "\"code_missing\" is not in"},
    };
    for (const Expected& e : expected)
        EXPECT_TRUE(HasOffender(report, e.where, e.problem)) << e.where << ": " << e.problem << "\nGot:\n"
                                                             << report.ToString();
    // The loop shows that each expected problem is there; the equal count shows that there are no
    // others. A new fault in the fixture therefore needs a new row.
    EXPECT_EQ(report.offenders.size(), std::size(expected)) << report.ToString();

    // What must not count as a reference.
    for (const auto& ref : report.references)
        for (const char* notKey :
             {"comment_key", "block_key", "raw_key", "string_key", "ERR_42", "LevelNumber", "PlayerName",
              "not-a-text-key", "not a key", "not a tip, so not a key", "Не найден ключ"})
            EXPECT_NE(ref.key, notKey) << ref.where;
}

TEST(TextCheck, AMissingResourceIsAnOffender) {
    textcheck::Options options;
    options.contentDir = (kFixture / "no_such_folder").string();
    textcheck::Report report = textcheck::Run(options);
    // One offender for the resource itself, not one for each thing that depends on it. ASSERT
    // guards the access below.
    ASSERT_EQ(report.offenders.size(), 1u);
    EXPECT_NE(report.offenders[0].problem.find("cannot be read"), std::string::npos);
}

TEST(TextCheck, ResourceColumnsComeFromTheFirstEntry) {
    textcheck::Report report;
    // The first entry has EN and ctx but no RU, so the RU text of b does not make a column. An
    // extra key column, which DTextSource accepts, is an offender to the checker.
    textcheck::CheckResource("<T><a EN=\"A\" ctx=\"m\"/><b EN=\"B\" RU=\"Б\"/></T>", "R.xml", report);
    EXPECT_TRUE(HasOffender(report, "R.xml:1", "no \"RU\" column")) << report.ToString();
    EXPECT_TRUE(HasOffender(report, "R.xml:1", "extra key column \"ctx\"")) << report.ToString();

    // A fresh report, because CheckResource adds to the one it is given.
    textcheck::Report broken;
    textcheck::CheckResource("<T><a EN=\"A\" RU=\"Б\"></T>", "R.xml", broken);
    EXPECT_TRUE(HasOffender(broken, "R.xml", "not well-formed XML")) << broken.ToString();
}

TEST(TextCheck, KeyFieldNames) {
    struct Case {
        const char* name;
        bool key;
    };
    // The cases fit this rule: a name counts if it starts with a lower-case "key" or ends in "key"
    // or "Key". It goes by letters and not by words, so keyframe and hotkey count, while KeyName,
    // monkeys and apiKeyAnalytics do not.
    const Case cases[] = {
        {"key", true},           {"keyNameLevel", true},      {"keyDesctirpyionLevel", true},
        {"keyNameObject", true}, {"keyPushEnergyFull", true}, {"titleKey", true},
        {"hotkey", true},        {"keyframe", true},          {"Key", true},
        {"name", false},         {"message", false},          {"monkeys", false},
        {"KeyName", false},      {"apiKeyAnalytics", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textcheck::IsKeyFieldName(c.name), c.key) << c.name;
}

TEST(TextCheck, PlaceholdersAreIndicesInBraces) {
    struct Case {
        const char* text;
        std::set<int> places;
    };
    // The result is a set, so order and repeats drop out: {1}{1}{0} gives 0 and 1. A format or
    // width after the index is ignored, as in {0:D2} and {0,5}. Doubled braces, names and an
    // unclosed brace give nothing.
    const Case cases[] = {
        {"no placeholders", {}},
        {"{0} and {1}", {0, 1}},
        {"{1}{1}{0}", {0, 1}},
        {"{0:D2}:{1:D2}", {0, 1}},
        {"{0,5}", {0}},
        {"{{0}} is a literal", {}},
        {"{name} is not an index", {}},
        {"unclosed {0", {}},
        {"{12}", {12}},
        {"+{0}", {0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textcheck::Placeholders(c.text), c.places) << c.text;
}

TEST(TextCheck, CodeLiteralsOutsideCommentsAndStrings) {
    std::vector<textcheck::KeyReference> refs;
    // A // inside a string must not start a comment, or the third call would be lost.
    // MyGetLocalText is another function, and a call with a variable has no literal to check.
    textcheck::CollectCodeKeys(
        "// GetLocalText(\"a\")\n"
        "x = GetLocalText(\"first\"); y = source->GetLocalText (\n  \"second\", \"more\");\n"
        "s = \"// not a comment\"; GetLocalText(\"third\");\n"
        "MyGetLocalText(\"not_ours\"); GetLocalText(index); GetLocalText(\"\");\n"
        "std::string keyFailCar = \"CarCrash_text\";\n"
        "std::string msgError{\"toast\"};\n"
        "std::string label = \"plain\";\n",
        "f.cpp", refs);
    std::vector<std::string> keys;
    for (const auto& r : refs)
        keys.push_back(r.key + "@" + r.where);
    // Only the first argument is taken, so "more" is absent, and "second" is placed where its call
    // begins, not where the literal stands. An empty literal is kept as an empty key. The literals
    // given to keyFailCar and msgError are collected too, the one given to label is not.
    EXPECT_EQ(keys, (std::vector<std::string>{"first@f.cpp:2", "second@f.cpp:2", "third@f.cpp:4", "@f.cpp:5",
                                              "CarCrash_text@f.cpp:6", "toast@f.cpp:7"}));
}
