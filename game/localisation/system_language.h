// The device's system language: read from the locale environment (LC_ALL, then
// LC_MESSAGES, then LANG; the first one set and not empty wins), or forced by
// the command line. "C", "POSIX" and an unset locale count as English; a
// language the table does not know is Unknown.
#pragma once

#include <string_view>

namespace game {

enum class SystemLanguage {
    Unknown,
    English,
    Russian,
    ChineseSimplified,
    ChineseTraditional,
    Japanese,
    Korean,
    German,
    Portuguese,
    French,
    Spanish,
    Italian,
    Dutch,
    Polish,
    Ukrainian,
    Belarusian,
    Turkish,
    Swedish,
    Finnish,
    Czech,
};

// The override when one is set, otherwise the language of the environment.
SystemLanguage GetSystemLanguage();
// The language of a POSIX locale name ("ru_RU.UTF-8", "en_US", "zh_TW", "C").
SystemLanguage SystemLanguageFromLocale(std::string_view locale);
// Forces the system language (the --lang option): "en", "ru" or any locale
// name. An empty text removes the override. Returns false, changing nothing,
// for a name whose language is unknown.
bool SetSystemLanguageOverride(std::string_view language);
// "English", "Russian", ... for log lines.
std::string_view SystemLanguageName(SystemLanguage language);

}  // namespace game
