// The text-key check (rules in textcheck.h).
#include "tools/textcheck/textcheck.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "platform/xml.h"

namespace textcheck {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Columns that may stand in the resource. CheckResource demands EN and RU, accepts the other four
// and reports the rest as extra key columns.
constexpr std::string_view kKnownCodes[] = {"EN", "RU", "CN", "JP", "DE", "PT"};
// Fields that hold keys although IsKeyFieldName does not match their names. The JSON walk and the
// code scan both use them.
constexpr std::string_view kNamedKeyFields[] = {"productTitle", "pushText", "msgError", "msgSkipped"};
// Names that IsKeyFieldName would match but whose values are not text keys.
constexpr std::string_view kNotKeys[] = {"apiKey"};

// Takes arrays and vectors alike; the comparison is exact, including case.
bool In(std::string_view value, const auto& list) {
    return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// An empty string counts as blank too, since all_of holds for an empty range.
bool IsBlank(std::string_view s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; });
}

// Escapes a member name for use in a JSON pointer: "a/b" becomes "a~1b", so a slash in a name is
// not taken for a step down.
std::string JsonPointerPart(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

// Reads the bytes unchanged. When the file cannot be opened, `text` keeps its old value.
bool ReadFile(const fs::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    text = std::move(buffer).str();
    return true;
}

// Files below `dir` with one of the extensions, in a stable order.
std::vector<fs::path> FilesBelow(const fs::path& dir, std::initializer_list<std::string_view> extensions) {
    std::vector<fs::path> files;
    std::error_code ec;
    // A directory that does not exist gives an empty list, not an error.
    if (!fs::is_directory(dir, ec)) return files;
    // Uses error codes in place of exceptions; an error ends the walk with the files found up to
    // then.
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string ext = it->path().extension().string();
        if (std::find(extensions.begin(), extensions.end(), ext) != extensions.end())
            files.push_back(it->path());
    }
    // The file system lists entries in no fixed order; sorting keeps the report the same from run
    // to run.
    std::sort(files.begin(), files.end());
    return files;
}

// ---- JSON ----------------------------------------------------------------

// "DLocalizeMe" with or without its namespace ("DTools::DLocalizeMe").
bool NamesLocalizeMe(std::string_view typeName) {
    // The "::" is part of the match, so a type such as "MyDLocalizeMe" is not taken.
    return typeName == "DLocalizeMe" || typeName.ends_with("::DLocalizeMe");
}

// Decides whether an object is a localizing component: by the type after '#' in its member name,
// or by a "code" member together with either "substitutes" or a matching "type" or "component".
bool IsLocalizeMe(const Json& object, std::string_view memberName) {
    // A prefab override: "set": { "Label#DTools::DLocalizeMe": { "code": ... } }.
    size_t hash = memberName.find('#');
    if (hash != std::string_view::npos && NamesLocalizeMe(memberName.substr(hash + 1))) return true;
    if (!object.contains("code")) return false;
    if (object.contains("substitutes")) return true;
    for (const char* marker : {"type", "component"}) {
        auto it = object.find(marker);
        if (it != object.end() && it->is_string() && NamesLocalizeMe(it->get_ref<const std::string&>()))
            return true;
    }
    return false;
}

