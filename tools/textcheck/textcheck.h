// The text-key check: every text key that content or code refers to is in the
// text resource with an English and a Russian text, and the two texts of every
// entry agree on their format placeholders. It lists every offender; the test
// suite runs it over the shipped content (tests/localisation) and fails on any.
//
// Where keys are found (the rule table; keep it in step with the content formats):
//
//   JSON  a field whose name starts with "key" or ends with "Key"/"key"   (a non-empty string)
//   JSON  "message" of an object that also has "IdSituationalTip"          (a tip)
//   JSON  "productTitle", "pushText"                                       (a non-empty string)
//   JSON  "msgError", "msgSkipped"                                         (empty means "no toast")
//   JSON  "code" of a DLocalizeMe without substitutes; a DLocalizeMe is an object with
//         "substitutes", with "type" "DTools::DLocalizeMe", or a "set" override
//         "Path#DTools::DLocalizeMe"
//   JSON  "result" of each entry of a DLocalizeMe's "substitutes", unless it names a special
//         result: one given in the options or registered in code with RegisterSpecial("...")
//   code  the literal first argument of GetLocalText("...")                (comments are skipped)
//   code  the literal default of a std::string member the JSON rules name
//         (std::string keyStartLevel = "Next"; std::string pushText{"Push_Text"};)
//
// Names that look like keys but are not: "apiKey" (a configuration value) and the "key" of a
// KeyShortcut (a key of the keyboard).
//
// Every entry of the resource, referenced or not, must also have non-empty "EN"
// and "RU" texts, a Russian text with Cyrillic letters where the English one has
// Latin letters (a copy of the English is not a translation), the same {n}
// placeholders in both, no '&', '<' or '>' (texts reach the game in markup form,
// "&amp;", and labels would show the entity), and no duplicate key. The resource's first entry must
// carry "EN" and "RU" and no extra key column (the game looks texts up by one key).
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace textcheck {

struct KeyReference {
    std::string key;
    std::string where;  // "levels/level_04.json: /objects/3/keyNameObject" or "game/x.cpp:12"
};

struct Offender {
    std::string where;
    std::string problem;
    std::string ToString() const { return where + ": " + problem; }
};

struct Options {
    std::string contentDir;
    // Source folders scanned for literal keys (.h and .cpp, recursively).
    std::vector<std::string> codeDirs;
    // The text resource inside contentDir, without ".xml".
    std::string resource = "Localization";
    // Names registered as DLocalizeMe special results.
    std::vector<std::string> specialResults;
};

struct Report {
    std::vector<Offender> offenders;
    std::vector<KeyReference> references;
    int entries = 0;
    bool ok() const { return offenders.empty(); }
    // One offender per line.
    std::string ToString() const;
};

Report Run(const Options& options);

// ---- Building blocks (tested on their own). ----

// Keys of one JSON document; `file` names it in `where`.
void CollectJsonKeys(const nlohmann::ordered_json& doc, const std::string& file,
                     const std::vector<std::string>& specialResults, std::vector<KeyReference>& out);
// Names registered as special results in one source file (RegisterSpecial("name", ...)).
void CollectSpecialResults(std::string_view source, std::vector<std::string>& out);
// Literal keys of one source file.
void CollectCodeKeys(std::string_view source, const std::string& file, std::vector<KeyReference>& out);
// Whether a field of that name holds a text key by the name rule.
bool IsKeyFieldName(std::string_view name);
// The indices of the {n} and {n:format} placeholders of a text.
std::set<int> Placeholders(std::string_view text);
// Checks the resource text; adds to `report` and returns the keys with both texts.
std::set<std::string> CheckResource(std::string_view xml, const std::string& file, Report& report);

}  // namespace textcheck
