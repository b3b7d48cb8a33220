#include "game/level/play_state.h"

#include "game/core/game_manager.h"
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
