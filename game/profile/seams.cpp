#include "game/profile/seams.h"

#include <cstdio>
#include <cstring>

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
void DefaultApplyRenderQuality(int textureLimit, int pixelLightCount, ShadowQuality shadows) {
    applied.textureLimit = textureLimit;
    applied.pixelLightCount = pixelLightCount;
    applied.shadows = shadows;
    ++applied.qualityApplications;
}

}  // namespace

Applied applied;
std::function<void(const std::string&)> ChangeLanguage = DefaultChangeLanguage;
std::function<std::string(const std::string&)> GetText = DefaultGetText;
std::function<void()> RemoveAds = DefaultRemoveAds;
std::function<void(const std::string&, const std::string&)> ReportLanguageChange =
    DefaultReportLanguageChange;
std::function<void(int, int, ShadowQuality)> ApplyRenderQuality = DefaultApplyRenderQuality;
std::function<int()> SystemMemoryMB = ReadProcMemInfoMB;

int ReadProcMemInfoMB() {
    std::FILE* f = std::fopen("/proc/meminfo", "r");
    if (!f) return 0;
    char line[256];
    long long kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "MemTotal: %lld kB", &kb) == 1) break;
    std::fclose(f);
    if (kb <= 0) return 0;
    long long mb = kb / 1024;
    return mb > 0x7fffffff ? 0x7fffffff : static_cast<int>(mb);
}

void ResetToDefaults() {
    applied = Applied{};
    ChangeLanguage = DefaultChangeLanguage;
    GetText = DefaultGetText;
    RemoveAds = DefaultRemoveAds;
    ReportLanguageChange = DefaultReportLanguageChange;
    ApplyRenderQuality = DefaultApplyRenderQuality;
    SystemMemoryMB = ReadProcMemInfoMB;
}

}  // namespace game::profile_seams
