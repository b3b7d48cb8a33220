// Where start-up hands the purchase configuration to the shop.
#pragma once

#include "game/core/hook.h"

namespace game::shop_seam {

// Creates and prepares the shop manager; until the store installs it, nothing happens.
extern Hook<void()> InitShop;

}  // namespace game::shop_seam
