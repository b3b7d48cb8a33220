// Where the level stands: the session state of GameManager and the game mode
// of the level, asked without creating any singleton.
#pragma once

#include "game/core/enums.h"

namespace game {

class ControllerEnergy;
class ControllerLevels;

// The level's game mode; None when the game root or its mode controller is absent.
GameModeEnum CurrentGameModeOrNone();
// The session state; MainMenu when GameManager does not exist.
StateGameEnum CurrentStateGameOrMainMenu();
// True while the recording plays forward: state Game and mode VideoMode. Everything
// that moves the level by itself (timer, recorder, paths, light periods) runs only then.
bool IsPlayingForward();

// The scene's controllers for screens that live in both scenes: the game root's
// while it is awake, else the menu root's; null when neither has one.
ControllerEnergy* SceneControllerEnergy();
ControllerLevels* SceneControllerLevels();

}  // namespace game
