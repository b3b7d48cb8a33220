// Where the profile reaches parts of the game that are built elsewhere: the text
// source, the ad controller and analytics. Each is a hook whose default keeps what
// it was given, so the profile works (and is tested) on its own; the owning module
// installs the real thing when it starts.
#pragma once

#include <string>

#include "game/core/enums.h"
#include "game/core/hook.h"

namespace game::profile_seams {

// Switches the text source to "EN" or "RU". Default: remembers the code.
extern Hook<void(const std::string& code)> ChangeLanguage;
// The text of a key in the current language. Default: the key itself.
extern Hook<std::string(const std::string& key)> GetText;
// Removes every advertisement (the ad controller's RemoveAds). Default: counts.
extern Hook<void()> RemoveAds;
// Reports a language change with the enumerator names of the old and new language.
// Default: logs it.
extern Hook<void(const std::string& oldLanguage, const std::string& newLanguage)> ReportLanguageChange;

// What the defaults were last given (for tests and the headless build).
struct Applied {
    std::string languageCode;
    int removeAdsCalls = 0;
};
extern Applied applied;

// Takes every installed handler out, so the defaults answer, and clears `applied`.
void ResetToDefaults();

}  // namespace game::profile_seams