// Goes down through the document and adds a reference for each string that names a text. `pointer`
// is the path so far, and `memberName` is the name the value was stored under, which IsLocalizeMe
// needs for prefab overrides.
void Walk(const Json& v, const std::string& file, const std::string& pointer, std::string_view memberName,
          const std::vector<std::string>& specialResults, std::vector<KeyReference>& out) {
    if (v.is_array()) {
        for (size_t i = 0; i < v.size(); ++i)
            Walk(v[i], file, pointer + "/" + std::to_string(i), {}, specialResults, out);
        return;
    }
    // A string is judged by its member name in the loop below, so a bare string in an array or at
    // the root ends here and gives no reference.
    if (!v.is_object()) return;
    // "message" is a text key only in an object that also has this member.
    const bool tip = v.contains("IdSituationalTip");
    // A key shortcut's "key" names a key of the keyboard, not a text.
    const bool shortcut = v.contains("type") && v["type"] == "KeyShortcut";
    const bool localizeMe = IsLocalizeMe(v, memberName);
    bool hasSubstitutes = false;
    if (localizeMe) {
        auto it = v.find("substitutes");
        // With substitutes present, their results are the keys and "code" is not. An empty list
        // leaves "code" as the key.
        hasSubstitutes = it != v.end() && it->is_array() && !it->empty();
    }
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& name = it.key();
        const std::string where = pointer + "/" + JsonPointerPart(name);
        const Json& value = it.value();
        if (value.is_string()) {
            const std::string& text = value.get_ref<const std::string&>();
            // The exclusions come before the name test, because "apiKey" ends in "Key" and would
            // pass it.
            if (text.empty() || In(name, kNotKeys) || (shortcut && name == "key")) continue;
            bool isKey = IsKeyFieldName(name) || In(name, kNamedKeyFields) || (name == "message" && tip) ||
                         (name == "code" && localizeMe && !hasSubstitutes);
            // The place reads like "menu.json: /items/0/titleKey".
            if (isKey) out.push_back({text, file + ": " + where});
            continue;
        }
        // Reads just the "result" strings of the list and does not walk it further. A
        // "substitutes" that is not an array falls through to the normal walk.
        if (name == "substitutes" && localizeMe && value.is_array()) {
            for (size_t i = 0; i < value.size(); ++i) {
                const Json& s = value[i];
                if (!s.is_object()) continue;
                auto result = s.find("result");
                if (result == s.end() || !result->is_string()) continue;
                const std::string& key = result->get_ref<const std::string&>();
                // Special results are not looked up in the resource, so they must not be reported
                // as missing keys.
                if (key.empty() || In(key, specialResults)) continue;
                out.push_back({key, file + ": " + where + "/" + std::to_string(i) + "/result"});
            }
            continue;
        }
        // Passes the member name down, so that an override like "Label#DTools::DLocalizeMe" is
        // recognized one level deeper.
        Walk(value, file, where, name, specialResults, out);
    }
}

// ---- Code ----------------------------------------------------------------

