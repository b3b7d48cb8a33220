// Where the profile reaches parts of the game that are built elsewhere: the text
// source, the ad controller, analytics and the renderer's quality settings, and
// the device's memory size. Each is one replaceable function with a default
// that keeps what it was given, so the profile works (and is tested) on its own;
// the owning module points the function at the real thing when it starts.
#pragma once

#include <functional>
#include <string>

#include "game/core/enums.h"
#include "game/profile/quality_types.h"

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

// Sets the renderer's texture resolution limit (0 full, 1 half), per-pixel light
// count and shadow mode. Default: remembers them in `applied`.
extern std::function<void(int textureLimit, int pixelLightCount, ShadowQuality shadows)> ApplyRenderQuality;
// The device's system memory in MB. Default: MemTotal of /proc/meminfo.
extern std::function<int()> SystemMemoryMB;

// What the defaults were last given (for tests and the headless build).
struct Applied {
    std::string languageCode;
    int removeAdsCalls = 0;
    int textureLimit = -1;
    int pixelLightCount = -1;
    ShadowQuality shadows = ShadowQuality::Disable;
    int qualityApplications = 0;
};
extern Applied applied;

// MemTotal of /proc/meminfo in MB, 0 when unknown.
int ReadProcMemInfoMB();
// Puts every function back to its default and clears `applied`.
void ResetToDefaults();

}  // namespace game::profile_seams
