#include "game/store/shop_seam.h"

namespace game::shop_seam {

void InitShop() {}

}  // namespace game::shop_seam
