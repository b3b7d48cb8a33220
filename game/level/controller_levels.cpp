#include "game/level/controller_levels.h"

#include "game/core/game_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/quenrith.h"

namespace game {

ENGINE_REGISTER_RECORD(LevelInfo) {
    t.Field("idLevel", &LevelInfo::idLevel);
    t.Field("timeLevel", &LevelInfo::timeLevel);
    t.Field("rewardEnergy", &LevelInfo::rewardEnergy);
    t.Field("complexityLevel", &LevelInfo::complexityLevel);
    t.Field("imageLevel", &LevelInfo::imageLevel);
    t.Field("keyNameLevel", &LevelInfo::keyNameLevel);
    t.Field("keyDesctirpyionLevel", &LevelInfo::keyDesctirpyionLevel);
    t.Field("keyStartLevel", &LevelInfo::keyStartLevel);
    t.Field("videoModeAudioClip", &LevelInfo::videoModeAudioClip);
}

ENGINE_REGISTER_RECORD(LevelConfig) { t.Field("LevelsInformation", &LevelConfig::LevelsInformation); }

ENGINE_REGISTER(ControllerLevels) { t.Field("levelSpawnPosition", &ControllerLevels::levelSpawnPosition); }

const std::vector<LevelInfo>& ControllerLevels::GetLevelsInfo() const {
    static const std::vector<LevelInfo> empty;
    return levelConfig ? levelConfig->LevelsInformation : empty;
}

const LevelInfo* ControllerLevels::GetLevelInfo(int idLevel) const {
    for (const LevelInfo& info : GetLevelsInfo())
        if (info.idLevel == idLevel) return &info;
    return nullptr;
}

int ControllerLevels::GetNextLevels(int id) const {
    const auto& levels = GetLevelsInfo();
    int index = -1;
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i].idLevel == id) {
            index = static_cast<int>(i);
            break;
        }
    if (index >= static_cast<int>(levels.size()) - 1) return -1;
    return levels[index + 1].idLevel;
}

void ControllerLevels::SetLevel() { SetLevel(GameManager::Instance()->CurrentIdLevel()); }

void ControllerLevels::SetLevel(int idLevel) { currentLevelInfo = GetLevelInfo(idLevel); }

void ControllerLevels::StartLevel() { Quenrith::Instance()->ControllerGameMode()->SetGameMode(GameModeEnum::VideoMode); }

void ControllerLevels::ShowBriefing() {
    if (currentLevel) currentLevel->DisplayBriefing();
}

}  // namespace game
