// The level catalogue and the level of the game scene: looks levels up,
// instantiates the current one under the spawn anchor, and starts it.
// Reached as Quenrith::Instance()->ControllerLevels().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/core/enums.h"
#include "game/level/level.h"
#include "platform/content.h"
#include "platform/scene.h"

namespace game {

struct LevelInfo {
    ENGINE_RECORD(LevelInfo);
    std::shared_ptr<const engine::Prefab> LevelPrefab;
    int idLevel = 0;
    float timeLevel = 30.0f;  // seconds
    int rewardEnergy = 0;
    TypeComplexityLevel complexityLevel = TypeComplexityLevel::Easy;
    std::string imageLevel;
    std::string keyNameLevel;
    std::string keyDesctirpyionLevel;
    std::string keyStartLevel = "Next";
    std::string videoModeAudioClip;
};

// The text key of a difficulty's name ("Easy", "Medium", "Hard").
const char* ComplexityKey(TypeComplexityLevel level);

struct LevelConfig {
    ENGINE_RECORD(LevelConfig);
    std::vector<LevelInfo> LevelsInformation;  // in play order
};

class ControllerLevels : public engine::Component {
    ENGINE_COMPONENT(ControllerLevels, engine::Component)
public:
    void Init(std::shared_ptr<LevelConfig> config) { levelConfig = std::move(config); }
    const std::vector<LevelInfo>& GetLevelsInfo() const;
    // The first entry with this id, or null.
    const LevelInfo* GetLevelInfo(int idLevel) const;
    // The id of the level after the given one; -1 after the last.
    int GetNextLevels(int instanceCurrentIdLevel) const;
    // The level of GameManager's CurrentIdLevel.
    void SetLevel();
    // Instantiates, initialises and times the level; false (logged) when it cannot.
    bool SetLevel(int idLevel);
    // Starts or resumes forward play.
    void StartLevel();
    void ShowBriefing();

    const LevelInfo* CurrentLevelInfo() const { return currentLevelInfo; }
    Level* CurrentLevel() const { return currentLevel.get(); }
    const std::shared_ptr<LevelConfig>& Config() const { return levelConfig; }
    // What was wrong with the last level that could not be set up.
    const std::vector<engine::ContentProblem>& LastProblems() const { return lastProblems; }

    engine::Ref<engine::Transform> levelSpawnPosition;

private:
    std::shared_ptr<LevelConfig> levelConfig;
    const LevelInfo* currentLevelInfo = nullptr;
    engine::Ref<Level> currentLevel;
    std::vector<engine::ContentProblem> lastProblems;
};

}  // namespace game
