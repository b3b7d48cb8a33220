/*
 * Defines the profile's four hooks with their default handlers; two of those defaults record their
 * argument or a call count in the shared `applied`, which therefore reflects only calls made while
 * no other handler was installed.
 */
#include "game/profile/seams.h"

#include "platform/log.h"

namespace game::profile_seams {

Applied applied;

Hook<void(const std::string&)> ChangeLanguage{[](const std::string& code) { applied.languageCode = code; }};
Hook<std::string(const std::string&)> GetText{[](const std::string& key) { return key; }};
Hook<void()> RemoveAds{[] { ++applied.removeAdsCalls; }};
Hook<void(const std::string&, const std::string&)> ReportLanguageChange{
    [](const std::string& oldLanguage, const std::string& newLanguage) {
        engine::Debug::Log("analytics: language " + oldLanguage + " -> " + newLanguage);
    }};

void ResetToDefaults() {
    applied = Applied{};
    ChangeLanguage.Clear();
    GetText.Clear();
    RemoveAds.Clear();
    ReportLanguageChange.Clear();
}

}  // namespace game::profile_seams
