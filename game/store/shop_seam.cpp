/*
 * Defines the two hooks that the header declares extern.
 */
#include "game/store/shop_seam.h"

namespace game::shop_seam {

Hook<void()> InitShop;
Hook<bool(GameProductType, std::function<void()>)> BuyFirstOfType;

}  // namespace game::shop_seam
