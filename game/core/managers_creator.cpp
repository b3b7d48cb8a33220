/*
 * Passes content-authored settings to the game's long-lived services when the component wakes,
 * unless a GameManager is already live. The profile is initialised and given its level catalogue
 * before GameManager and the shop are set up. Apart from that, a content check registered during
 * static initialisation reads the managers prefab as JSON and compares the default profile's
 * levels with the catalogue.
 */
#include "game/core/managers_creator.h"

#include "game/core/game_manager.h"
#include "game/core/open_level.h"
#include "game/level/controller_levels.h"
#include "game/profile/data_manager.h"
#include "game/profile/game_data.h"
#include "game/profile/notifications_controller.h"
#include "game/profile/quality_manager.h"
#include "game/store/shop_manager.h"
#include "platform/clock.h"
#include "platform/content.h"
#include "platform/device.h"

namespace game {

using namespace engine;

ENGINE_REGISTER(ManagersCreator) {
    t.Field("isDebug", &ManagersCreator::isDebug);
    t.Field("curStateGame", &ManagersCreator::curStateGame);
    t.Field("musicAudioClip", &ManagersCreator::musicAudioClip);
    t.Field("musicValue", &ManagersCreator::musicValue);
    t.Field("qualityConfig", &ManagersCreator::qualityConfig);
    t.Field("isNeedAnalytics", &ManagersCreator::isNeedAnalytics);
    t.Field("apiKeyAnalytics", &ManagersCreator::apiKeyAnalytics);
    t.Field("profileName", &ManagersCreator::profileName);
    t.Field("clearProfile", &ManagersCreator::clearProfile);
    t.Field("defaultProfile", &ManagersCreator::defaultProfile);
    t.Field("levelConfig", &ManagersCreator::levelConfig);
    t.Field("isFakeShop", &ManagersCreator::isFakeShop);
    t.Field("pushText", &ManagersCreator::pushText);
    t.Field("purchaseConfig", &ManagersCreator::purchaseConfig);
}

namespace {
// The default profile must open levels the catalogue has: a new player's first level
// comes from it, and a level the catalogue lacks is an empty street with no way out.
void CheckDefaultProfileLevels(std::vector<ContentProblem>& problems) {
    // Problems met while loading go into this local list, which is not passed on, so the caller's
    // list receives unknown levels alone.
    std::vector<ContentProblem> found;
    auto prefab = Content::LoadPrefab(kManagersPrefab, &found);
    if (!prefab || !prefab->tree().contains("components")) return;
    for (const Json& c : prefab->tree()["components"]) {
        if (!c.is_object() || !c.contains("type") || c["type"] != "ManagersCreator") continue;
        // The tree is raw JSON, so presence and type are tested before a value is read. A
        // component that names no profile or no catalogue is skipped without a report.
        if (!c.contains("defaultProfile") || !c["defaultProfile"].is_string() || !c.contains("levelConfig") ||
            !c["levelConfig"].is_string())
            continue;
        const std::string profileName = c["defaultProfile"].get<std::string>();
        const std::string levelsName = c["levelConfig"].get<std::string>();
        auto profile = Content::LoadAsset<DefaultProfile>(profileName, &found);
        auto levels = Content::LoadAsset<LevelConfig>(levelsName, &found);
        if (!profile || !levels) continue;
        // With LevelFinished {1, 7} and a catalogue of levels 1 to 5, only 7 is reported. An id
        // that stands twice in the profile is reported twice.
        for (int id : profile->profileData.PlayerData.LevelFinished) {
            bool known = false;
            for (const LevelInfo& info : levels->LevelsInformation)
                known = known || info.idLevel == id;
            if (!known)
                problems.push_back({profileName, "", "DefaultProfile", "profileData",
                                    "PlayerData.LevelFinished opens level " + std::to_string(id) +
                                        ", which " + levelsName + " does not list"});
        }
    }
}
// The comma expression calls RegisterChecker and yields true, so initialising this constant is
// what registers the check; nothing needs to read its value.
[[maybe_unused]] const bool g_defaultLevelsChecked =
    (Content::RegisterChecker("default profile levels", CheckDefaultProfileLevels), true);
}  // namespace

void ManagersCreator::Awake() {
    // GameManager stands for the whole set: if something makes one earlier, the profile, catalogue
    // and shop steps below are skipped too.
    if (GameManager::IsAwake()) return;
    QualityManager::Instance()->Init(qualityConfig);
    DataManager* data = DataManager::Instance();
    data->Init(profileName, clearProfile, defaultProfile, CurrentTextLanguageCode());
    // Only the ids are handed over, in catalogue order. Without a levelConfig, SetLevelCatalogue
    // is not called at all.
    if (levelConfig) {
        std::vector<int> ids;
        for (const LevelInfo& info : levelConfig->LevelsInformation)
            ids.push_back(info.idLevel);
        data->SetLevelCatalogue(std::move(ids));
    }
    GameManager::Instance()->Init(isDebug, isFakeShop, curStateGame, musicAudioClip, musicValue,
                                  isNeedAnalytics, apiKeyAnalytics);
    ShopManager::Instance()->Init(purchaseConfig);
    Device::SetKeepScreenAwake(true);
    NotificationsController* notifications = NotificationsController::Instance();
    notifications->DeleteAllNotification();
    // 43200 seconds is 12 * 3600, counted from this start, so each fresh start of the managers
    // moves the reminder on.
    notifications->UpdatePlan(WallClock::Now().AddSeconds(43200), pushText, 12.0f, "icon_small", "icon_big");
    // Comes last, so this call does not silence anything the steps above log.
    if (!Application::isDebugBuild()) Logger::SetEnabled(false);
}

}  // namespace game
