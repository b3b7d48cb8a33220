#include "game/core/managers_creator.h"

namespace game {

std::string CurrentTextLanguageCode() { return "EN"; }

}  // namespace game
