// Where the level stands: the session state of GameManager and the game mode
// of the level, asked without creating any singleton.
#pragma once

#include "game/core/enums.h"

namespace game {

// The level's game mode; None when the game root or its mode controller is absent.
GameModeEnum CurrentGameModeOrNone();
// The session state; MainMenu when GameManager does not exist.
StateGameEnum CurrentStateGameOrMainMenu();
// True while the recording plays forward: state Game and mode VideoMode. Everything
// that moves the level by itself (timer, recorder, paths, light periods) runs only then.
bool IsPlayingForward();

}  // namespace game
