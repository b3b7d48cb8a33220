#include "app/windowed.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/script.h"
#include "game/play/replay.h"
#include "game/profile/data_manager.h"
#include "game/profile/frame_rate_monitor.h"
#include "game/profile/quality_manager.h"
#include "game/util/take_screenshot.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/sound.h"
#include "platform/storage.h"
#include "platform/ui.h"

#if QUEN_HAVE_SDL
#include "platform/backend/sdl/sdl_backend.h"
#endif
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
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

std::optional<game::QualityLevel> QualityByName(const std::string& name) {
    if (name == "low") return game::QualityLevel::Low;
    if (name == "normal") return game::QualityLevel::Normal;
    if (name == "high") return game::QualityLevel::High;
    return std::nullopt;
}

// --quality: applied through the profile, as the settings do, once the profile's
// owner exists (it loads the profile, which first applies the device's default).
bool ApplyQualityByHand(game::QualityLevel level) {
    if (!game::DataManager::IsAwake()) return false;
    game::DataManager::Instance()->SetQuality(level);
    return true;
}

// The level in force, by name, for the report.
std::string QualityInForce() {
    if (!game::QualityManager::IsAwake() || !game::QualityManager::Instance()->CurrentQualityData())
        return "none";
    return ToString(game::QualityManager::Instance()->CurrentQualityData()->qualityLevel);
}

// Median and 95th percentile of frame times in milliseconds.
void PrintFrameTimes(const char* what, std::vector<double> ms) {
    if (ms.empty()) {
        std::printf("%s: no frames\n", what);
        return;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("%s: p50 %.2f ms, p95 %.2f ms over %zu frames at %s\n", what, ms[ms.size() / 2],
                ms[ms.size() * 95 / 100], ms.size(), QualityInForce().c_str());
}

double ProcessorMilliseconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return (static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
            static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3);
}

// The shots a script takes once `frame` is drawn.
void TakeScriptShots(const Script& script, long frame, sdl::Platform& window, std::string& errors) {
    for (const ScriptStep& s : script.steps) {
        if (s.frame != frame || s.kind != ScriptStep::Kind::Shot) continue;
        PixelImage image;
        std::string error;
        if (window.CaptureFrame(image) && Png::Write(s.text, image, &error)) {
            std::printf("shot: %s at frame %ld\n", s.text.c_str(), frame);
            continue;
        }
        errors +=
            (errors.empty() ? "" : "; ") + ("frame " + std::to_string(frame) + ": shot " + s.text +
                                            " could not be written" + (error.empty() ? "" : ": " + error));
    }
}

// Where the window was left: its size and place when it last closed in a window of
// its own, and whether it was in full screen (stored preferences).
constexpr const char* kWindowWidth = "WindowWidth";
constexpr const char* kWindowHeight = "WindowHeight";
constexpr const char* kWindowX = "WindowX";
constexpr const char* kWindowY = "WindowY";
constexpr const char* kWindowFullscreen = "WindowFullscreen";

// The window as it was left, unless the command line says otherwise.
void RestoreWindowPlacement(const Options& o, sdl::WindowConfig& config) {
    if (!o.windowGiven) {
        const int w = PlayerPrefs::GetInt(kWindowWidth, 0), h = PlayerPrefs::GetInt(kWindowHeight, 0);
        if (w >= 64 && h >= 64 && w <= 16384 && h <= 16384) {
            config.width = w;
            config.height = h;
            if (PlayerPrefs::HasKey(kWindowX) && PlayerPrefs::HasKey(kWindowY)) {
                config.hasPosition = true;
                config.x = PlayerPrefs::GetInt(kWindowX);
                config.y = PlayerPrefs::GetInt(kWindowY);
            }
        }
    }
    config.fullscreen = o.fullscreen || PlayerPrefs::GetInt(kWindowFullscreen, 0) == 1;
}

