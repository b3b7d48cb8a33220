#include "game/level/level.h"

namespace game {

ENGINE_REGISTER(Level) { t.Field("basicObjectGames", &Level::basicObjectGames); }

void Level::InitLevel() {
    for (auto& o : basicObjectGames)
        if (o) o->Init();
}

void Level::ActivateObject() {
    for (auto& o : basicObjectGames)
        if (o) o->ActivateChangeState();
}

void Level::PauseLevel() {
    for (auto& o : basicObjectGames)
        if (o) o->PauseObject();
}

void Level::ResumeLevel() {
    for (auto& o : basicObjectGames)
        if (o) o->ResumeObject();
}

void Level::LevelEnd(bool, TypeFailEnum, BasicObjectGame*) {}

}  // namespace game
