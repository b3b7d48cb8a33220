/*
 * Follows DTextSource from an XML resource to a text on the screen: a source loads on its first
 * lookup or on Init, takes its columns from the first entry, settles on a language and then
 * answers by key or by load index. The fixture serves resources from memory and captures the log,
 * so the tests count reads and reported lines as well as compare texts. The later tests cover the
 * key type with its hash, the global DLocalizationManager and its tie to the scene, and the
 * shipped resource in the content folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixtures.h"
#include "game/localisation/text_source.h"
#include "platform/log.h"
#include "platform/scene.h"

using namespace game;

using engine::LogCapture;
using engine::LogLevel;

namespace {

// These must match the logged wording letter for letter; the log helpers look for them as a part
// of a line, so a key can follow kMissingKey.
constexpr const char* kDuplicates = "В словаре локализации есть дубликаты! Они будут пропущены.";
constexpr const char* kMissingKey = "Не найден ключ локализации: ";
constexpr const char* kUnknownLanguage = "Язык сменён на неизвестый, будет использован язык по умолчанию.";

class TextSourceTest : public ::testing::Test {
protected:
    // A source on its own object, reading the in-memory resource "Texts".
    DTextSource& Source(const std::string& xml, bool runtimeLanguage = true,
                        const std::string& language = "") {
        // All sources of a test share this one entry and load late, so a source reads whatever XML
        // is stored at its first load. Load one source before storing different XML for the next.
        resources.files["Texts"] = xml;
        auto* source = engine::GameObject::Create("Texts")->AddComponent<DTextSource>();
        source->resource = "Texts";
        // With this on, the device language picks the column and replaces the language field; with
        // it off, the language field decides.
        source->runtimeLanguageDefinition = runtimeLanguage;
        source->language = language;
        return *source;
    }
    // Fixed to RU, so the English device of the fixture has no say.
    DTextSource& Russian(const std::string& xml) { return Source(xml, false, "RU"); }

    // Members are built in this order and destroyed in reverse: the engine is up before any object
    // is created and outlives the device locale, the resources and the log capture.
    engine::Engine engine;
    ScopedDeviceLocale device{"en_GB.UTF-8"};
    MemoryResources resources;
    LogCapture log;
};

// Quit has no RU attribute, so this resource loads three entries in English and two in Russian.
const char* kMixed =
    "<Texts>\n"
    "  <Play EN=\"Play\" RU=\"Играть\"/>\n"
    "  <Quit EN=\"Quit\"/>\n"
    "  <Shop EN=\"Shop\" RU=\"Магазин\"/>\n"
    "</Texts>";

}  // namespace

TEST_F(TextSourceTest, EnglishOnlyEntriesAreMissingInRussianButPresentInEnglish) {
    DTextSource& ru = Russian(kMixed);
    EXPECT_EQ(ru.GetLocalText("Play"), "Играть");
    // An absent RU attribute means no entry at all in Russian. There is no fallback to English
    // here, unlike for an attribute that is present but empty.
    EXPECT_EQ(ru.GetLocalText("Quit"), "");
    EXPECT_EQ(log.Count(LogLevel::Error, std::string(kMissingKey) + "[Quit]"), 1);
    EXPECT_EQ(ru.KeysTotal(), 2);

    DTextSource& en = Source(kMixed);
    EXPECT_EQ(en.GetLocalText("Quit"), "Quit");
    EXPECT_EQ(en.KeysTotal(), 3);
    // The language field was passed as an empty string; loading filled it in from the en_GB
    // device.
    EXPECT_EQ(en.language, "EN");
}

TEST_F(TextSourceTest, AnEmptyRussianTextShowsTheEnglishOne) {
    // The RU attribute of Play is present but empty, so the English text takes its place and
    // nothing is logged.
    DTextSource& ru = Russian("<T><Title EN=\"Title\" RU=\"Заголовок\"/><Play EN=\"Play\" RU=\"\"/></T>");
    EXPECT_EQ(ru.GetLocalText("Play"), "Play");
    EXPECT_EQ(ru.GetLocalText("Title"), "Заголовок");
    EXPECT_EQ(log.lines().size(), 0u);
}

TEST_F(TextSourceTest, DuplicatesKeepTheFirstTextWithOneLineEach) {
    DTextSource& en = Source(
        "<T><Play EN=\"First\" RU=\"a\"/><Play EN=\"Second\" RU=\"b\"/><Menu EN=\"Menu\" RU=\"Меню\"/>"
        "<Play EN=\"Third\" RU=\"c\"/></T>");
    // Play comes three times: the first text stays, and each of the two later ones costs one Info
    // line, which gives the 2 below.
    EXPECT_EQ(en.GetLocalText("Play"), "First");
    EXPECT_EQ(en.KeysTotal(), 2);
    EXPECT_EQ(log.Count(LogLevel::Info, kDuplicates), 2);
    // Load order skips the duplicates.
    EXPECT_EQ(en.GetLocalText(1), "Menu");
}

TEST_F(TextSourceTest, ExtraKeyColumnsMakeCompoundKeys) {
    DTextSource& en = Source(
        "<T>\n"
        "  <title EN=\"Main menu\" context=\"menu\" RU=\"Главное меню\"/>\n"
        "  <title EN=\"Shop\" context=\"shop\" RU=\"Магазин\"/>\n"
        "  <title EN=\"Fish &amp; chips\" context=\"a&amp;b\" RU=\"x\"/>\n"
        "</T>");
    // The context column is not a language, so its value becomes the second component of the key.
    // The two title entries are therefore different keys and not duplicates, and title alone finds
    // neither.
    EXPECT_EQ(en.GetLocalText("title", "menu"), "Main menu");
    EXPECT_EQ(en.languageCodes, (std::vector<std::string>{"EN", "RU"}));
    EXPECT_EQ(en.extraKeys, (std::vector<std::string>{"context"}));
    EXPECT_EQ(en.GetLocalText("title"), "");
    EXPECT_EQ(log.Count(LogLevel::Error, std::string(kMissingKey) + "[title]"), 1);
    EXPECT_EQ(en.GetLocalText("title", std::vector<std::string>{"shop"}), "Shop");
    EXPECT_EQ(en.GetLocalText("title", std::vector<std::string>{}), "");  // no further keys: one component
    // Extra key values are in markup form too.
    EXPECT_EQ(en.GetLocalText("title", "a&amp;b"), "Fish &amp; chips");
    // A key with one component too many misses as well. The log puts brackets around the first
    // component only.
    EXPECT_EQ(en.GetLocalText("title", "menu", "extra"), "");
    EXPECT_TRUE(log.Contains(std::string(kMissingKey) + "[title], menu, extra"));
}

TEST_F(TextSourceTest, IndexLookupsFollowLoadOrderAndStayInRange) {
    DTextSource& en = Source(kMixed);
    EXPECT_EQ(en.KeysTotal(), 0);  // nothing is loaded before the first lookup
    struct Case {
        int index;
        const char* text;
    };
    // Valid indices run from 0 to KeysTotal() - 1, here 0 to 2. Values on both sides of that
    // range, even far outside it, give the empty text.
    const Case cases[] = {{-1, ""}, {0, "Play"}, {1, "Quit"}, {2, "Shop"}, {3, ""}, {1 << 30, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(en.GetLocalText(c.index), c.text) << c.index;
    EXPECT_EQ(en.KeysTotal(), 3);
    EXPECT_EQ(en.GetLocalText(en.KeysTotal()), "");
    EXPECT_TRUE(log.lines().empty());  // out-of-range indices are not errors
}

TEST_F(TextSourceTest, AMissingKeyLogsItsTextFormAndGivesTheEmptyText) {
    DTextSource& en = Source(kMixed);
    EXPECT_EQ(en.GetLocalText("some_key"), "");
    // ASSERT ends the test here if the count is wrong, since the next checks index the first line.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
    EXPECT_EQ(log.lines()[0].text, std::string(kMissingKey) + "[some_key]");
    EXPECT_EQ(en.KeysTotal(), 3);  // nothing else changed
}

TEST_F(TextSourceTest, ChangingToAnUnknownCodeLogsOnceAndFallsBackToEnglish) {
    DTextSource& en = Source(kMixed);
    // Loading first means that DE is judged against columns already known; the next test covers a
    // change before any load.
    en.Init();
    en.ChangeLanguage("DE");
    EXPECT_EQ(log.Count(LogLevel::Info, kUnknownLanguage), 1);
    EXPECT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(en.language, "EN");
    EXPECT_EQ(en.GetLocalText("Quit"), "Quit");
    // A change of language switches the device lookup off, so a later load cannot go back to the
    // device language.
    EXPECT_FALSE(en.runtimeLanguageDefinition);

    // Without this the Info line of the DE change would still be there and fail the next check.
    log.Clear();
    en.ChangeLanguage("RU");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(en.GetLocalText("Shop"), "Магазин");
}

TEST_F(TextSourceTest, ChangingLanguageBeforeTheFirstLoadJudgesByTheLoadedColumns) {
    DTextSource& ru = Source(kMixed);
    // No columns are known yet at this point, so RU must not be reported as unknown just because
    // nothing is loaded.
    ru.ChangeLanguage("RU");
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(ru.GetLocalText("Play"), "Играть");

    DTextSource& de = Source(kMixed);
    de.ChangeLanguage("DE");
    // The message and the fallback are in place without any lookup, so ChangeLanguage itself has
    // loaded the resource to judge the code.
    EXPECT_EQ(log.Count(kUnknownLanguage), 1);
    EXPECT_EQ(de.language, "EN");
}

TEST_F(TextSourceTest, AForcedReloadKeepsTheChosenLanguageOverTheDevice) {
    DTextSource& source = Source(kMixed);
    EXPECT_EQ(source.GetLocalText("Play"), "Play");  // English device
    source.ChangeLanguage("RU");
    source.Init(true);
    // The device is still English; RU holds because ChangeLanguage turned the device lookup off.
    EXPECT_EQ(source.language, "RU");
    EXPECT_EQ(source.GetLocalText("Play"), "Играть");
    // One read each for the first lookup, the change of language and the forced Init. The lookup
    // after them reads nothing.
    EXPECT_EQ(resources.reads, 3);
}

TEST_F(TextSourceTest, TheDeviceLanguageDecidesWhenRuntimeDefinitionIsOn) {
    struct Case {
        const char* locale;
        const char* language;
    };
    const Case cases[] = {
        {"ru_RU.UTF-8", "RU"}, {"fr_FR.UTF-8", "EN"},
        {"de_DE", "EN"},  // the resource has no DE column
        {"C", "EN"},           {"", "EN"},
        {"ko_KR", "EN"},
    };
    for (const Case& c : cases) {
        // Takes the place of the fixture's en_GB for this one case. The source has to load inside
        // the loop body, while this locale is in force.
        ScopedDeviceLocale device(c.locale);
        DTextSource& source = Source(kMixed);
        source.Init();
        EXPECT_EQ(source.language, c.language) << c.locale;
    }
    // A device language without a column falls back to EN silently. Only ChangeLanguage with an
    // unknown code writes the Info line.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(TextSourceTest, TheOverrideBeatsTheEnvironment) {
    ScopedDeviceLocale device("fr_FR.UTF-8");
    // The resource has no FR column, so the device alone would give "Play"; the Russian text can
    // come only from the override.
    ASSERT_TRUE(SetSystemLanguageOverride("ru"));
    DTextSource& source = Source(kMixed);
    EXPECT_EQ(source.GetLocalText("Play"), "Играть");
}

TEST_F(TextSourceTest, ALanguageCarriedOnlyByLaterEntriesIsNotSelectable) {
    // The first entry fixes the languages at EN and RU. The DE text of b comes too late to add a
    // column, so asking for DE ends in English and b shows "B".
    DTextSource& de = Source("<T><a EN=\"A\" RU=\"А\"/><b EN=\"B\" DE=\"Be\"/></T>", false, "DE");
    EXPECT_EQ(de.GetLocalText("b"), "B");
    EXPECT_EQ(de.language, "EN");
    EXPECT_EQ(de.languageCodes, (std::vector<std::string>{"EN", "RU"}));
}

TEST_F(TextSourceTest, TextsComeBackInMarkupForm) {
    DTextSource& en = Source(
        "<T><rich EN=\"&lt;b&gt;Bold&lt;/b&gt; &amp; plain\" RU=\"x\"/>"
        "<lines EN=\"one\ntwo&#10;three\" RU=\"x\"/></T>");
    // The parser's decoding must not show: &, < and > come back as entities, ready for a rich text
    // reader.
    EXPECT_EQ(en.GetLocalText("rich"), "&lt;b&gt;Bold&lt;/b&gt; &amp; plain");
    // Both the raw line break and the &#10; reference give a real line break, although the XML
    // standard would turn the raw one into a space inside an attribute.
    EXPECT_EQ(en.GetLocalText("lines"), "one\ntwo\nthree");
}

TEST_F(TextSourceTest, OnlyChildElementsOfTheRootAreEntries) {
    DTextSource& en = Source(
        "<T>stray text<a EN=\"A\" RU=\"А\"><inner EN=\"Inner\" RU=\"В\"/></a><!-- c --><?pi x?><b EN=\"B\" "
        "RU=\"Б\"/></T>");
    // inner has language columns but sits below a, not below the root. It adds no entry, and
    // neither do the stray text, the comment and the processing instruction, which leaves a and b.
    EXPECT_EQ(en.GetLocalText("inner"), "");
    EXPECT_EQ(en.KeysTotal(), 2);
    EXPECT_EQ(en.GetLocalText("b"), "B");
}

TEST_F(TextSourceTest, ABadResourceReportsOneErrorAndLeavesTheSourceUnloaded) {
    struct Case {
        const char* name;
        const char* xml;  // null: the resource does not exist
        const char* message;
    };
    // In the last case a is the first entry and has only a context column. The EN column of b does
    // not help, because the languages are taken from the first entry alone.
    const Case cases[] = {
        {"missing", nullptr, "cannot be read"},
        {"empty", "", "not well-formed"},
        {"not text", "\x89PNG\r\n\x1a\n\x01\x02", "not well-formed"},
        {"not well-formed", "<T><a EN=\"A\" RU=\"А\"></T>", "line 1"},
        {"no entry at all", "<T>\n  <!-- nothing here -->\n</T>", "has no entries"},
        {"only a root", "<T/>", "has no entries"},
        {"no language column", "<T>\n<a context=\"m\"/><b EN=\"B\"/></T>",
         "no language column in its first entry \"a\" (line 2)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        // Removes the XML of the case before, so that a case with a null xml really finds no
        // resource wherever it stands in the table.
        resources.files.erase("Broken");
        if (c.xml) resources.files["Broken"] = c.xml;
        auto* source = engine::GameObject::Create("Broken")->AddComponent<DTextSource>();
        source->resource = "Broken";
        source->Init();
        EXPECT_FALSE(source->inited);
        EXPECT_EQ(source->KeysTotal(), 0);
        // The empty search text matches any error, so this demands exactly one error whatever it
        // says. It also guards the access to the first line in the messages below.
        ASSERT_EQ(log.Count(LogLevel::Error, ""), 1);
        EXPECT_TRUE(log.Contains("\"Broken\""));
        EXPECT_TRUE(log.Contains(c.message)) << log.lines()[0].text;
        EXPECT_EQ(source->GetLocalText("a"), "");
        EXPECT_EQ(source->GetLocalText(0), "");
    }
}

TEST_F(TextSourceTest, AFailedLoadIsNotRetriedByLookupsButByAForcedInit) {
    auto* source = engine::GameObject::Create("Late")->AddComponent<DTextSource>();
    source->resource = "Late";
    source->GetLocalText("a");
    source->GetLocalText("b");
    source->GetLocalText(0);
    // Three lookups, by key and by index, cost one read: a failed load is remembered, so a missing
    // resource does not cause a read and an error at each lookup.
    EXPECT_EQ(resources.reads, 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "cannot be read"), 1);

    resources.files["Late"] = "<T><a EN=\"A\" RU=\"А\"/></T>";
    // The force flag is what makes the source try again now that the resource exists.
    source->Init(true);
    EXPECT_TRUE(source->inited);
    EXPECT_EQ(source->GetLocalText("a"), "A");
}

TEST_F(TextSourceTest, AFailedReloadDropsTheOldTexts) {
    DTextSource& en = Source(kMixed);
    EXPECT_EQ(en.GetLocalText("Play"), "Play");
    resources.files["Texts"] = "<broken";
    // The load fails on the broken XML and the texts loaded before are not kept as a reserve: the
    // count drops to 0 and Play is empty.
    en.Init(true);
    EXPECT_FALSE(en.inited);
    EXPECT_EQ(en.KeysTotal(), 0);
    EXPECT_EQ(en.GetLocalText("Play"), "");
}

TEST_F(TextSourceTest, FaultyEntriesAreSkippedWithOneErrorNamingResourceAndEntry) {
    struct Case {
        const char* name;
        const char* xml;
        const char* entry;    // the entry named in the error
        const char* message;  // part of the error
        int keys;             // entries loaded (in Russian)
        const char* good;     // a key that still loads
    };
    // In the first case b has an empty RU text, which would fall back to English, but there is no
    // EN text either, so b is dropped and a and c make 2. In the second, ctx in the first entry
    // makes that column a duty for each entry; b lacks it and is dropped, which leaves 2 again.
    const Case cases[] = {
        {"empty text without English",
         "<T><a EN=\"A\" RU=\"А\"/>\n<b RU=\"\" DE=\"x\"/><c EN=\"C\" RU=\"В\"/></T>", "entry \"b\" (line 2)",
         "no \"EN\" text", 2, "c"},
        {"missing extra key column",
         "<T><a EN=\"A\" ctx=\"m\" RU=\"А\"/>\n\n<b EN=\"B\" RU=\"Б\"/><c EN=\"C\" ctx=\"m\" RU=\"В\"/></T>",
         "entry \"b\" (line 3)", "no \"ctx\" key column", 2, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        DTextSource& ru = Russian(c.xml);
        ru.Init();
        // A faulty entry costs only itself: the source still counts as loaded, unlike after a
        // fault of the whole resource.
        EXPECT_TRUE(ru.inited);
        EXPECT_EQ(ru.KeysTotal(), c.keys);
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
        EXPECT_TRUE(log.Contains("Text resource \"Texts\"")) << log.lines()[0].text;
        EXPECT_TRUE(log.Contains(c.entry)) << log.lines()[0].text;
        EXPECT_TRUE(log.Contains(c.message)) << log.lines()[0].text;
    }
    // c stands after the faulty entry, so this shows that loading goes on past it.
    EXPECT_EQ(Russian("<T><a EN=\"A\" RU=\"А\"/><b RU=\"\"/><c EN=\"C\" RU=\"В\"/></T>").GetLocalText("c"),
              "В");
}

TEST_F(TextSourceTest, ResourceNamesCannotLeaveTheStore) {
    // Refused are steps to a parent folder, absolute paths, backslashes, the empty name, empty
    // path parts and a leading "./".
    for (const char* name : {"../secret", "/etc/passwd", "a/../../b", "a\\b", "", "a//b", "./a"}) {
        log.Clear();
        auto* source = engine::GameObject::Create("Evil")->AddComponent<DTextSource>();
        source->resource = name;
        source->Init();
        EXPECT_FALSE(source->inited) << name;
        EXPECT_EQ(log.Count(LogLevel::Error, "is not a resource name"), 1) << name;
    }
    // The name is judged before the reader is asked, so none of these names caused a read.
    EXPECT_EQ(resources.reads, 0);
    EXPECT_TRUE(IsValidResourceName("Localization"));
    // A forward slash between plain names is allowed, so resources can lie in subfolders.
    EXPECT_TRUE(IsValidResourceName("Policy/Localization"));
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

TEST(TextSourceKey, TextFormListsTheComponents) {
    using Key = DTextSource::Key;
    EXPECT_EQ(Key("greeting").ToString(), "[greeting]");
    EXPECT_EQ(Key(std::vector<std::string>{"greeting", "menu"}).ToString(), "[greeting], menu");
    EXPECT_EQ(Key(std::vector<std::string>{"a", "b", "c"}).ToString(), "[a], b, c");
    // A key with an empty list and a default key look the same as text, but the comparer tells
    // them apart: only the first equals its like.
    EXPECT_EQ(Key(std::vector<std::string>{}).ToString(), "");
    EXPECT_EQ(Key().ToString(), "");
    std::vector<std::string> components = Key(std::vector<std::string>{"x", "y"});
    EXPECT_EQ(components, (std::vector<std::string>{"x", "y"}));
}

TEST(TextSourceKey, EqualityIsOrdinalAndPositional) {
    using Key = DTextSource::Key;
    using Cmp = Key::EqualityComparer;
    struct Case {
        Key x, y;
        bool equal;
    };
    // Components are compared one by one, with case, order and number all counting. A default
    // Key() equals nothing, not even another Key(), while two keys made from empty lists are
    // equal.
    const Case cases[] = {
        {Key("title"), Key("title"), true},
        {Key("title"), Key("Title"), false},
        {Key(std::vector<std::string>{"a", "b"}), Key(std::vector<std::string>{"a", "b"}), true},
        {Key(std::vector<std::string>{"a", "b"}), Key(std::vector<std::string>{"b", "a"}), false},
        {Key(std::vector<std::string>{"a", "b"}), Key("a"), false},
        {Key(std::vector<std::string>{}), Key(std::vector<std::string>{}), true},
        {Key(), Key("a"), false},
        {Key("a"), Key(), false},
        {Key(), Key(), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cmp::Equals(c.x, c.y), c.equal) << c.x.ToString() << " / " << c.y.ToString();
        // Equal keys must share a hash, or a hash table would miss them. Unequal keys may collide,
        // so nothing is asked of them.
        if (c.equal) {
            EXPECT_EQ(Cmp::GetHashCode(c.x), Cmp::GetHashCode(c.y));
        }
    }
}

TEST(TextSourceKey, HashIsNineteenThenTimesThirtyOnePlusEachComponentWrapping) {
    using Key = DTextSource::Key;
    using Cmp = Key::EqualityComparer;
    // With no components the hash stays at its start value.
    EXPECT_EQ(Cmp::GetHashCode(Key(std::vector<std::string>{})), 19);
    EXPECT_EQ(Cmp::GetHashCode(Key()), 19);
    // FNV-1a of "" is 2166136261; 19 * 31 + that, modulo 2^32, read as signed.
    EXPECT_EQ(Cmp::GetHashCode(Key("")), static_cast<std::int32_t>(19u * 31u + 2166136261u));
    // Many components wrap around many times; the sanitizer build checks that nothing overflows.
    std::vector<std::string> many(1000, "component");
    // Computed unsigned, where wrapping is defined; the same sum in signed integers would
    // overflow, which is undefined.
    std::uint32_t expected = 19;
    std::int32_t single = Cmp::GetHashCode(Key("component"));
    // The hash of one component is 19 * 31 + h, that is 589 + h, so taking 589 away gives h back,
    // also after wrapping.
    std::uint32_t componentHash = static_cast<std::uint32_t>(single) - 19u * 31u;
    for (size_t i = 0; i < many.size(); ++i)
        expected = expected * 31u + componentHash;
    EXPECT_EQ(Cmp::GetHashCode(Key(many)), static_cast<std::int32_t>(expected));
    // The one-component shortcut hashes and compares exactly like the key it stands for.
    for (const char* single : {"", "title", "Play", "главное_меню"}) {
        // A lookup by string_view needs the same hash as the stored Key, or it would search the
        // wrong bucket.
        EXPECT_EQ(Cmp{}(std::string_view(single)), Cmp{}(Key(single))) << single;
        EXPECT_TRUE(Cmp{}(Key(single), std::string_view(single))) << single;
    }
    // The shortcut stands for a key of exactly one component: a longer key with the same first
    // component does not match, and a default key does not match the empty string.
    EXPECT_FALSE(Cmp{}(Key(std::vector<std::string>{"title", "menu"}), std::string_view("title")));
    EXPECT_FALSE(Cmp{}(Key(), std::string_view("")));
    // Order matters.
    EXPECT_NE(Cmp::GetHashCode(Key(std::vector<std::string>{"a", "b"})),
              Cmp::GetHashCode(Key(std::vector<std::string>{"b", "a"})));
}

// ---------------------------------------------------------------------------
// The global source
// ---------------------------------------------------------------------------

TEST_F(TextSourceTest, InstanceCreatesALoadedManagerOnFirstUse) {
    // Has to be stored before Instance(), because a manager made there loads at once.
    resources.files["Localization"] = kMixed;
    DLocalizationManager* manager = DLocalizationManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->gameObject().name(), "Auto_DLocalizationManager");
    EXPECT_EQ(manager->resource, "Localization");
    EXPECT_TRUE(manager->runtimeLanguageDefinition);
    EXPECT_TRUE(manager->inited);
    EXPECT_EQ(manager->language, "EN");
    EXPECT_EQ(DLocalizationManager::Instance(), manager);
    // The second Instance() found the same manager and read nothing again.
    EXPECT_EQ(resources.reads, 1);
}

TEST_F(TextSourceTest, InstanceAdoptsAPlacedManagerWithoutLoadingIt) {
    resources.files["Placed"] = kMixed;
    auto* placed = engine::GameObject::Create("Managers")->AddComponent<DLocalizationManager>();
    // Can still be set after the component is added, because adopting a placed manager does not
    // load it; the first lookup does.
    placed->resource = "Placed";
    EXPECT_EQ(DLocalizationManager::Instance(), placed);
    EXPECT_FALSE(placed->inited);
    EXPECT_EQ(resources.reads, 0);
    EXPECT_EQ(placed->GetLocalText("Shop"), "Shop");
}

TEST_F(TextSourceTest, InstanceGoesWithItsSceneAndComesBackInTheSystemLanguage) {
    resources.files["Localization"] = kMixed;
    engine::SceneManager::Register("menu", [](engine::Scene&) { return true; });
    engine::SceneManager::Register("game", [](engine::Scene&) { return true; });
    engine::SceneManager::LoadScene("menu");
    // The frame lets the requested scene come up, so that the manager made next belongs to it and
    // goes away with it.
    engine.Frame(0.016);
    DLocalizationManager* first = DLocalizationManager::Instance();
    first->ChangeLanguage("RU");
    EXPECT_EQ(first->GetLocalText("Play"), "Играть");
    // Turns false once the manager is destroyed. The raw pointer would dangle then, so it is not
    // used after the scene change.
    engine::Ref<DLocalizationManager> firstRef(first);

    engine::SceneManager::LoadScene("game");
    engine.Frame(0.016);
    EXPECT_FALSE(firstRef);
    DLocalizationManager* second = DLocalizationManager::Instance();
    // Compared with null and not with the first pointer, since a new object may get the address of
    // the destroyed one.
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(second->gameObject().scene()->name(), "game");
    // The choice of RU lived in the first manager and went with it, so the new one starts from the
    // en_GB device again.
    EXPECT_EQ(second->language, "EN");
    EXPECT_EQ(second->GetLocalText("Play"), "Play");
}

// ---------------------------------------------------------------------------
// The shipped resource
// ---------------------------------------------------------------------------

TEST(ShippedTexts, LoadInEnglishAndRussianWithoutAnyLogLine) {
    // No MemoryResources in this test, so the manager reads the real file through the normal
    // reader.
    engine::Engine engine;
    ScopedDeviceLocale device("en_US.UTF-8");
    LogCapture log;
    DLocalizationManager* texts = DLocalizationManager::Instance();
    ASSERT_TRUE(texts->inited);
    EXPECT_EQ(texts->languageCodes, (std::vector<std::string>{"EN", "RU"}));
    EXPECT_TRUE(texts->extraKeys.empty());
    const int total = texts->KeysTotal();
    EXPECT_GT(total, 150);
    EXPECT_EQ(texts->GetLocalText("menu_play"), "Play");

    texts->ChangeLanguage("RU");
    // An entry without an RU attribute would be dropped and lower the count. One with an empty RU
    // text would still count, as it falls back to English.
    EXPECT_EQ(texts->KeysTotal(), total);  // every entry has a Russian text
    EXPECT_EQ(texts->GetLocalText("menu_play"), "Играть");

    // The keys the code passes as literals.
    for (const char* key :
         {"cannot_purchase", "Buy", "header_text", "main_text", "main_text_policy", "button_ok", "Loading",
          "Next", "Push_Text", "Reward_text", "End_text", "CarCrash_text", "Death_text"})
        EXPECT_FALSE(texts->GetLocalText(key).empty()) << key;
    EXPECT_EQ(texts->GetLocalText("Buy"), "Купить");
    // Also rules out duplicates, faulty entries and missing keys, since each of those logs a line.
    // The message after << is evaluated only on failure, so an empty log is not indexed.
    EXPECT_TRUE(log.lines().empty()) << log.lines()[0].text;
}

TEST(TextResources, TheResourceStoreReaderReadsFromTheContentFolder) {
    std::string text, error;
    ASSERT_TRUE(ReadTextResource("Localization", text, error)) << error;
    EXPECT_NE(text.find("<Localization>"), std::string::npos);

    engine::LogCapture log;
    EXPECT_FALSE(ReadTextResource("NoSuchResource", text, error));
    EXPECT_NE(error.find("NoSuchResource.xml is not in the content folder"), std::string::npos) << error;
    EXPECT_FALSE(ReadTextResource("../CMakeLists", text, error));
    EXPECT_NE(error.find("is not a resource name"), std::string::npos) << error;
    EXPECT_TRUE(log.lines().empty());  // the caller reports, once

    // Made only now: the reads above work without a running engine.
    engine::Engine engine;
    auto* source = engine::GameObject::Create("Missing")->AddComponent<DTextSource>();
    source->resource = "NoSuchResource";
    source->Init();
    // The reader only fills in its error text; the source turns that into the single log line.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 1);
    EXPECT_TRUE(log.Contains("Text resource \"NoSuchResource\" cannot be read")) << log.lines()[0].text;
}
