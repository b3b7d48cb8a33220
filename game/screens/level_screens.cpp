/*
 * Registers both level components; neither exposes a field to content.
 */
#include "game/screens/level_screens.h"

namespace game {

ENGINE_REGISTER(ScreenGame) {}
ENGINE_REGISTER(ScreenBottomBar) {}

}  // namespace game
