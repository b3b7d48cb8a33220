// The root of the game scene: owns the configuration of level play and gives
// the rest of the scene its per-level controllers. StartGame prepares and shows
// the level GameManager has chosen.
#pragma once

#include <memory>

#include "game/core/igame.h"
#include "game/core/singleton.h"
#include "game/level/controller_levels.h"
#include "game/profile/controller_energy.h"
#include "game/time/controller_time.h"

namespace game {

class ControllerGameMode;
class SituationalTipsController;

class Quenrith : public Singleton<Quenrith>, public IGame {
    ENGINE_COMPONENT(Quenrith, Singleton<Quenrith>)
public:
    game::ControllerEnergy* ControllerEnergy() const { return energyController.get(); }
    game::ControllerTime* ControllerTime() const { return timeController.get(); }
    game::ControllerLevels* ControllerLevels() const { return levelController.get(); }
    game::ControllerGameMode* ControllerGameMode() const { return gameModeController.get(); }
    SituationalTipsController* TipsController() const { return situationalTipsController.get(); }

    void StartGame() override;
    void ShowBriefing();

    std::shared_ptr<EnergyConfig> energyConfig;
    std::shared_ptr<TimeConfig> timeConfig;
    std::shared_ptr<LevelConfig> levelConfig;
    engine::Ref<game::ControllerEnergy> energyController;
    engine::Ref<game::ControllerTime> timeController;
    engine::Ref<game::ControllerLevels> levelController;
    engine::Ref<game::ControllerGameMode> gameModeController;
    engine::Ref<SituationalTipsController> situationalTipsController;
};

}  // namespace game
