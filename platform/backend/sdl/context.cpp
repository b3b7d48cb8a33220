#include "platform/backend/sdl/context.h"

#include <SDL2/SDL.h>
#ifndef __EMSCRIPTEN__
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dirent.h>
#include <sched.h>
#endif

#include <algorithm>
#include <fstream>

#include <cstdlib>
#include <cstring>
#include <string>

namespace engine::sdl {

namespace {

#ifdef __EMSCRIPTEN__
// A page has no surfaceless display: the canvas is the only drawable.
bool OpenSurfaceless(Context&, std::string& error) {
    error = "a browser has no offscreen context";
    return false;
}
#else
bool OpenSurfaceless(Context& c, std::string& error) {
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    const char* clientExt = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!getPlatformDisplay || !clientExt || !std::strstr(clientExt, "EGL_MESA_platform_surfaceless")) {
        error = "EGL has no surfaceless platform (Mesa's EGL is needed)";
        return false;
    }
    EGLDisplay dpy = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) {
        error = "EGL surfaceless display cannot be initialised";
        return false;
    }
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(dpy);
        error = "EGL cannot bind desktop OpenGL";
        return false;
    }
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                    EGL_PBUFFER_BIT,
                                    EGL_RENDERABLE_TYPE,
                                    EGL_OPENGL_BIT,
                                    EGL_RED_SIZE,
                                    8,
                                    EGL_GREEN_SIZE,
                                    8,
                                    EGL_BLUE_SIZE,
                                    8,
                                    EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(dpy, configAttribs, &config, 1, &count) || count < 1) config = nullptr;
    const EGLint ctxAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                 3,
                                 EGL_CONTEXT_MINOR_VERSION,
                                 3,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                 EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                 EGL_NONE};
    EGLContext ctx = eglCreateContext(dpy, config, EGL_NO_CONTEXT, ctxAttribs);
    if (ctx == EGL_NO_CONTEXT) {
        eglTerminate(dpy);
        error = "EGL cannot create an OpenGL 3.3 core context";
        return false;
    }
    if (!eglMakeCurrent(dpy, EGL_NO_SURFACE, EGL_NO_SURFACE, ctx)) {
        eglDestroyContext(dpy, ctx);
        eglTerminate(dpy);
        error = "EGL cannot make the surfaceless context current";
        return false;
    }
    c.eglDisplay = dpy;
    c.eglContext = ctx;
    return true;
}
#endif

}  // namespace

int SoftwareRasterThreads(int cores) {
    // While the main thread sets up a frame's triangles the raster threads wait;
    // one thread more than cores keeps the cores busy through that (on two cores,
    // three threads cut a frame by about a third).
    return cores < 1 ? 2 : cores + 1;
}

void ChooseSoftwareRasterThreads() {
#ifndef __EMSCRIPTEN__
    if (std::getenv("LP_NUM_THREADS")) return;  // the player's own choice
    cpu_set_t set;
    CPU_ZERO(&set);
    const int cores = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
    const std::string threads = std::to_string(SoftwareRasterThreads(cores));
    // Read by Mesa's software rasteriser when the context is made; other drivers ignore it.
    setenv("LP_NUM_THREADS", threads.c_str(), 0);
#endif
}

std::vector<int> RasterThreadCores(int threads, const std::vector<int>& cores) {
    if (cores.size() < 2 || threads < 1 || static_cast<size_t>(threads) > cores.size()) return {};
    return {cores.begin(), cores.begin() + threads};
}

int SpreadSoftwareRasterThreads() {
#ifdef __EMSCRIPTEN__
    return 0;
#else
    // Left to the scheduler, a raster thread woken by its sibling is queued on
    // the sibling's core and waits there for the next tick (4 ms and more) while
    // the other core idles: on two cores one frame in six or so took half as long
    // again. Held one to a core they cannot pile up.
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    std::vector<int> cores;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cores.push_back(c);
    std::vector<std::pair<int, pid_t> > threads;  // raster index, thread id
    if (DIR* dir = opendir("/proc/self/task")) {
        while (const dirent* e = readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            std::ifstream in(std::string("/proc/self/task/") + e->d_name + "/comm");
            std::string name;
            std::getline(in, name);
            const std::string prefix = "llvmpipe-";
            if (name.compare(0, prefix.size(), prefix) != 0) continue;
            char* end = nullptr;
            const long k = std::strtol(name.c_str() + prefix.size(), &end, 10);
            if (end && *end == 0 && k >= 0) threads.emplace_back(static_cast<int>(k), std::atoi(e->d_name));
        }
        closedir(dir);
    }
    const std::vector<int> chosen = RasterThreadCores(static_cast<int>(threads.size()), cores);
    if (chosen.empty()) return 0;
    std::sort(threads.begin(), threads.end());
    int placed = 0;
    for (size_t i = 0; i < threads.size(); ++i) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(chosen[i], &one);
        if (sched_setaffinity(threads[i].second, sizeof one, &one) == 0) ++placed;
    }
    return placed;
