// Rendering figures, offscreen through EGL on whatever GL the machine has (Mesa's
// llvmpipe on these machines): frame times of the busiest level at 1280x720 with
// vsync off on two cores, at each quality level and at the one the frame-rate
// monitor picks; the game binary's start to its first presented frame, and its
// resident memory after 600 frames of that level.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "game/core/game_manager.h"
#include "game/level/controller_levels.h"
#include "game/level/quenrith.h"
#include "platform/content.h"
#include "platform/rendering.h"
#include "platform/scene.h"
#include "platform/ui.h"

#if QUEN_HAVE_SDL

namespace {

using namespace engine;

constexpr int kFrames = 600;

struct Busiest {
    std::string content;
    int idLevel = -1;
    int renderers = 0;
};

// Renderers of a level as built, templates inside it included.
int CountRenderers(const Prefab& level) {
    GameObject* go = Content::Instantiate(level);
    if (!go) return 0;
    std::vector<Renderer*> renderers;
    go->GetComponentsInChildren(renderers, true);
    int n = 0;
    for (Renderer* r : renderers) {
        auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(r);
        n += skinned ? static_cast<int>(skinned->parts.size()) : 1;
    }
    DestroyImmediate(go);
    return n;
}

// The catalogue level with the most renderers: the shipped content's, or the
// windowed tests' street while the shipped catalogue has none.
Busiest FindBusiest() {
    const std::string shipped = QUEN_SOURCE_CONTENT_DIR;
    for (const std::string& dir : {shipped, shipped + "/../tests/data/windowed"}) {
        Application::SetContentPath(dir);
        Engine engine;
        std::vector<ContentProblem> problems;
        if (!Content::LoadScene("scenes/game.json", SceneManager::GetActiveScene(), &problems)) continue;
        game::Quenrith* root = FindObjectOfType<game::Quenrith>();
        if (!root || !root->levelConfig) continue;
        Busiest best;
        for (const game::LevelInfo& info : root->levelConfig->LevelsInformation) {
            int n = info.LevelPrefab ? CountRenderers(*info.LevelPrefab) : 0;
            if (n > best.renderers) best = {dir, info.idLevel, n};
        }
        if (best.idLevel >= 0) return best;
    }
    return {};
}

const Busiest& TheBusiest() {
    static const Busiest b = FindBusiest();
    return b;
}

// Frame times of the game binary itself playing the busiest level offscreen at
// 1280x720, vsync off, pinned to two cores with two llvmpipe threads: at a
// quality level fixed by hand, or (empty) as the frame-rate monitor chooses from
// a cold start (a fresh data folder).
struct FrameTimes {
    bool ok = false;
    double p50 = 0, p95 = 0;
    double playP50 = -1, playP95 = -1;  // the frames in play alone (since the last switch, if any)
    int level = -1;                     // the quality level in force at the end
    double cpuMs = -1;                  // processor time of all the game's threads per frame
};

int LevelIndex(const std::string& name) {
    if (name == "Low") return 0;
    if (name == "Normal") return 1;
    if (name == "High") return 2;
    return -1;
}

std::string DataDir();

// `gameThreads`: the game's own choice of raster threads instead of two.
FrameTimes RunLevel(const std::string& quality, bool gameThreads) {
    FrameTimes r;
    const Busiest& level = TheBusiest();
    if (level.idLevel < 0) return r;
    const std::string data =
        DataDir() + "/frames_" + (quality.empty() ? "monitor" : quality) + (gameThreads ? "_threads" : "");
    std::string cmd =
        "rm -rf " + data + " && taskset -c 0,1 env -u DISPLAY -u WAYLAND_DISPLAY " +
        std::string(gameThreads ? "-u LP_NUM_THREADS " : "LP_NUM_THREADS=2 ") + "QUEN_REPORT=1 " +
        QUEN_GAME_BINARY + " --offscreen --no-vsync --window 1280x720 --frames " + std::to_string(kFrames) +
        " --content " + level.content + " --play-level " + std::to_string(level.idLevel) + " --data-dir " +
        data + (quality.empty() ? std::string() : " --quality " + quality) + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    // "frame times: ..." over every frame after the first ten (the level's screens
    // included); the frames in play since the monitor's last switch are the
    // monitor's figure, and for a fixed level the frames of the level in play.
    const std::string all = "frame times:", play = "frame times in play since the last switch:";
    std::array<char, 512> buf;
    while (std::fgets(buf.data(), buf.size(), p)) {
        std::string line = buf.data();
        std::sscanf(line.c_str(), "processor time per frame: %lf ms", &r.cpuMs);
        const bool isPlay = line.rfind(play, 0) == 0;
        if (!isPlay && line.rfind(all, 0) != 0) continue;
        char at[32] = {0};
        unsigned long n = 0;
        double p50 = 0, p95 = 0;
        if (std::sscanf(line.c_str() + (isPlay ? play : all).size(),
                        " p50 %lf ms, p95 %lf ms over %lu frames at %31s", &p50, &p95, &n, at) != 4 ||
            n == 0)
            continue;
        if (isPlay) {
            r.playP50 = p50;
            r.playP95 = p95;
        }
        if (isPlay == quality.empty()) {
            r.ok = true;
            r.p50 = p50;
            r.p95 = p95;
            r.level = LevelIndex(at);
        }
    }
    pclose(p);
    return r;
}

const FrameTimes& Frames(const std::string& quality, bool gameThreads) {
    static std::map<std::pair<std::string, bool>, FrameTimes> runs;
    auto it = runs.find({quality, gameThreads});
    if (it == runs.end())
        it = runs.emplace(std::pair{quality, gameThreads}, RunLevel(quality, gameThreads)).first;
    return it->second;
}

std::string DataDir() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/quen_render_bench";
}

