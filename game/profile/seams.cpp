#include "game/profile/seams.h"

#include "platform/log.h"

namespace game::profile_seams {

namespace {

void DefaultChangeLanguage(const std::string& code) {
    applied.languageCode = code;
}
std::string DefaultGetText(const std::string& key) {
    return key;
}
void DefaultRemoveAds() {
    ++applied.removeAdsCalls;
}
void DefaultReportLanguageChange(const std::string& oldLanguage, const std::string& newLanguage) {
    engine::Debug::Log("analytics: language " + oldLanguage + " -> " + newLanguage);
}

}  // namespace

Applied applied;
std::function<void(const std::string&)> ChangeLanguage = DefaultChangeLanguage;
std::function<std::string(const std::string&)> GetText = DefaultGetText;
std::function<void()> RemoveAds = DefaultRemoveAds;
std::function<void(const std::string&, const std::string&)> ReportLanguageChange =
    DefaultReportLanguageChange;

void ResetToDefaults() {
    applied = Applied{};
    ChangeLanguage = DefaultChangeLanguage;
    GetText = DefaultGetText;
    RemoveAds = DefaultRemoveAds;
    ReportLanguageChange = DefaultReportLanguageChange;
}

}  // namespace game::profile_seams
