#include "game/store/shop_seam.h"

namespace game::shop_seam {

Hook<void()> InitShop;

}  // namespace game::shop_seam