// Keeps the window's placement for the next start; in full screen only that, so the
// window comes back out of it at the size and place it had before.
void StoreWindowPlacement(const sdl::Platform& window) {
    PlayerPrefs::SetInt(kWindowFullscreen, window.fullscreen() ? 1 : 0);
    int x = 0, y = 0;
    if (!window.fullscreen() && window.windowWidth() > 0 && window.windowPosition(x, y)) {
        PlayerPrefs::SetInt(kWindowWidth, window.windowWidth());
        PlayerPrefs::SetInt(kWindowHeight, window.windowHeight());
        PlayerPrefs::SetInt(kWindowX, x);
        PlayerPrefs::SetInt(kWindowY, y);
    }
    PlayerPrefs::Save();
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

// A windowed run: the window, the engine and what the loop keeps from frame to
// frame. On a desktop it lives on the stack of RunWindowed; in a browser, where
// the page owns the loop and main() returns, it lives on as long as the page.
class WindowRun {
public:
    WindowRun(Clock::time_point processStart, const Options& o, std::optional<Script> script,
              std::unique_ptr<sdl::Platform> window, const std::function<void()>& startScenes,
              std::function<void()> afterFrame)
        : processStart_(processStart),
          o_(o),
          script_(std::move(script)),
          window_(std::move(window)),
          afterFrame_(std::move(afterFrame)) {
        EnsureUiSystems();
        // The window is drawn every frame, also when the scene has no camera or
        // renderer yet (only an interface) that would have brought the system in.
        engine_.System<RenderingSystem>();
        UiScreen::SetSize(window_->width(), window_->height());
        if (std::unique_ptr<SoundBackend> mixer = window_->OpenMixer())
            SoundManager::Instance().SetBackend(std::move(mixer));
        if (Application::isDebugBuild()) shots_ = game::TakeScreenshot::Capturer().Install(CaptureShot);
        // A player at a window gets the browser; offscreen runs only record the address.
        if (!o_.offscreen) Device::SetUrlMode(Device::UrlMode::Launch);
        // A recorded session keeps every input event with its frame and runs on a fixed
        // clock, so --replay plays it again frame for frame.
        if (!o_.record.empty())
            recorder_.emplace(o_.fps, window_->width(), window_->height(), o_.playLevel, o_.lang);
        startScenes();
        fixedClock_ = o_.offscreen || !o_.screenshot.empty() || recorder_ || script_;
        frames_ = o_.frames >= 0 ? o_.frames : script_ ? script_->lastFrame() : (o_.offscreen ? 1 : -1);
        byHand_ = QualityByName(o_.quality);
        if (byHand_) monitor_.StandDown();
        last_ = lastEnd_ = Clock::now();
    }

    // One frame; false once the run is over.
    bool Step() {
        if (frames_ >= 0 && frame_ >= frames_) return false;
        if (!window_->PumpEvents()) return false;
        Clock::time_point now = Clock::now();
        double dt = fixedClock_ ? 1.0 / o_.fps : std::chrono::duration<double>(now - last_).count();
        last_ = now;
        // A long stall (a dragged window, a breakpoint) is not game time.
        if (dt > 0.1) dt = 0.1;
        if (script_) QueueScriptInput(*script_, frame_ + 1, scriptErrors_);
        engine_.Frame(dt);
        window_->Present();
        if (script_) TakeScriptShots(*script_, frame_ + 1, *window_, scriptErrors_);
        if (afterFrame_) afterFrame_();
        if (byHand_ && ApplyQualityByHand(*byHand_)) byHand_.reset();
        // Real time from the end of one frame to the end of the next, waits included.
        const Clock::time_point end = Clock::now();
        const double ms = std::chrono::duration<double, std::milli>(end - lastEnd_).count();
        lastEnd_ = end;
        const bool inPlay = game::FrameRateMonitor::InPlay();
        if (monitor_.AddFrame(static_cast<float>(ms / 1000.0), inPlay && frame_ > 0)) {
            settledMs_.clear();
            if (report_)
                std::printf("quality: %s at %.1f fps\n", QualityInForce().c_str(), monitor_.lastFps());
        } else if (inPlay) {
            settledMs_.push_back(ms);
        }
        if (frame_ >= 10) allMs_.push_back(ms);
        if (frame_ == 9) processorAtTen_ = ProcessorMilliseconds();
        if (frame_ == 0 && report_) {
            double first = std::chrono::duration<double, std::milli>(Clock::now() - processStart_).count();
            std::printf("first frame presented: %.1f ms\n", first);
            std::fflush(stdout);
        }
        if (report_ && SceneManager::GetActiveScene().name() != lastScene_) {
            lastScene_ = SceneManager::GetActiveScene().name();
            std::printf("first frame of scene %s presented: %.1f ms\n", lastScene_.c_str(),
                        std::chrono::duration<double, std::milli>(Clock::now() - processStart_).count());
            std::fflush(stdout);
        }
        ++frame_;
        return !engine_.quitRequested();
    }

    // The reports, the recording and the screenshot; the process's exit code.
    int Finish() {
        if (report_) {
            PrintFrameTimes("frame times", allMs_);
            PrintFrameTimes("frame times in play since the last switch", settledMs_);
            if (!allMs_.empty())
                std::printf("processor time per frame: %.2f ms\n",
                            (ProcessorMilliseconds() - processorAtTen_) / static_cast<double>(allMs_.size()));
            std::printf("resident after %ld frames: %.1f MB\n", frame_, ResidentMegabytes());
            std::printf("software raster threads held one to a core: %d\n", window_->rasterThreadsPlaced());
            std::fflush(stdout);
        }
        int exitCode = 0;
        if (!scriptErrors_.empty()) {
            std::printf("quenrith: --script %s: %s\n", o_.script.c_str(), scriptErrors_.c_str());
            exitCode = 1;
        }
        if (recorder_) {
            std::string why;
            if (recorder_->Write(o_.record, static_cast<std::uint64_t>(frame_), why)) {
                std::printf("recorded: %s (%ld frames, %zu events)\n", o_.record.c_str(), frame_,
                            recorder_->replay().events.size());
            } else {
                std::printf("quenrith: %s\n", why.c_str());
                exitCode = 1;
            }
            recorder_.reset();
        }
        if (!o_.screenshot.empty()) {
            PixelImage image;
            std::string error;
            if (!window_->CaptureFrame(image) || !Png::Write(o_.screenshot, image, &error)) {
                std::printf("quenrith: the screenshot %s could not be written%s%s\n", o_.screenshot.c_str(),
                            error.empty() ? "" : ": ", error.c_str());
                exitCode = 1;
            } else {
                std::printf("screenshot: %s (%dx%d, %s)\n", o_.screenshot.c_str(), image.width, image.height,
                            window_->rendererName().c_str());
            }
        }
        if (remember_) StoreWindowPlacement(*window_);
        if (report_ && remember_) {
            int x = 0, y = 0;
            window_->windowPosition(x, y);
            std::printf("window: %dx%d at %d,%d%s\n", window_->windowWidth(), window_->windowHeight(), x, y,
                        window_->fullscreen() ? ", full screen" : "");
        }
        engine_.Quit();
        Device::SetUrlMode(Device::UrlMode::Record);
        shots_.Remove();
        // The mixer goes only after the manager has let go of it.
        SoundManager::Instance().SetBackend(nullptr);
        window_->CloseMixers();
        return exitCode;
    }

private:
    const Clock::time_point processStart_;
    Options o_;
    std::optional<Script> script_;
    std::string scriptErrors_;
    std::unique_ptr<sdl::Platform> window_;  // outlives the engine
    Engine engine_;
    std::function<void()> afterFrame_;
    game::HookToken shots_;
    std::optional<game::ReplayRecorder> recorder_;
    // Offscreen, screenshot and recorded runs use a fixed clock so that their frames
    // are reproducible; a window runs on real time.
    bool fixedClock_ = false;
    long frames_ = -1;
    // For the benchmarks: when the first frame was presented, and the memory in use at the end.
    const bool report_ = std::getenv("QUEN_REPORT") != nullptr;
    // The quality level: fixed by hand, or chosen by the frame rate the player gets.
    std::optional<game::QualityLevel> byHand_;
    game::FrameRateMonitor monitor_;
    std::vector<double> allMs_,
        settledMs_;  // frames after the first ten; in-play frames since the last switch
    double processorAtTen_ = 0;
    Clock::time_point last_, lastEnd_;
    long frame_ = 0;
    std::string lastScene_;
    // A window of the player's own opens as it was left; offscreen runs are made to measure.
    const bool remember_ = !o_.offscreen;
};

}  // namespace

