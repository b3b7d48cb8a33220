#include "game/tips/situational_tips_controller.h"

namespace game {

ENGINE_REGISTER(SituationalTipsController) {}

}  // namespace game
