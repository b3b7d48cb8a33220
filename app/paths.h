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

// A fresh private folder under the system's temporary folder, removed with
// everything in it when this goes: the data folder of the checking tools, which
// play levels without touching the player's own.
class ScratchDataFolder {
public:
    ScratchDataFolder();
    ~ScratchDataFolder();
    ScratchDataFolder(const ScratchDataFolder&) = delete;
    ScratchDataFolder& operator=(const ScratchDataFolder&) = delete;
    // Empty when it could not be made.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace app
