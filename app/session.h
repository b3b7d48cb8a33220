// The game as a player starts it in the window: the scenes registered and the
// first one loaded (the main menu; a level started from it is played through its
// own screens), or with --play-level that level opened and set going. A replay
// and the soak run the same session headless.
#pragma once

#include <memory>

#include "app/options.h"

namespace app {

// Registers the game's scenes in build order: the first one creates the managers.
void RegisterScenes();

class Session {
public:
    explicit Session(const Options& options);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Registers the scenes and loads the first one (or opens the --play-level level).
    void Start();
    // Once after every frame.
    void AfterFrame();

private:
    int playLevel_ = -1;
    bool levelStarted_ = false;
};

}  // namespace app