// The source with comments blanked out (line breaks kept), so that examples in
// comments are not taken for uses; with `blankLiterals` the insides of string
// and character literals too (their quotes stay), for finding calls.
std::string WithoutComments(std::string_view s, bool blankLiterals) {
    // The result is as long as the source, and characters are replaced in place. Callers rely on
    // this: an index found in the copy with blank literals is used in the other copy, and line
    // numbers stay true.
    std::string out(s);
    const size_t n = s.size();
    size_t i = 0;
    auto blank = [&](size_t from, size_t to) {
        for (size_t k = from; k < to && k < n; ++k)
            if (out[k] != '\n') out[k] = ' ';
    };
    while (i < n) {
        char c = s[i];
        if (c == '/' && i + 1 < n && s[i + 1] == '/') {
            size_t end = s.find('\n', i);
            if (end == std::string_view::npos) end = n;
            blank(i, end);
            i = end;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            size_t end = s.find("*/", i + 2);
            // A comment that is never closed runs to the end of the source.
            end = end == std::string_view::npos ? n : end + 2;
            blank(i, end);
            i = end;
        } else if (c == 'R' && i + 1 < n && s[i + 1] == '"' &&
                   (i == 0 || !(std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_'))) {
            // A raw string ends at its own delimiter, not at the next quote: for R"x(a)x" the text
            // between quote and parenthesis is x, so the end to look for is )x".
            size_t open = s.find('(', i + 2);
            if (open == std::string_view::npos) break;
            std::string close = ")" + std::string(s.substr(i + 2, open - i - 2)) + "\"";
            size_t end = s.find(close, open);
            end = end == std::string_view::npos ? n : end + close.size();
            // Blanks the quotes as well, leaving just the R in the mask.
            if (blankLiterals) blank(i + 1, end);
            i = end;
        } else if (c == '"' ||
                   (c == '\'' && !(i > 0 && std::isalnum(static_cast<unsigned char>(s[i - 1]))))) {
            // A literal: skip it whole so that "//" inside it is not a comment.
            size_t k = i + 1;
            // A backslash takes the next character with it, so \" does not end the literal, and an
            // unclosed one stops at the line break. An apostrophe after a letter or digit never
            // gets here, so 1'000 is not taken for the start of a character literal.
            while (k < n && s[k] != c && s[k] != '\n')
                k += (s[k] == '\\') ? 2 : 1;
            // Leaves both quotes in place, so the mask still shows where a literal begins.
            if (blankLiterals) blank(i + 1, k);
            i = k + 1;
        } else {
            ++i;
        }
    }
    return out;
}

bool IsIdentChar(char c) {
    // The cast matters: isalnum is undefined for negative values, which bytes beyond ASCII have
    // where char is signed.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// May return s.size(), so callers check the index before they read there.
size_t SkipSpace(std::string_view s, size_t i) {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
        ++i;
    return i;
}

// A string literal starting at s[i] == '"': its content, and the index after it.
bool ReadLiteral(std::string_view s, size_t i, std::string& content, size_t& end) {
    // Fails when s[i] is not a quote or the literal is not closed on its line, and then leaves
    // `content` and `end` alone. Escapes are copied as written, not decoded.
    if (i >= s.size() || s[i] != '"') return false;
    size_t k = i + 1;
    while (k < s.size() && s[k] != '"' && s[k] != '\n')
        k += (s[k] == '\\') ? 2 : 1;
    if (k >= s.size() || s[k] != '"') return false;
    content = std::string(s.substr(i + 1, k - i - 1));
    end = k + 1;
    return true;
}

// Lines count from 1, so the line breaks before `pos` are counted and one is added.
int LineAt(std::string_view s, size_t pos) {
    return 1 + static_cast<int>(std::count(s.begin(), s.begin() + static_cast<std::ptrdiff_t>(pos), '\n'));
}

// Every whole-word occurrence of `word` in `s`.
std::vector<size_t> Occurrences(std::string_view s, std::string_view word) {
    std::vector<size_t> at;
    for (size_t p = s.find(word); p != std::string_view::npos; p = s.find(word, p + 1)) {
        // The characters on both sides must not belong to an identifier: "string" is found in
        // "std::string" but not in "string_view".
        bool startOk = p == 0 || !IsIdentChar(s[p - 1]);
        bool endOk = p + word.size() >= s.size() || !IsIdentChar(s[p + word.size()]);
        if (startOk && endOk) at.push_back(p);
    }
    return at;
}

// ---- Texts ---------------------------------------------------------------

// Decodes UTF-8 leniently (the XML reader has already refused bad text).
bool HasCodePointIn(std::string_view s, std::uint32_t lo, std::uint32_t hi) {
    for (size_t i = 0; i < s.size();) {
        auto b = static_cast<unsigned char>(s[i]);
        std::uint32_t c = b;
        // The first byte gives the length of the sequence.
        size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        // Keeps the payload bits of the first byte: five for a length of 2, four for 3, three for
        // 4. The bytes D0 96 give 0x10, then 0x10 << 6 | 0x16 = 0x416, a Cyrillic letter.
        if (len > 1) c = b & (0x7F >> len);
        for (size_t k = 1; k < len && i + k < s.size(); ++k)
            c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        if (c >= lo && c <= hi) return true;
        i += len;
    }
    return false;
}

// The text without rich-text tags and placeholders: what the player reads as words.
std::string Words(std::string_view text) {
    // "<b>Hi {0}</b>" becomes "Hi ". Without this the letters in tags would count as English words
    // in the language check.
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '<' || c == '{') {
            size_t end = text.find(c == '<' ? '>' : '}', i);
            // An opening character with no partner is ordinary text and is kept.
            if (end != std::string_view::npos) {
                i = end;
                continue;
            }
        }
        out += c;
    }
    return out;
}

bool HasLatinLetter(std::string_view s) {
    return std::any_of(s.begin(), s.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

std::string SetText(const std::set<int>& s) {
    // {0, 2} becomes "{0} {2}". In the format string the doubled braces print as single ones
    // around the number.
    std::string out;
    for (int i : s)
        out += (out.empty() ? "" : " ") + fmt::format("{{{}}}", i);
    return out;
}

}  // namespace

// ============================================================================
// PUBLIC
// ============================================================================

std::string Report::ToString() const {
    std::string out;
    for (const Offender& o : offenders)
        out += o.ToString() + "\n";
    return out;
}

// Matches "keyLoading", "titleKey" and "key" itself. Case counts, so "KeyCode" does not match.
bool IsKeyFieldName(std::string_view name) {
    return name.starts_with("key") || name.ends_with("Key") || name.ends_with("key");
}

// Collects the indexes of the numbered placeholders. A number used twice appears once, so the
// later comparison ignores how often and in what order they are used.
std::set<int> Placeholders(std::string_view text) {
    std::set<int> found;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '{') continue;
        if (i + 1 < text.size() && text[i + 1] == '{') {  // "{{" is a literal brace
            ++i;
            continue;
        }
        size_t k = i + 1;
        int index = 0;
        // The limit keeps the number from overflowing: it stops growing at 999999 at most, and a
        // further digit then fails the check for a closing character.
        while (k < text.size() && text[k] >= '0' && text[k] <= '9' && index < 100000)
            index = index * 10 + (text[k++] - '0');
        // No digits, as in "{name}", or a text that ends before the brace closes: not a numbered
        // placeholder.
        if (k == i + 1 || k >= text.size()) continue;
        // "{1}", "{1:0.0}" and "{1,5}" all count as 1.
        if (text[k] == '}' || text[k] == ':' || text[k] == ',') found.insert(index);
    }
    return found;
}

