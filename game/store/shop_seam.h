// Where start-up hands the purchase configuration to the shop.
#pragma once

namespace game::shop_seam {

// Creates and prepares the shop manager; until the store exists it has nothing to do.
void InitShop();

}  // namespace game::shop_seam
