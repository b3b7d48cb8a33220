// A level set going at once, past its intro, title and briefing, as the
// briefing's start would (--play-level, screenshots of a level in play).
#pragma once

namespace game {

// In a game scene whose root has started: ends the intro and the title, shows the
// top bar's title, makes the bottom bar usable and starts forward play, as the
// briefing's start button would. False while the level is not there yet.
bool StartLevelAtOnce();

}  // namespace game
