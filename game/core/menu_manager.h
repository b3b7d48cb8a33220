// The root of the menu scene: hands the menu's controllers their configuration,
// shows the main menu, and the intro comics on the very first start.
#pragma once

#include <memory>

#include "game/core/igame.h"
#include "game/core/singleton.h"
#include "game/level/controller_levels.h"
#include "game/profile/controller_energy.h"
#include "game/time/controller_time.h"

namespace game {

class MenuManager : public Singleton<MenuManager>, public IGame {
    ENGINE_COMPONENT(MenuManager, Singleton<MenuManager>)
public:
    game::ControllerEnergy* ControllerEnergy() const { return energyController.get(); }
    game::ControllerTime* ControllerTime() const { return timeController.get(); }
    game::ControllerLevels* ControllerLevels() const { return levelController.get(); }

    void StartGame() override;

    std::shared_ptr<EnergyConfig> energyConfig;
    std::shared_ptr<TimeConfig> timeConfig;
    std::shared_ptr<LevelConfig> levelConfig;
    engine::Ref<game::ControllerEnergy> energyController;
    engine::Ref<game::ControllerTime> timeController;
    engine::Ref<game::ControllerLevels> levelController;
};

}  // namespace game
