// Rendering figures, offscreen through EGL on whatever GL the machine has (Mesa's
// llvmpipe on these machines): frame times of the busiest level at 1280x720 with
// vsync off, the game binary's start to its first presented frame, and its
// resident memory after 600 frames of that level.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "platform/backend/sdl/sdl_backend.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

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

struct FrameTimes {
    bool ok = false;
    double p50 = 0, p95 = 0;
};

const FrameTimes& RunFrames() {
    static const FrameTimes result = [] {
        FrameTimes r;
        const Busiest& level = TheBusiest();
        if (level.idLevel < 0) return r;
        sdl::WindowConfig config;
        config.width = 1280;
        config.height = 720;
        config.offscreen = true;
        config.vsync = false;
        std::string error;
        auto window = sdl::Platform::Open(config, error);
        if (!window) {
            std::fprintf(stderr, "render bench: %s\n", error.c_str());
            return r;
        }
        Application::SetContentPath(level.content);
        Engine engine;
        EnsureUiSystems();
        UiScreen::SetSize(1280, 720);
        SceneManager::Register("game", Content::SceneFromFile("scenes/game.json"));
        game::GameManager::Instance()->SetLevel(level.idLevel, false);
        game::GameManager::Instance()->SetStateGame(game::StateGameEnum::Menu);
        SceneManager::LoadScene("game");
        bool started = false;
        std::vector<double> ms;
        for (int i = 0; i < kFrames + 10; ++i) {
            auto t0 = Clock::now();
            window->PumpEvents();
            engine.Frame(1.0 / 60.0);
            window->Present();
            double dt = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            if (i >= 10) ms.push_back(dt);  // the first frames load the level and fill the atlases
            game::Quenrith* root = FindObjectOfType<game::Quenrith>();
            if (!started && root && root->ControllerLevels() && root->ControllerLevels()->CurrentLevel()) {
                started = true;
                root->ControllerLevels()->StartLevel();
            }
        }
        std::sort(ms.begin(), ms.end());
        r.p50 = ms[ms.size() / 2];
        r.p95 = ms[ms.size() * 95 / 100];
        r.ok = true;
        return r;
    }();
    return result;
}

// Runs the game binary and returns the milliseconds until a line starting with
// `marker` appeared (and that line), or -1.
double TimeToLine(const std::string& args, const std::string& marker, std::string& line) {
    std::string cmd = std::string("env -u DISPLAY -u WAYLAND_DISPLAY QUEN_REPORT=1 ") + QUEN_GAME_BINARY +
                      " " + args + " 2>/dev/null";
    auto t0 = Clock::now();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    double at = -1;
    std::array<char, 512> buf;
    while (std::fgets(buf.data(), buf.size(), p)) {
        std::string l = buf.data();
        if (at < 0 && l.rfind(marker, 0) == 0) {
            at = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            line = l;
        }
    }
    pclose(p);
    return at;
}

std::string DataDir() {
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/quen_render_bench";
}

QUEN_FIGURE("render.frame_ms_p50", [](benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(RunFrames());
    bench::ReportFigure(state, RunFrames().p50, "ms");
});

QUEN_FIGURE("render.frame_ms_p95", [](benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(RunFrames());
    bench::ReportFigure(state, RunFrames().p95, "ms");
});

QUEN_FIGURE("startup.first_frame_ms", [](benchmark::State& state) {
    std::vector<double> runs;
    for (auto _ : state) {
        // The menu scene with the shipped content, the way a player starts the game.
        runs.clear();
        for (int i = 0; i < 5; ++i) {
            std::string line;
            double ms = TimeToLine("--offscreen --frames 1 --no-vsync --data-dir " + DataDir(),
                                   "first frame presented", line);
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
        if (TimeToLine(args, "resident after", line) >= 0) {
            size_t colon = line.find(':');
            mb = colon == std::string::npos ? -1 : std::atof(line.c_str() + colon + 1);
        }
    }
    bench::ReportFigure(state, mb, "MB");
});

}  // namespace

#endif
