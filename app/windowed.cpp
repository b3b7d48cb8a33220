#include "app/windowed.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/util/take_screenshot.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/sound.h"
#include "platform/ui.h"

#if QUEN_HAVE_SDL
#include "platform/backend/sdl/sdl_backend.h"
#endif

namespace app {

#if QUEN_HAVE_SDL

bool HasWindowedBackend() {
    return true;
}

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

// The development screenshot key writes what the shooter's camera (or the main
// camera) sees.
bool CaptureShot(game::TakeScreenshot& shooter, int width, int height, const std::string& path) {
    Camera* camera = shooter.gameObject().GetComponent<Camera>();
    if (!camera) camera = Camera::main();
    if (!camera) return false;
    PixelImage image = camera->RenderToImage(width, height);
    std::string error;
    if (!Png::Write(path, image, &error)) {
        Debug::LogError("Screenshot: " + error);
        return false;
    }
    return true;
}

double ResidentMegabytes() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof(line), f))
        if (std::sscanf(line, "VmRSS: %lf kB", &kb) == 1) break;
    std::fclose(f);
    return kb / 1024.0;
}

}  // namespace

WindowedResult RunWindowed(const Options& o, const std::function<void()>& startScenes,
                           const std::function<void()>& afterFrame, int& exitCode) {
    const Clock::time_point processStart = Clock::now();
    sdl::WindowConfig config;
    config.width = o.windowWidth;
    config.height = o.windowHeight;
    config.fullscreen = o.fullscreen;
    config.vsync = o.vsync && !o.offscreen;
    config.offscreen = o.offscreen;
    std::string error;
    std::unique_ptr<sdl::Platform> window = sdl::Platform::Open(config, error);
    if (!window) {
        if (o.offscreen) {
            std::printf("quenrith: offscreen rendering is not available: %s\n", error.c_str());
            exitCode = 1;
            return WindowedResult::Failed;
        }
        std::printf("quenrith: no window (%s), running the headless demo\n", error.c_str());
        return WindowedResult::NoWindow;
    }

    Engine engine;
    EnsureUiSystems();
    UiScreen::SetSize(window->width(), window->height());
    if (std::unique_ptr<SoundBackend> mixer = window->OpenMixer())
        SoundManager::Instance().SetBackend(std::move(mixer));
    if (Application::isDebugBuild()) game::TakeScreenshot::SetCaptureHook(CaptureShot);
    // A player at a window gets the browser; offscreen runs only record the address.
    if (!o.offscreen) Device::SetUrlMode(Device::UrlMode::Launch);
    startScenes();

    // Offscreen and screenshot runs use a fixed clock so that their frames are
    // reproducible; a window runs on real time.
    const bool fixedClock = o.offscreen || !o.screenshot.empty();
    const long frames = o.frames >= 0 ? o.frames : (o.offscreen ? 1 : -1);
    // For the benchmarks: when the first frame was presented, and the memory in use at the end.
    const bool report = std::getenv("QUEN_REPORT") != nullptr;
    Clock::time_point last = Clock::now();
    long frame = 0;
    while (frames < 0 || frame < frames) {
        if (!window->PumpEvents()) break;
        Clock::time_point now = Clock::now();
        double dt = fixedClock ? 1.0 / o.fps : std::chrono::duration<double>(now - last).count();
        last = now;
        // A long stall (a dragged window, a breakpoint) is not game time.
        if (dt > 0.1) dt = 0.1;
        engine.Frame(dt);
        window->Present();
        if (afterFrame) afterFrame();
        if (frame == 0 && report) {
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - processStart).count();
            std::printf("first frame presented: %.1f ms\n", ms);
            std::fflush(stdout);
        }
        ++frame;
        if (engine.quitRequested()) break;
    }

    if (report) {
        std::printf("resident after %ld frames: %.1f MB\n", frame, ResidentMegabytes());
        std::fflush(stdout);
    }
    exitCode = 0;
    if (!o.screenshot.empty()) {
        PixelImage image;
        if (!window->CaptureFrame(image) || !Png::Write(o.screenshot, image, &error)) {
            std::printf("quenrith: the screenshot %s could not be written%s%s\n", o.screenshot.c_str(),
                        error.empty() ? "" : ": ", error.c_str());
            exitCode = 1;
        } else {
            std::printf("screenshot: %s (%dx%d, %s)\n", o.screenshot.c_str(), image.width, image.height,
                        window->rendererName().c_str());
        }
    }
    engine.Quit();
    Device::SetUrlMode(Device::UrlMode::Record);
    game::TakeScreenshot::SetCaptureHook(nullptr);
    // The mixer goes only after the manager has let go of it.
    SoundManager::Instance().SetBackend(nullptr);
    window->CloseMixers();
    return WindowedResult::Ran;
}

#else

bool HasWindowedBackend() {
    return false;
}

WindowedResult RunWindowed(const Options&, const std::function<void()>&, const std::function<void()>&, int&) {
    std::printf("quenrith: this build has no windowed backend, running the headless demo\n");
    return WindowedResult::NoWindow;
}

#endif

}  // namespace app
