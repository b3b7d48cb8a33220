#include "game/objects/basic_object_game.h"

namespace game {

ENGINE_REGISTER(BasicObjectGame) { t.Field("isNeedSaveData", &BasicObjectGame::isNeedSaveData); }

}  // namespace game