void CollectJsonKeys(const Json& doc, const std::string& file, const std::vector<std::string>& specialResults,
                     std::vector<KeyReference>& out) {
    // The path starts empty, which is the JSON pointer of the whole document.
    Walk(doc, file, "", {}, specialResults, out);
}

// Finds keys in two forms: a literal as the first argument of GetLocalText, and a literal that
// initializes a std::string whose name marks it as a key.
void CollectCodeKeys(std::string_view source, const std::string& file, std::vector<KeyReference>& out) {
    // Calls are found in `mask`, where literals are blank; their keys are read from `s`.
    const std::string s = WithoutComments(source, false);
    // Both copies keep the source's length, so an index found here fits `s`. The words
    // "GetLocalText(" inside a string are blank here and are not taken for a call.
    const std::string mask = WithoutComments(source, true);
    std::string literal;
    size_t end;
    for (size_t at : Occurrences(mask, "GetLocalText")) {
        size_t i = SkipSpace(mask, at + std::string_view("GetLocalText").size());
        if (i >= mask.size() || mask[i] != '(') continue;
        i = SkipSpace(mask, i + 1);
        // A first argument that is not a literal gives no reference. The line reported is that of
        // the function's name, even when the literal stands on a later one.
        if (ReadLiteral(s, i, literal, end))
            out.push_back({literal, fmt::format("{}:{}", file, LineAt(s, at))});
    }
    // std::string keyLoading = "Loading";  std::string pushText{"Push_Text"};
    for (size_t at : Occurrences(mask, "string")) {
        // The test for 5 comes first, since at - 5 would wrap around near the start of the source.
        if (at < 5 || mask.compare(at - 5, 5, "std::") != 0) continue;
        size_t i = SkipSpace(mask, at + 6);
        size_t nameStart = i;
        while (i < mask.size() && IsIdentChar(mask[i]))
            ++i;
        std::string_view name(mask.data() + nameStart, i - nameStart);
        // The same name rules as for JSON members, so a field is treated alike in content and
        // code.
        if (name.empty() || !(IsKeyFieldName(name) || In(name, kNamedKeyFields)) || In(name, kNotKeys))
            continue;
        i = SkipSpace(mask, i);
        // Lets through "= literal" and "{literal}"; a function such as std::string keyFor(...) is
        // dropped at its parenthesis.
        if (i >= mask.size() || (mask[i] != '=' && mask[i] != '{')) continue;
        i = SkipSpace(mask, i + 1);
        if (ReadLiteral(s, i, literal, end) && !literal.empty())
            out.push_back({literal, fmt::format("{}:{}", file, LineAt(s, at))});
    }
}

