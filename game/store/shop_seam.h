// Where start-up hands the purchase configuration to the shop.
#pragma once

#include <functional>

#include "game/core/enums.h"
#include "game/core/hook.h"

namespace game::shop_seam {

// Creates and prepares the shop manager; until the store installs it, nothing happens.
extern Hook<void()> InitShop;
// Buys the first catalogue entry of a product type; `onSuccess` runs once the store
// reports the purchase done. False when the catalogue has no such entry (nothing is
// bought); until the store installs it, there is none.
extern Hook<bool(GameProductType type, std::function<void()> onSuccess)> BuyFirstOfType;

}  // namespace game::shop_seam
