#include "game/core/managers_creator.h"

#include "game/core/game_manager.h"
#include "game/level/controller_levels.h"
#include "game/profile/data_manager.h"
#include "game/profile/game_data.h"
#include "game/profile/notifications_controller.h"
#include "game/profile/quality_manager.h"
#include "game/store/shop_seam.h"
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
}

void ManagersCreator::Awake() {
    if (GameManager::IsAwake()) return;
    QualityManager::Instance()->Init(qualityConfig);
    DataManager* data = DataManager::Instance();
    data->Init(profileName, clearProfile, defaultProfile, CurrentTextLanguageCode());
    if (levelConfig) {
        std::vector<int> ids;
        for (const LevelInfo& info : levelConfig->LevelsInformation)
            ids.push_back(info.idLevel);
        data->SetLevelCatalogue(std::move(ids));
    }
    GameManager::Instance()->Init(isDebug, isFakeShop, curStateGame, musicAudioClip, musicValue,
                                  isNeedAnalytics, apiKeyAnalytics);
    shop_seam::InitShop();
    Device::SetKeepScreenAwake(true);
    NotificationsController* notifications = NotificationsController::Instance();
    notifications->DeleteAllNotification();
    notifications->UpdatePlan(WallClock::Now().AddSeconds(43200), pushText, 12.0f, "icon_small", "icon_big");
    if (!Application::isDebugBuild()) Logger::SetEnabled(false);
}

}  // namespace game
