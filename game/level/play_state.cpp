#include "game/level/play_state.h"

#include "game/core/game_manager.h"
#include "game/core/menu_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/quenrith.h"

namespace game {

GameModeEnum CurrentGameModeOrNone() {
    game::ControllerGameMode* mode = Quenrith::Instance()->ControllerGameMode();
    return mode ? mode->CurrentGameMode() : GameModeEnum::None;
}

StateGameEnum CurrentStateGameOrMainMenu() {
    return GameManager::IsAwake() ? GameManager::Instance()->CurrentStateGame() : StateGameEnum::MainMenu;
}

bool IsPlayingForward() {
    return CurrentStateGameOrMainMenu() == StateGameEnum::Game &&
           CurrentGameModeOrNone() == GameModeEnum::VideoMode;
}

}  // namespace game

namespace game {

namespace {
// A root of the scene without creating one: the singleton slot may still be empty
// before anything asked for it.
template <class T>
T* SceneRoot() {
    if (T::IsAwake()) return T::Instance();
    return engine::FindObjectOfType<T>() ? T::Instance() : nullptr;
}
}  // namespace

ControllerEnergy* SceneControllerEnergy() {
    if (Quenrith* q = SceneRoot<Quenrith>()) return q->ControllerEnergy();
    if (MenuManager* m = SceneRoot<MenuManager>()) return m->ControllerEnergy();
    return nullptr;
}

ControllerLevels* SceneControllerLevels() {
    if (Quenrith* q = SceneRoot<Quenrith>()) return q->ControllerLevels();
    if (MenuManager* m = SceneRoot<MenuManager>()) return m->ControllerLevels();
    return nullptr;
}

}  // namespace game