// Takes the first argument of each RegisterSpecial call when it is a literal that is not empty. It
// adds to `out`, so the names given in the options stay.
void CollectSpecialResults(std::string_view source, std::vector<std::string>& out) {
    const std::string s = WithoutComments(source, false);
    const std::string mask = WithoutComments(source, true);
    std::string literal;
    size_t end;
    for (size_t at : Occurrences(mask, "RegisterSpecial")) {
        size_t i = SkipSpace(mask, at + std::string_view("RegisterSpecial").size());
        if (i >= mask.size() || mask[i] != '(') continue;
        i = SkipSpace(mask, i + 1);
        if (ReadLiteral(s, i, literal, end) && !literal.empty()) out.push_back(literal);
    }
}

// Adds the resource's problems to the report and returns the keys that have both an English and a
// Russian text. Bad XML or an empty resource ends the check with an empty set.
std::set<std::string> CheckResource(std::string_view xml, const std::string& file, Report& report) {
    std::set<std::string> keys;
    engine::XmlDocument doc = engine::XmlDocument::Parse(xml);
    if (!doc.ok()) {
        report.offenders.push_back({file, "not well-formed XML: " + doc.error().ToString()});
        return keys;
    }
    engine::XmlElement first = doc.root().firstChild();
    if (!first) {
        report.offenders.push_back({file, "has no entries"});
        return keys;
    }
    // The columns are checked on the first entry alone, because it settles which languages are
    // read for the whole resource, as the message says.
    for (const char* code : {"EN", "RU"})
        if (!first.attribute(code))
            report.offenders.push_back(
                {fmt::format("{}:{}", file, doc.LineOf(first)),
                 fmt::format(
                     "the first entry \"{}\" has no \"{}\" column, so no entry is read in that language",
                     first.name(), code)});
    for (engine::XmlAttribute a : first.attributes())
        if (!In(a.name(), kKnownCodes))
            report.offenders.push_back(
                {fmt::format("{}:{}", file, doc.LineOf(first)),
                 fmt::format("the first entry has the extra key column \"{}\"; the game "
                             "looks texts up by one key",
                             a.name())});

    std::map<std::string, int> seen;  // key -> line
    for (engine::XmlElement e : doc.root().children()) {
        ++report.entries;
        const std::string key(e.name());
        const int line = doc.LineOf(e);
        const std::string where = fmt::format("{}:{}", file, line);
        // For a key already seen, emplace changes nothing and returns the first entry, whose line
        // goes into the message.
        auto [it, added] = seen.emplace(key, line);
        if (!added) {
            report.offenders.push_back(
                {where,
                 fmt::format("\"{}\" is a duplicate of line {}; the game keeps the first", key, it->second)});
            // A repeated entry gets no further checks; the result of the first one stands.
            continue;
        }
        // A flag and not an early exit, so an entry that lacks both texts is reported for both.
        bool complete = true;
        for (const char* code : {"EN", "RU"}) {
            engine::XmlAttribute a = e.attribute(code);
            if (!a || IsBlank(a.value())) {
                report.offenders.push_back(
                    {where, fmt::format("\"{}\" has {} \"{}\" text", key, a ? "an empty" : "no", code)});
                complete = false;
            }
        }
        // The checks below compare the two texts, so both must be there.
        if (!complete) continue;
        const std::string_view en = e.attribute("EN").value(), ru = e.attribute("RU").value();
        std::set<int> enPlaces = Placeholders(en), ruPlaces = Placeholders(ru);
        std::set<int> missing, extra;
        // set_difference needs sorted input, which std::set provides. For English "{0} {1}" and
        // Russian "{0}", `missing` is {1} and `extra` is empty.
        std::set_difference(enPlaces.begin(), enPlaces.end(), ruPlaces.begin(), ruPlaces.end(),
                            std::inserter(missing, missing.end()));
        std::set_difference(ruPlaces.begin(), ruPlaces.end(), enPlaces.begin(), enPlaces.end(),
                            std::inserter(extra, extra.end()));
        if (!missing.empty())
            report.offenders.push_back(
                {where, fmt::format("\"{}\": the Russian text lacks {} of the English text", key,
                                    SetText(missing))});
        if (!extra.empty())
            report.offenders.push_back(
                {where, fmt::format("\"{}\": the Russian text has {} that the English text lacks", key,
                                    SetText(extra))});
        // A text gives one finding however many of these characters it holds.
        for (auto [code, text] : {std::pair<const char*, std::string_view>{"EN", en}, {"RU", ru}})
            if (text.find_first_of("&<>") != std::string_view::npos)
                report.offenders.push_back(
                    {where, fmt::format("\"{}\": the {} text has '&', '<' or '>', which the game receives as "
                                        "&amp; &lt; &gt; and labels show as written",
                                        key, code)});
        // An English text without letters, such as "{0}/{1}", may be the same in both languages,
        // so it is not tested. The range is the Cyrillic block of Unicode.
        if (HasLatinLetter(Words(en)) && !HasCodePointIn(Words(ru), 0x0400, 0x04FF))
            report.offenders.push_back(
                {where,
                 fmt::format("\"{}\": the Russian text has no Cyrillic letters (a copy of the English?)",
                             key)});
        // Entries with placeholder or markup problems get here too: their texts are complete, so
        // references to them are not reported as well.
        keys.insert(key);
    }
    return keys;
}