#endif
}

bool Context::Open(int w, int h, bool fullscreenOn, bool vsync, bool offscreenOn, const std::string& title,
                   std::string& error) {
    offscreen = offscreenOn;
    ChooseSoftwareRasterThreads();
    if (offscreen) {
        if (!OpenSurfaceless(*this, error)) return false;
        ResizeOffscreen(w, h);
        rasterThreadsPlaced = SpreadSoftwareRasterThreads();
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            error = "the offscreen framebuffer is incomplete";
            Close();
            return false;
        }
        return true;
    }
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
#ifndef __EMSCRIPTEN__
    // Real displays only: SDL would otherwise settle for its offscreen or dummy
    // driver when the display cannot be reached, and "show" a window nobody sees.
    if (!SDL_getenv("SDL_VIDEODRIVER")) {
        // Probing a display system that is not there prints noise of its own.
        std::string drivers;
        if (const char* x = SDL_getenv("DISPLAY"); x && *x) drivers += "x11,";
        if (const char* w = SDL_getenv("WAYLAND_DISPLAY"); w && *w) drivers += "wayland,";
        drivers += "KMSDRM";
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        return false;
    }
    videoInitialised = true;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || !std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy") ||
        !std::strcmp(driver, "evdev")) {
        error = std::string("no display (only SDL's ") + (driver ? driver : "?") + " driver)";
        Close();
        return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
#ifdef __EMSCRIPTEN__
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);  // WebGL 2
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreenOn) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window) {
        error = std::string("the window cannot be created: ") + SDL_GetError();
        Close();
        return false;
    }
    fullscreen = fullscreenOn;
    glContext = SDL_GL_CreateContext(window);
    if (!glContext) {
        error = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        Close();
        return false;
    }
    SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(glContext));
#ifdef __EMSCRIPTEN__
    (void)vsync;  // the browser's animation frames pace the loop
#else
    // Adaptive vsync where the driver has it, plain vsync otherwise.
    if (vsync) {
        if (SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    } else {
        SDL_GL_SetSwapInterval(0);
    }
#endif
    rasterThreadsPlaced = SpreadSoftwareRasterThreads();
    RefreshSize();
    return true;
}

void Context::ResizeOffscreen(int w, int h) {
    // Pixels in the order a window's have, so offscreen frames cost what windowed ones do.
    offscreenTarget.Ensure(w, h, GL_NEAREST, GL_DEPTH24_STENCIL8);
    width = offscreenTarget.width;
    height = offscreenTarget.height;
}

bool Context::RefreshSize() {
    if (offscreen || !window) return false;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    bool changed = w != width || h != height;
    width = w;
    height = h;
    return changed;
}

void Context::Present() {
    if (offscreen) {
        // Nobody waits on a swap here: finishing is what makes the frame done.
        glFinish();
        return;
    }
    if (window) SDL_GL_SwapWindow(window);
}

void Context::SetFullscreen(bool on) {
    if (!window || on == fullscreen) return;
    if (SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) == 0) fullscreen = on;
}

void Context::Close() {
    if (eglContext || glContext) offscreenTarget.Release();
#ifndef __EMSCRIPTEN__
    if (eglContext) {
        eglMakeCurrent(eglDisplay, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(eglDisplay, eglContext);
        eglContext = nullptr;
    }
    if (eglDisplay) {
        eglTerminate(eglDisplay);
        eglDisplay = nullptr;
    }
#endif
    if (glContext) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext));
        glContext = nullptr;
    }
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    if (videoInitialised) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoInitialised = false;
    }
}

}  // namespace engine::sdl
