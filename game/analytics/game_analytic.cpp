#include "game/analytics/game_analytic.h"

#include "platform/log.h"

namespace game {

bool GameAnalytic::InitProductClient(const std::string& apiKey, bool) {
    return !apiKey.empty();
}
void GameAnalytic::StartApk() {
    engine::Debug::Log("analytics: start_apk");
}
void GameAnalytic::StartLvl(int idLevel) {
    engine::Debug::LogFormat("analytics: start_lvl {}", idLevel);
}

void GameAnalytic::Ads(const std::string& typeAds, int lvl) {
    engine::Debug::LogFormat("analytics: ads_reward {} {}", typeAds, lvl);
}
void GameAnalytic::Fail(int lvl, int energy) {
    engine::Debug::LogFormat("analytics: fail {} {}", lvl, energy);
}
void GameAnalytic::SendTestEvents() {
    StartApk();
    StartLvl(-1);
    Ads("test", 0);
    Fail(0, 1);
}

}  // namespace game
