// Where the game finds its content and keeps the player's data.
#pragma once

#include <string>

namespace app {

// $XDG_DATA_HOME/quenrith, else ~/.local/share/quenrith.
std::string DefaultDataDir();
// The installed content (<prefix>/share/quenrith/content beside the executable's
// bin/), else the source tree's content/.
std::string DefaultContentDir();

}  // namespace app
