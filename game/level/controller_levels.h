// Looks levels up in the catalogue, instantiates the current one and starts it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/core/enums.h"
#include "game/level/level.h"
#include "platform/scene.h"

namespace game {

struct LevelInfo {
    ENGINE_RECORD(LevelInfo);
    int idLevel = 0;
    float timeLevel = 30.0f;
    int rewardEnergy = 0;
    TypeComplexityLevel complexityLevel = TypeComplexityLevel::Easy;
    std::string imageLevel;
    std::string keyNameLevel;
    std::string keyDesctirpyionLevel;
    std::string keyStartLevel = "Next";
    std::string videoModeAudioClip;
};

struct LevelConfig {
    ENGINE_RECORD(LevelConfig);
    std::vector<LevelInfo> LevelsInformation;
};

class ControllerLevels : public engine::Component {
    ENGINE_COMPONENT(ControllerLevels, engine::Component)
public:
    void Init(std::shared_ptr<LevelConfig> config) { levelConfig = std::move(config); }
    const std::vector<LevelInfo>& GetLevelsInfo() const;
    const LevelInfo* GetLevelInfo(int idLevel) const;
    int GetNextLevels(int instanceCurrentIdLevel) const;
    void SetLevel();
    void SetLevel(int idLevel);
    void StartLevel();
    void ShowBriefing();

    const LevelInfo* CurrentLevelInfo() const { return currentLevelInfo; }
    Level* CurrentLevel() const { return currentLevel.get(); }

private:
    std::shared_ptr<LevelConfig> levelConfig;
    const LevelInfo* currentLevelInfo = nullptr;
    engine::Ref<Level> currentLevel;
    engine::Ref<engine::Transform> levelSpawnPosition;
};

}  // namespace game