enum class Measure { P50, P95, PlayP50, PlayP95, Level, Processor };

struct FrameFigure {
    const char* name;
    const char* quality;  // empty: as the monitor picks from a cold start
    bool gameThreads;
    Measure measure;
};

// The figures of the frame-time runs. Plain frame times come first: at the level
// the monitor settles on (what a player gets), with the game's own choice of raster
// threads (one more than cores), and at each level fixed by hand, over every frame
// and over the frames in play alone (the ones the monitor judges, with no popup
// over the level: the same footing as its figure). The processor
// time a frame takes over all threads is what frame times come to on cores shared
// with nothing else.
const FrameFigure kFrameFigures[] = {
    {"render.frame_ms_p50", "", false, Measure::P50},
    {"render.frame_ms_p95", "", false, Measure::P95},
    {"render.monitor_level", "", false, Measure::Level},
    {"render.frame_ms_p50.game_threads", "", true, Measure::P50},
    {"render.frame_ms_p95.game_threads", "", true, Measure::P95},
    {"render.frame_ms_p50.low", "low", false, Measure::P50},
    {"render.frame_ms_p95.low", "low", false, Measure::P95},
    {"render.frame_ms_p50.normal", "normal", false, Measure::P50},
    {"render.frame_ms_p95.normal", "normal", false, Measure::P95},
    {"render.frame_ms_p50.high", "high", false, Measure::P50},
    {"render.frame_ms_p95.high", "high", false, Measure::P95},
    {"render.frame_ms_p50.low.in_play", "low", false, Measure::PlayP50},
    {"render.frame_ms_p95.low.in_play", "low", false, Measure::PlayP95},
    {"render.frame_ms_p50.normal.in_play", "normal", false, Measure::PlayP50},
    {"render.frame_ms_p95.normal.in_play", "normal", false, Measure::PlayP95},
    {"render.frame_ms_p50.high.in_play", "high", false, Measure::PlayP50},
    {"render.frame_ms_p95.high.in_play", "high", false, Measure::PlayP95},
    {"render.cpu_ms_per_frame.low", "low", false, Measure::Processor},
    {"render.cpu_ms_per_frame.normal", "normal", false, Measure::Processor},
    {"render.cpu_ms_per_frame.high", "high", false, Measure::Processor},
};

[[maybe_unused]] const bool kFrameFiguresRegistered = [] {
    for (const FrameFigure& figure : kFrameFigures)
        benchmark::RegisterBenchmark(figure.name, [figure](benchmark::State& state) {
            for (auto _ : state)
                benchmark::DoNotOptimize(Frames(figure.quality, figure.gameThreads));
            const FrameTimes& f = Frames(figure.quality, figure.gameThreads);
            switch (figure.measure) {
                case Measure::P50:
                    bench::ReportFigure(state, f.ok ? f.p50 : -1, "ms");
                    break;
                case Measure::P95:
                    bench::ReportFigure(state, f.ok ? f.p95 : -1, "ms");
                    break;
                case Measure::PlayP50:
                    bench::ReportFigure(state, f.ok ? f.playP50 : -1, "ms");
                    break;
                case Measure::PlayP95:
                    bench::ReportFigure(state, f.ok ? f.playP95 : -1, "ms");
                    break;
                case Measure::Level:
                    bench::ReportFigure(state, f.level, "level (0 Low, 1 Normal, 2 High)");
                    break;
                case Measure::Processor:
                    bench::ReportFigure(state, f.cpuMs, "ms");
                    break;
            }
        });
    return true;
}();

QUEN_FIGURE("startup.first_frame_ms", [](benchmark::State& state) {
    std::vector<double> runs;
    for (auto _ : state) {
        // The menu scene with the shipped content, the way a player starts the game.
        runs.clear();
        for (int i = 0; i < 5; ++i) {
            double ms = bench::TimeToLine("--offscreen --frames 1 --no-vsync --data-dir " + DataDir(),
                                          "first frame presented");
            if (ms >= 0) runs.push_back(ms);
        }
    }
    std::sort(runs.begin(), runs.end());
    bench::ReportFigure(state, runs.empty() ? -1 : runs[runs.size() / 2], "ms");
});

QUEN_FIGURE("memory.rss_mb", [](benchmark::State& state) {
    double mb = -1;
    for (auto _ : state) {
        const Busiest& level = TheBusiest();
        if (level.idLevel < 0) continue;
        std::string line;
        std::string args = "--offscreen --no-vsync --window 1280x720 --frames " + std::to_string(kFrames) +
                           " --content " + level.content + " --play-level " + std::to_string(level.idLevel) +
                           " --data-dir " + DataDir();
        if (bench::TimeToLine(args, "resident after", &line) >= 0) {
            size_t colon = line.find(':');
            mb = colon == std::string::npos ? -1 : std::atof(line.c_str() + colon + 1);
        }
    }
    bench::ReportFigure(state, mb, "MB");
});

}  // namespace

#endif
