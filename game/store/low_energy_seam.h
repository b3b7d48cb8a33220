// Where the object state popup asks for the low-energy popup (the shop's, built
// with the store) with the energy the player is missing. Until the store installs
// it, the fallback shows the general message popup with the low-energy texts and
// the missing amount.
#pragma once

#include "game/core/hook.h"

namespace game::low_energy {

extern Hook<void(int needEnergy)> ShowLowEnergy;

}  // namespace game::low_energy
