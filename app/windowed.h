// The windowed loop: the game in an SDL window with the OpenGL renderer, real
// time, input, audio and screenshots; or, with --offscreen, the same frames
// drawn through EGL with no display at all.
#pragma once

#include <functional>

#include "app/options.h"

namespace app {

// Running: in a browser, the page goes on running the frames after the call returns.
enum class WindowedResult { Ran, Running, NoWindow, Failed };

// Opens the window (or the offscreen target), installs the backend, calls
// `startScenes` to register and load the first scene, and runs frames (calling
// `afterFrame` after each) until
// the window closes, the game quits or --frames runs out; writes --screenshot
// at the end. `exitCode` is the process's code when it Ran or Failed. NoWindow:
// no window could be made (nothing was run, the reason is printed in one line).
WindowedResult RunWindowed(const Options& options, const std::function<void()>& startScenes,
                           const std::function<void()>& afterFrame, int& exitCode);

// Whether this build has the windowed backend.
bool HasWindowedBackend();

}  // namespace app