WindowedResult RunWindowed(const Options& o, const std::function<void()>& startScenes,
                           const std::function<void()>& afterFrame, int& exitCode) {
    const Clock::time_point processStart = Clock::now();
    std::optional<Script> script;
    if (!o.script.empty()) {
        std::string why;
        script = ReadScript(o.script, why);
        if (!script) {
            std::printf("quenrith: --script %s\n", why.c_str());
            exitCode = 2;
            return WindowedResult::Failed;
        }
    }
    sdl::WindowConfig config;
    config.width = o.windowWidth;
    config.height = o.windowHeight;
    config.fullscreen = o.fullscreen;
    config.vsync = o.vsync && !o.offscreen;
    config.offscreen = o.offscreen;
    // A window of the player's own opens as it was left; offscreen runs are made to measure.
    if (!o.offscreen) RestoreWindowPlacement(o, config);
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
#ifdef __EMSCRIPTEN__
    // The page owns the loop: a frame on each animation frame it gives, for as long
    // as the page lives; main() returns at once.
    auto* run = new WindowRun(processStart, o, std::move(script), std::move(window), startScenes, afterFrame);
    emscripten_set_main_loop_arg(
        [](void* arg) {
            if (!static_cast<WindowRun*>(arg)->Step()) emscripten_cancel_main_loop();
        },
        run, 0, false);
    exitCode = 0;
    return WindowedResult::Running;
#else
    WindowRun run(processStart, o, std::move(script), std::move(window), startScenes, afterFrame);
    while (run.Step()) {
    }
    exitCode = run.Finish();
    return WindowedResult::Ran;
#endif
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
