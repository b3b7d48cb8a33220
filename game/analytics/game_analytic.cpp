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

}  // namespace game
