#include "app/session_run.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <random>

#include "game/play/invariants.h"
#include "platform/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace app {

using namespace engine;

namespace {

// Lines the game writes at error level as its ordinary report of what happened (the
// ad controller's "ADS: " lines, a purchase the player cancelled or the store refused,
// a restore of purchases): a random player meets them, so they are not failures.
bool OrdinaryErrorLine(const std::string& line) {
    for (const char* prefix : {"ADS: ", "OnPurchaseFailed: ", "RestorePurchases "})
        if (line.find(prefix) != std::string::npos) return true;
    return false;
}

void PrintHash(const char* what, double second) {
    std::printf("%s: %g s %016llx\n", what, second, static_cast<unsigned long long>(game::GameStateHash()));
}

}  // namespace

int RunReplay(const game::Replay& replay, const std::function<void()>& startScenes,
              const std::function<void()>& afterFrame) {
    Engine engine;
    // A recorded soak played on past the game's quits; so does its replay.
    Device::SetQuitHeldBack(true);
    EnsureUiSystems();
    UiScreen::SetSize(replay.windowWidth, replay.windowHeight);
    auto clock = game::ReplayClock(replay);
    startScenes();
    InputSystem& input = engine.System<InputSystem>();
    const double dt = 1.0 / replay.fps;
    size_t next = 0;
    double nextSecond = 1;
    std::uint64_t frame = 0;
    for (; frame < replay.frames; ++frame) {
        // Queued for their own frame, a frame at a time, so the queue stays short.
        while (next < replay.events.size() && replay.events[next].frame <= Time::frameCount() + 1)
            input.QueueRecorded(replay.events[next++]);
        engine.Frame(dt);
        if (afterFrame) afterFrame();
        for (; Time::time() >= nextSecond; nextSecond += 1)
            PrintHash("replay", nextSecond);
        if (engine.quitRequested()) break;
    }
    std::printf("replay: end after %llu frames and %zu events: %016llx\n",
                static_cast<unsigned long long>(frame), next,
                static_cast<unsigned long long>(game::GameStateHash()));
    engine.Quit();
    return 0;
}

int RunSoak(const Options& o, const std::function<void()>& startScenes,
            const std::function<void()>& afterFrame) {
    Engine engine;
    // A random player quits now and then (Escape at the privacy gate, the main menu's quit
    // question); the soak plays on through every screen instead.
    Device::SetQuitHeldBack(true);
    EnsureUiSystems();
    UiScreen::SetSize(o.windowWidth, o.windowHeight);
    // The recorder keeps the session's clock running with the frames; without it the
    // soak runs on the same kind of clock, so its run and its replay agree.
    std::optional<game::ReplayRecorder> recorder;
    std::unique_ptr<FakeClock> clock;
    if (!o.record.empty()) {
        recorder.emplace(o.fps, o.windowWidth, o.windowHeight, o.playLevel, o.lang);
    } else {
        clock = std::make_unique<FakeClock>(WallClock::UtcNow(), FakeClock::Mode::EngineTime);
        clock->SetUtcOffsetSeconds(WallClock::LocalUtcOffsetTicks() / DateTime::TicksPerSecond);
    }
    std::string firstError;
    int sink = Logger::AddSink([&firstError](LogLevel level, const std::string& line) {
        if (level == LogLevel::Error && firstError.empty() && !OrdinaryErrorLine(line)) firstError = line;
    });
    startScenes();

    std::mt19937_64 rng(static_cast<std::uint64_t>(o.seed));
    auto uniform = [&rng](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    const KeyCode keys[] = {KeyCode::Space,   KeyCode::Pause,    KeyCode::Backspace, KeyCode::Return,
                            KeyCode::Escape,  KeyCode::Tab,      KeyCode::LeftArrow, KeyCode::RightArrow,
                            KeyCode::UpArrow, KeyCode::DownArrow};
    const float w = static_cast<float>(o.windowWidth), h = static_cast<float>(o.windowHeight);
    const double dt = 1.0 / o.fps;
    std::string broken;
    long frame = 0;
    for (; frame < o.soak && broken.empty(); ++frame) {
        // About one thing a sixth of a second: mostly taps, some drags and keys.
        if (rng() % 10 == 0) {
            const double pick = uniform(0, 1);
            const Vector2 at{static_cast<float>(uniform(0, w)), static_cast<float>(uniform(0, h))};
            if (pick < 0.65) {
                Input::InjectTap(at.x, at.y);
            } else if (pick < 0.8) {
                const Vector2 to{static_cast<float>(uniform(0, w)), static_cast<float>(uniform(0, h))};
                Input::InjectDrag(at, to, 2 + static_cast<int>(rng() % 10));
            } else {
                Input::InjectKey(keys[rng() % std::size(keys)]);
            }
        }
        engine.Frame(dt);
        if (afterFrame) afterFrame();
        broken = game::CheckGameInvariants();
        if (broken.empty() && !firstError.empty()) broken = "an error was logged: " + firstError;
        if (engine.quitRequested()) break;
    }
    Logger::RemoveSink(sink);
    std::printf("soak: the game's state after frame %ld: %016llx\n", frame,
                static_cast<unsigned long long>(game::GameStateHash()));
    int code = 0;
    if (!broken.empty()) {
        std::printf("soak: frame %ld: %s\n", frame, broken.c_str());
        code = 1;
    } else {
        std::printf("soak: %ld frames with seed %ld, every check held\n", frame, o.seed);
        if (Device::quitRequests() > 0)
            std::printf("soak: the game asked to quit %d time(s), held back\n", Device::quitRequests());
    }
    if (recorder) {
        std::string error;
        if (!recorder->Write(o.record, static_cast<std::uint64_t>(frame), error)) {
            std::printf("soak: %s\n", error.c_str());
            code = code ? code : 2;
        } else {
            std::printf("soak: the session is in %s (--replay plays it)\n", o.record.c_str());
        }
    }
    engine.Quit();
    return code;
}

}  // namespace app
