// Helpers of the windowed tests: an X server of their own, the game binary as a
// process, the street test level loaded in this process, and pixel checks.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "platform/backend/sdl/sdl_backend.h"
#include "platform/math.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "support/process.h"

namespace windowed_test {

// Xvfb on a free display (found through -displayfd), DISPLAY pointing at it while
// this lives. ok() is false, with the reason, when Xvfb is missing or fails.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    bool ok() const { return pid_ > 0 && !display_.empty(); }
    const std::string& reason() const { return reason_; }

private:
    pid_t pid_ = -1;
    std::string display_, reason_, oldDisplay_;
    bool hadDisplay_ = false;
};

using test_support::HasProgram;
using test_support::Outcome;
using test_support::Run;

// An offscreen (EGL surfaceless) window of that size, or null with the reason.
std::unique_ptr<engine::sdl::Platform> OpenOffscreen(int width, int height, std::string& error);

// The game binary's path.
std::string GameBinary();
// The test content: tests/data/windowed.
std::string ContentDir();
// A fresh folder under the temporary directory.
std::string TempDir(const std::string& name);

// Loads the street level in the current engine as `--play-level 1` does and runs
// `frames` frames of 1/60 s, the first of which starts the level.
bool LoadStreet(int frames);

// The median colour of a 5 x 5 patch around a screen point (origin bottom-left).
engine::Color PatchAt(const engine::PixelImage& img, engine::Vector2 screenPoint);
// Whether a pixel shows a material of colour `m`: the same hue within a lighting
// factor of 0.45..1.6 of its brightness.
bool LooksLike(engine::Color pixel, engine::Color m, std::string* why = nullptr);
int DistinctColours(const engine::PixelImage& img);
// Where the main camera projects a world point (screen pixels, origin bottom-left).
engine::Vector2 Projected(engine::Vector3 world);
// A point in the space of a level object (by its path below the level's root) in the world.
engine::Vector3 WorldOf(const std::string& path, engine::Vector3 local = {});

}  // namespace windowed_test
