// Where the level stands: the session state of GameManager, the game mode of
// the level and its rewind speed, asked without creating any singleton.
#pragma once

#include "game/core/enums.h"

namespace game {

class ControllerEnergy;
class ControllerGameMode;
class ControllerLevels;
class ControllerTime;

// The game root's controllers while the root lives; null otherwise (or when the root
// has none).
ControllerGameMode* LiveGameModeController();
ControllerLevels* LiveLevelController();
ControllerTime* LiveTimeController();

// The level's game mode; None when the game root or its mode controller is absent.
GameModeEnum CurrentGameModeOrNone();
// The session state; MainMenu when GameManager does not exist.
StateGameEnum CurrentStateGameOrMainMenu();
// Rewind steps per frame of the level's time configuration; the configuration's
// default without a game root or time controller.
int SpeedReversOrDefault();
// True while the recording plays forward: state Game and mode VideoMode. Everything
// that moves the level by itself (timer, recorder, paths, light periods) runs only then.
bool IsPlayingForward();

// The scene's controllers for screens that live in both scenes: the game root's
// while it is awake, else the menu root's; null when neither has one.
ControllerEnergy* SceneControllerEnergy();
ControllerLevels* SceneControllerLevels();

}  // namespace game
