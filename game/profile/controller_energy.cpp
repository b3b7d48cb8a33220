#include "game/profile/controller_energy.h"

namespace game {

ENGINE_REGISTER_RECORD(EnergyConfig) {
    t.Field("TimeReplenishEnergy", &EnergyConfig::TimeReplenishEnergy);
    t.Field("addEnergy", &EnergyConfig::addEnergy);
}

ENGINE_REGISTER(ControllerEnergy) {}

}  // namespace game
