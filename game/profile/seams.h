// Where the profile reaches parts of the game that are built elsewhere: the text
// source, the ad controller and analytics. Each is one replaceable function with a default
// that keeps what it was given, so the profile works (and is tested) on its own;
// the owning module points the function at the real thing when it starts.
#pragma once

#include <functional>
#include <string>

#include "game/core/enums.h"

namespace game::profile_seams {

// Switches the text source to "EN" or "RU". Default: remembers the code.
extern std::function<void(const std::string& code)> ChangeLanguage;
// The text of a key in the current language. Default: the key itself.
extern std::function<std::string(const std::string& key)> GetText;
// Removes every advertisement (the ad controller's RemoveAds). Default: counts.
extern std::function<void()> RemoveAds;
// Reports a language change with the enumerator names of the old and new language.
// Default: logs it.
extern std::function<void(const std::string& oldLanguage, const std::string& newLanguage)>
    ReportLanguageChange;

// What the defaults were last given (for tests and the headless build).
struct Applied {
    std::string languageCode;
    int removeAdsCalls = 0;
};
extern Applied applied;

// Puts every function back to its default and clears `applied`.
void ResetToDefaults();

}  // namespace game::profile_seams
