// Ways into a level from outside the menus: the most recently opened level, as
// the main menu's play button chooses it (the window opens with it until the
// main menu exists), and a level set going at once, past its title and
// briefing (--play-level, screenshots).
#pragma once

namespace game {

// Opens the most recently opened level through the loading scene (OpenLevel).
void StartLastLevel();

// In a game scene whose root has started: ends the intro and the title, shows the
// top bar's title, makes the bottom bar usable and starts forward play, as the
// briefing's start button would. False while the level is not there yet.
bool StartLevelAtOnce();

}  // namespace game
