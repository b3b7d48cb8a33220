// Benchmark figures. Each figure is one registered case whose name is the
// figure's name; bench/run prints every figure as "name: value unit".
//
//   QUEN_FIGURE("loop.empty_frame_us", [](benchmark::State& state) {
//       for (auto _ : state) { ... }
//       bench::ReportFigure(state, value, "us");
//   });
#pragma once

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/physics.h"
#include "platform/scene.h"
#include "platform/storage.h"
#include "platform/ui.h"

namespace bench {

inline void ReportFigure(benchmark::State& state, double value, const std::string& unit) {
    state.counters["figure"] = value;
    state.SetLabel("unit:" + unit);
}

// The systems a headless game start has before its first scene: physics, the
// interface's systems and a 1920x1080 screen.
inline void AddGameSystems(engine::Engine& engine) {
    engine.System<engine::PhysicsWorld>();
    engine::EnsureUiSystems();
    engine::UiScreen::SetSize(1920, 1080);
}

// A temporary folder on the ordinary disk made the player's data folder while it lives.
class BenchFolder {
public:
    BenchFolder() : previous_(engine::Application::persistentDataPath()) {
        const char* base = std::getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/quen-bench-XXXXXX";
        if (::mkdtemp(templ.data())) path_ = templ;
        engine::Application::SetPersistentDataPath(path_);
        engine::PlayerPrefs::Reload();
    }
    ~BenchFolder() {
        engine::PlayerPrefs::Reload();
        engine::Application::SetPersistentDataPath(previous_);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string previous_;
};

// Microseconds of wall time per run of `run`, over the benchmark's iterations.
template <class F>
double MicrosecondsPerRun(benchmark::State& state, F&& run) {
    using Clock = std::chrono::steady_clock;
    long runs = 0;
    auto t0 = Clock::now();
    for (auto _ : state) {
        run();
        ++runs;
    }
    double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    return runs ? us / static_cast<double>(runs) : 0.0;
}

#if defined(QUEN_GAME_BINARY)
// Runs the game binary with `args`, without a display and with its report lines, and
// returns the milliseconds until it printed a line starting with `marker` (that line
// in `line`, when given), or -1.
inline double TimeToLine(const std::string& args, const std::string& marker, std::string* line = nullptr) {
    const std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY QUEN_REPORT=1 ") +
                            QUEN_GAME_BINARY + " " + args + " 2>/dev/null";
    const auto t0 = std::chrono::steady_clock::now();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    double at = -1;
    std::array<char, 512> buf;
    while (std::fgets(buf.data(), buf.size(), p)) {
        if (at >= 0 || std::string(buf.data()).rfind(marker, 0) != 0) continue;
        at = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (line) *line = buf.data();
    }
    pclose(p);
    return at;
}
#endif

}  // namespace bench

#define QUEN_FIGURE_CONCAT_(a, b) a##b
#define QUEN_FIGURE_CONCAT(a, b) QUEN_FIGURE_CONCAT_(a, b)
#define QUEN_FIGURE(name, ...)                                                                            \
    [[maybe_unused]] static ::benchmark::internal::Benchmark* QUEN_FIGURE_CONCAT(quenFigure_, __LINE__) = \
        ::benchmark::RegisterBenchmark(name, __VA_ARGS__)
