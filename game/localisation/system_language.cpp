/*
 * Works out the system language from an override or the environment. GetSystemLanguage prefers the
 * override; otherwise it hands the first non-empty locale variable to SystemLanguageFromLocale,
 * which reduces the name to a lower-case language part and looks it up. SetSystemLanguageOverride
 * uses the same parser, so the command line accepts the same names as the environment.
 */
#include "game/localisation/system_language.h"

#include <cstdlib>
#include <optional>
#include <string>

namespace game {

namespace {

// An empty optional means no override. As a local static it is built on first use, so it is ready
// even for calls made during static initialisation.
std::optional<SystemLanguage>& Override() {
    static std::optional<SystemLanguage> value;
    return value;
}

// Changes A to Z only, so unlike tolower it does not depend on the C locale in force.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerCopy(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = Lower(c);
    return out;
}

struct Entry {
    const char* code;  // ISO 639-1
    SystemLanguage language;
};
// Chinese is absent because its code alone does not decide between the two scripts;
// SystemLanguageFromLocale settles it before searching here. A new language needs a row here, an
// enumerator and a case in SystemLanguageName.
constexpr Entry kLanguages[] = {
    {"en", SystemLanguage::English},    {"ru", SystemLanguage::Russian}, {"ja", SystemLanguage::Japanese},
    {"ko", SystemLanguage::Korean},     {"de", SystemLanguage::German},  {"pt", SystemLanguage::Portuguese},
    {"fr", SystemLanguage::French},     {"es", SystemLanguage::Spanish}, {"it", SystemLanguage::Italian},
    {"nl", SystemLanguage::Dutch},      {"pl", SystemLanguage::Polish},  {"uk", SystemLanguage::Ukrainian},
    {"be", SystemLanguage::Belarusian}, {"tr", SystemLanguage::Turkish}, {"sv", SystemLanguage::Swedish},
    {"fi", SystemLanguage::Finnish},    {"cs", SystemLanguage::Czech},
};

}  // namespace

SystemLanguage SystemLanguageFromLocale(std::string_view locale) {
    // language[_territory][.codeset][@modifier]; BCP 47 style "zh-Hant-TW" is accepted too.
    size_t cut = locale.find_first_of(".@");
    // Without a codeset or modifier, cut is npos and the whole name is kept. "ru_RU.UTF-8" becomes
    // "ru_ru", which then splits into lang "ru" and rest "ru".
    std::string name = LowerCopy(locale.substr(0, cut));
    // Tested after the cut, so "C.UTF-8" counts as English too.
    if (name.empty() || name == "c" || name == "posix") return SystemLanguage::English;
    size_t sep = name.find_first_of("_-");
    std::string lang = name.substr(0, sep);
    // The case without a separator is handled apart because npos + 1 wraps to 0, which would make
    // rest the whole name.
    std::string rest = sep == std::string::npos ? std::string() : name.substr(sep + 1);
    // Goes through the parts after the language one by one: "zh-Hant-TW" matches at "hant", while
    // "zh_CN" matches nothing and falls to simplified, as does a bare "zh" with its empty rest.
    if (lang == "zh") {
        // Traditional characters in Taiwan, Hong Kong and Macao, or when the script says so.
        for (size_t start = 0; start < rest.size();) {
            size_t end = rest.find_first_of("_-", start);
            std::string part = rest.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (part == "hant" || part == "tw" || part == "hk" || part == "mo")
                return SystemLanguage::ChineseTraditional;
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return SystemLanguage::ChineseSimplified;
    }
    for (const Entry& e : kLanguages)
        if (lang == e.code) return e.language;
    return SystemLanguage::Unknown;
}

SystemLanguage GetSystemLanguage() {
    if (Override()) return *Override();
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        // The first non-empty variable decides, even if its language is not in the table:
        // LC_ALL=hu_HU gives Unknown although LANG may be en_US.
        if (value && *value) return SystemLanguageFromLocale(value);
    }
    return SystemLanguage::English;
}

bool SetSystemLanguageOverride(std::string_view language) {
    if (language.empty()) {
        Override().reset();
        return true;
    }
    SystemLanguage l = SystemLanguageFromLocale(language);
    // Tested before the assignment, so a rejected name leaves an earlier override in force. "C" is
    // accepted and forces English.
    if (l == SystemLanguage::Unknown) return false;
    Override() = l;
    return true;
}

std::string_view SystemLanguageName(SystemLanguage language) {
    // There is no default case, so compilers that warn about unhandled enumerators can point out a
    // missing name; the return after the switch covers values outside the enumeration.
    switch (language) {
        case SystemLanguage::Unknown:
            return "Unknown";
        case SystemLanguage::English:
            return "English";
        case SystemLanguage::Russian:
            return "Russian";
        case SystemLanguage::ChineseSimplified:
            return "ChineseSimplified";
        case SystemLanguage::ChineseTraditional:
            return "ChineseTraditional";
        case SystemLanguage::Japanese:
            return "Japanese";
        case SystemLanguage::Korean:
            return "Korean";
        case SystemLanguage::German:
            return "German";
        case SystemLanguage::Portuguese:
            return "Portuguese";
        case SystemLanguage::French:
            return "French";
        case SystemLanguage::Spanish:
            return "Spanish";
        case SystemLanguage::Italian:
            return "Italian";
        case SystemLanguage::Dutch:
            return "Dutch";
        case SystemLanguage::Polish:
            return "Polish";
        case SystemLanguage::Ukrainian:
            return "Ukrainian";
        case SystemLanguage::Belarusian:
            return "Belarusian";
        case SystemLanguage::Turkish:
            return "Turkish";
        case SystemLanguage::Swedish:
            return "Swedish";
        case SystemLanguage::Finnish:
            return "Finnish";
        case SystemLanguage::Czech:
            return "Czech";
    }
    return "Unknown";
}

}  // namespace game