// Checks the resource, reads the code for special results, gathers keys from content and then from
// code, and last looks each key up. The special results must be known before the first JSON file
// is walked.
Report Run(const Options& options) {
    Report report;
    const fs::path content(options.contentDir);
    const std::string resourceFile = options.resource + ".xml";

    std::set<std::string> complete;
    // Holds the names of all entries, complete or not, so that the last loop can tell a missing
    // key from one with a missing text.
    std::set<std::string> present;
    std::string xml;
    if (!ReadFile(content / resourceFile, xml)) {
        // Both sets stay empty in this case, so each reference found later is reported as well.
        report.offenders.push_back({(content / resourceFile).string(), "the text resource cannot be read"});
    } else {
        complete = CheckResource(xml, resourceFile, report);
        engine::XmlDocument doc = engine::XmlDocument::Parse(xml);
        for (engine::XmlElement e : doc.root().children())
            present.emplace(e.name());
    }

    // Special results registered in code count as special everywhere in content.
    std::vector<std::string> specialResults = options.specialResults;
    // Keeps the code in memory because it is scanned twice: here for special results and after the
    // content for keys.
    std::vector<std::pair<std::string, std::string>> sources;  // display name, text
    for (const std::string& dir : options.codeDirs) {
        const fs::path root(dir);
        for (const fs::path& file : FilesBelow(root, {".h", ".hpp", ".cpp", ".cc"})) {
            std::string text;
            if (!ReadFile(file, text)) continue;
            CollectSpecialResults(text, specialResults);
            // The name starts with the directory's last part: "ui/menu.cpp" below "src/game" shows
            // as "game/ui/menu.cpp". The text is moved away here, so the scan for special results
            // has to come first.
            sources.emplace_back((root.filename() / fs::relative(file, root)).generic_string(),
                                 std::move(text));
        }
    }

    for (const fs::path& file : FilesBelow(content, {".json"})) {
        std::string text;
        const std::string name = fs::relative(file, content).generic_string();
        if (!ReadFile(file, text)) {
            report.offenders.push_back({name, "cannot be read"});
            continue;
        }
        // The last argument turns exceptions off; bad input comes back as a discarded value, which
        // is tested next.
        Json doc = Json::parse(text, nullptr, false);
        if (doc.is_discarded()) {
            report.offenders.push_back({name, "is not valid JSON, so its keys cannot be checked"});
            continue;
        }
        CollectJsonKeys(doc, name, specialResults, report.references);
    }
    for (const auto& [name, text] : sources)
        CollectCodeKeys(text, name, report.references);

    // Each place that uses a bad key is reported, so one missing text can give several lines.
    for (const KeyReference& ref : report.references) {
        if (!present.count(ref.key))
            report.offenders.push_back(
                {ref.where, fmt::format("text key \"{}\" is not in {}", ref.key, resourceFile)});
        else if (!complete.count(ref.key))
            report.offenders.push_back(
                {ref.where,
                 fmt::format("text key \"{}\" has no complete English and Russian texts", ref.key)});
    }
    return report;
}

}  // namespace textcheck
