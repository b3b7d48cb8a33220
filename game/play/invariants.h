// What must hold in every frame of the game, whatever the player does: the soak
// checks it after each of its frames.
//   - energy within 0..MaxEnergy (any amount when it is endless);
//   - LevelFinished without repeats, naming only levels of the catalogue;
//   - every recorded object's keyframe lists of equal length;
//   - at most one live instance of each singleton;
//   - no moving (recorded) object below the ground or more than 1 km away.
#pragma once

#include <string>

namespace game {

// The first thing that does not hold, said in a sentence; empty when all hold.
std::string CheckGameInvariants();

}  // namespace game
