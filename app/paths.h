// Where the game finds its content and keeps the player's data.
#pragma once

#include <string>

namespace app {

// $XDG_DATA_HOME/quenrith, else ~/.local/share/quenrith.
std::string DefaultDataDir();
// The content that came with the program: share/quenrith beside the program's
// folder, found from the program's own path, so a copy installed under any prefix
// and a build tree (which links its content there) both find theirs.
std::string DefaultContentDir();
// The same for a program at `executable`.
std::string ContentDirBeside(const std::string& executable);

}  // namespace app
