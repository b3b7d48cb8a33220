// The game as a player starts it in the window: the scenes registered and the
// first one loaded (the main menu), or with --play-level that level opened and
// set going, and what the window does after each frame (a level started from the
// menu is played through the play overlay). A replay and the soak run the same
// session headless.
#pragma once

#include <memory>

#include "app/options.h"

namespace app {

class WindowPlay;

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
    // The play overlay; null with --play-level.
    WindowPlay* play() const { return play_.get(); }

private:
    int playLevel_ = -1;
    bool levelStarted_ = false;
    std::unique_ptr<WindowPlay> play_;
};

}  // namespace app
