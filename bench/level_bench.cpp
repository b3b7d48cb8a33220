// Figures of the shipped levels: how many simulated seconds the heaviest
// level plays per wall second headless on one core (its reference solution
// included, so it runs its full length), and how long instantiating a level
// template takes.
#include <chrono>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "bench/figures.h"
#include "game/level/controller_game_mode.h"
#include "game/level/controller_levels.h"
#include "game/level/level_screens_seam.h"
#include "game/level/quenrith.h"
#include "game/play/headless_play.h"
#include "game/profile/data_manager.h"
#include "platform/content.h"
#include "platform/physics.h"

namespace {

using namespace engine;
using namespace game;
using Clock = std::chrono::steady_clock;

void UseShippedContent() {
    static bool done = false;
    if (done) return;
    Application::SetContentPath(QUEN_SOURCE_CONTENT_DIR);
    Content::ClearCache();
    done = true;
}

std::vector<LevelInfo> Catalogue() {
    auto config = Content::LoadAsset<LevelConfig>("configs/levels.json");
    return config ? config->LevelsInformation : std::vector<LevelInfo>{};
}

// Plays one level forward at 60 fps to its end; returns simulated seconds and the wall
// seconds of the frame loop (the scene load is left out).
void PlayOnce(int idLevel, const LevelSolution* solution, double& simulated, double& wall) {
    Engine engine;
    engine.System<PhysicsWorld>();
    QuietLevelScreens quiet;
    const double dt = 1.0 / 60.0;
    Quenrith* root = OpenLevelScene(engine, "scenes/game.json", idLevel, dt);
    Level* level = root && root->ControllerLevels() ? root->ControllerLevels()->CurrentLevel() : nullptr;
    simulated = wall = 0;
    if (!level) return;
    ControllerTime* time = root->ControllerTime();
    ControllerLevels* levels = root->ControllerLevels();
    size_t next = 0;
    auto t0 = Clock::now();
    levels->StartLevel();
    for (long frame = 0; frame < 100000 && !level->LastEnd().ended; ++frame) {
        if (solution && next < solution->steps.size() && time->CurrentTime() >= solution->steps[next].time) {
            root->ControllerGameMode()->SetGameMode(GameModeEnum::TacticalMode);
            int spent = 0;
            game::DataManager::Instance()->EndlessEnergy();
            for (const SolutionSwitch& sw : solution->steps[next].switches)
                MakeSolutionSwitch(*level, sw, spent);
            ++next;
            levels->StartLevel();
        }
        engine.Frame(dt);
    }
    wall = std::chrono::duration<double>(Clock::now() - t0).count();
    simulated = time->CurrentTime();
}

int CountObjects(const GameObject& go) {
    int n = 1;
    for (size_t i = 0; i < go.childCount(); ++i)
        n += CountObjects(*go.child(i));
    return n;
}

}  // namespace

// The heaviest level is the one that plays slowest; every level runs its full length
// with its reference solution.
QUEN_FIGURE("sim.level_speedup", [](benchmark::State& state) {
    UseShippedContent();
    std::vector<LevelInfo> levels = Catalogue();
    double slowest = std::numeric_limits<double>::infinity();
    int slowestId = -1;
    for (auto _ : state) {
        for (const LevelInfo& info : levels) {
            auto solution = Content::LoadAsset<LevelSolution>(SolutionNameFor(info.idLevel));
            double simulated = 0, wall = 0, bestWall = std::numeric_limits<double>::infinity();
            for (int run = 0; run < 3; ++run) {
                PlayOnce(info.idLevel, solution.get(), simulated, wall);
                bestWall = std::min(bestWall, wall);
            }
            double speedup = bestWall > 0 ? simulated / bestWall : 0;
            if (speedup < slowest) {
                slowest = speedup;
                slowestId = info.idLevel;
            }
        }
    }
    state.counters["level"] = slowestId;
    bench::ReportFigure(state, slowest, "x");
});

// Instantiating the largest level template (the template is parsed once and cached, as in the game).
QUEN_FIGURE("content.level_load_ms", [](benchmark::State& state) {
    UseShippedContent();
    Engine engine;
    engine.System<PhysicsWorld>();
    std::shared_ptr<const Prefab> largest;
    int objects = 0;
    for (const LevelInfo& info : Catalogue()) {
        if (!info.LevelPrefab) continue;
        GameObject* go = Content::Instantiate(*info.LevelPrefab);
        int n = go ? CountObjects(*go) : 0;
        if (n > objects) {
            objects = n;
            largest = info.LevelPrefab;
        }
        if (go) Destroy(go);
        engine.Frame(0.0);
    }
    double total = 0;
    long count = 0;
    for (auto _ : state) {
        if (!largest) break;
        auto t0 = Clock::now();
        GameObject* go = Content::Instantiate(*largest);
        total += std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        ++count;
        state.PauseTiming();
        if (go) Destroy(go);
        engine.Frame(0.0);
        state.ResumeTiming();
    }
    state.counters["objects"] = objects;
    bench::ReportFigure(state, count ? total / static_cast<double>(count) : 0, "ms");
});
