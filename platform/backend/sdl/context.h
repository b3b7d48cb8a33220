// The GL context and its drawable (internal): an SDL window with a GLX context,
// or an EGL surfaceless context with an offscreen framebuffer. Promises nothing
// beyond this backend.
#pragma once

#include <string>
#include <vector>

#include "platform/backend/sdl/gl.h"
#include "platform/backend/sdl/render_target.h"

struct SDL_Window;

namespace engine::sdl {

// The raster threads Mesa's software rasteriser is given on `cores` cores.
int SoftwareRasterThreads(int cores);
// Sets LP_NUM_THREADS to that for the cores this process may run on, unless the
// player has set it.
void ChooseSoftwareRasterThreads();
// The core each of `threads` raster threads is held to, from the cores this
// process may run on: thread k on the k-th, or none (empty) when there are fewer
// than two cores or more threads than cores.
std::vector<int> RasterThreadCores(int threads, const std::vector<int>& cores);
// Holds the software rasteriser's threads (Mesa names them llvmpipe-0, -1, ...)
// one to a core, as RasterThreadCores says; returns how many it placed.
int SpreadSoftwareRasterThreads();

struct Context {
    SDL_Window* window = nullptr;
    void* glContext = nullptr;  // SDL_GLContext
    void* eglDisplay = nullptr;
    void* eglContext = nullptr;
    bool offscreen = false;
    bool fullscreen = false;
    bool videoInitialised = false;
    int width = 0, height = 0;    // drawable pixels
    int rasterThreadsPlaced = 0;  // software raster threads held one to a core
    // Offscreen: the framebuffer that stands in for the window.
    RenderTarget offscreenTarget;
    // Touch: the SDL finger holding each pointer id (0 = free); ids count from 0.
    static constexpr int kMaxFingers = 10;
    long long fingers[kMaxFingers] = {0};
    bool fingerUsed[kMaxFingers] = {false};

    // Opens the window or the surfaceless context; false with the reason.
    bool Open(int w, int h, bool fullscreenOn, bool vsync, bool offscreenOn, const std::string& title,
              std::string& error);
    void Close();
    ~Context() { Close(); }
    // The framebuffer that frames go to (0 for the window).
    GLuint frameTarget() const { return offscreenTarget.fbo; }
    // Offscreen: reallocates the stand-in framebuffer.
    void ResizeOffscreen(int w, int h);
    // Re-reads the drawable size of the window; true when it changed.
    bool RefreshSize();
    void Present();
    void SetFullscreen(bool on);
};

}  // namespace engine::sdl
