/*
 * Answers questions about the running level by going from the scene root to its controllers,
 * turning a missing link into null or a neutral value. The first three lookups feed the mode and
 * rewind queries, and the mode and session state together decide IsPlayingForward. Nothing is
 * cached here, so an answer holds only for the moment of the call.
 */
#include "game/level/play_state.h"

#include "game/core/game_manager.h"
#include "game/core/menu_manager.h"
#include "game/level/controller_game_mode.h"
#include "game/level/quenrith.h"

namespace game {

ControllerGameMode* LiveGameModeController() {
    Quenrith* root = Quenrith::TryInstance();
    return root ? root->ControllerGameMode() : nullptr;
}

ControllerLevels* LiveLevelController() {
    Quenrith* root = Quenrith::TryInstance();
    return root ? root->ControllerLevels() : nullptr;
}

ControllerTime* LiveTimeController() {
    Quenrith* root = Quenrith::TryInstance();
    return root ? root->ControllerTime() : nullptr;
}

GameModeEnum CurrentGameModeOrNone() {
    game::ControllerGameMode* mode = LiveGameModeController();
    return mode ? mode->CurrentGameMode() : GameModeEnum::None;
}

StateGameEnum CurrentStateGameOrMainMenu() {
    return GameManager::IsAwake() ? GameManager::Instance()->CurrentStateGame() : StateGameEnum::MainMenu;
}

int SpeedReversOrDefault() {
    game::ControllerTime* time = LiveTimeController();
    // Either the time controller or its configuration can be missing; a default-constructed
    // TimeConfig then supplies the number, so the fallback follows the struct's own initialiser.
    const TimeConfig* config = time ? time->Config() : nullptr;
    return config ? config->speedRevers : TimeConfig{}.speedRevers;
}

bool IsPlayingForward() {
    return CurrentStateGameOrMainMenu() == StateGameEnum::Game &&
           CurrentGameModeOrNone() == GameModeEnum::VideoMode;
}

}  // namespace game

namespace game {

ControllerEnergy* SceneControllerEnergy() {
    // A live game root has the last word: if it has no energy controller, null is returned and the
    // menu root is not asked. SceneControllerLevels follows the same order.
    if (Quenrith* q = Quenrith::TryInstance()) return q->ControllerEnergy();
    if (MenuManager* m = MenuManager::TryInstance()) return m->ControllerEnergy();
    return nullptr;
}

ControllerLevels* SceneControllerLevels() {
    if (Quenrith* q = Quenrith::TryInstance()) return q->ControllerLevels();
    if (MenuManager* m = MenuManager::TryInstance()) return m->ControllerLevels();
    return nullptr;
}

}  // namespace game
