// Catches up energy regeneration when its scene starts, runs the regeneration
// timer every frame and schedules the energy notifications.
#pragma once

#include <memory>

#include "platform/scene.h"

namespace game {

struct EnergyConfig {
    ENGINE_RECORD(EnergyConfig);
    float TimeReplenishEnergy = 10.0f;
    int addEnergy = 1;
};

class ControllerEnergy : public engine::Component {
    ENGINE_COMPONENT(ControllerEnergy, engine::Component)
public:
    void Init(std::shared_ptr<EnergyConfig> config) { energyConfig = std::move(config); }
    const EnergyConfig* Config() const { return energyConfig.get(); }

private:
    std::shared_ptr<EnergyConfig> energyConfig;
};

}  // namespace game
