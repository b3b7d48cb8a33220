// Figures of the solver on the shipped levels:
//   solver.plans_per_s  plans played per second of processor time by one worker, on
//                       the level where they are slowest (every level searched
//                       with up to two switches, in this process);
//   solver.level_s      wall time of the exhaustive search with up to three
//                       switches, on every core, of the hardest shipped level (the
//                       one of the Hard levels that takes longest).
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "bench/figures.h"
#include "game/level/controller_levels.h"
#include "game/play/level_solver.h"
#include "platform/content.h"

namespace {

using namespace engine;
using namespace game;

std::vector<LevelInfo> Catalogue() {
    Application::SetContentPath(QUEN_SOURCE_CONTENT_DIR);
    Content::ClearCache();
    auto config = Content::LoadAsset<LevelConfig>("configs/levels.json");
    return config ? config->LevelsInformation : std::vector<LevelInfo>{};
}

}  // namespace

QUEN_FIGURE("solver.plans_per_s",
            [](benchmark::State& state) {
                double slowest = std::numeric_limits<double>::infinity();
                int level = -1;
                for (auto _ : state) {
                    for (const LevelInfo& info : Catalogue()) {
                        SolveRequest r;
                        r.idLevel = info.idLevel;
                        r.maxSwitches = 2;
                        r.jobs = 1;
                        SolveResult res = SolveLevel(r);
                        // Plans of levels too small to time are left out; processor time, so that other work
                        // on the machine does not count.
                        if (res.plans < 200 || res.searchCpuSeconds <= 0) continue;
                        double rate = static_cast<double>(res.plans) / res.searchCpuSeconds;
                        if (rate < slowest) {
                            slowest = rate;
                            level = info.idLevel;
                        }
                    }
                }
                state.counters["level"] = level;
                bench::ReportFigure(state, std::isfinite(slowest) ? slowest : 0, "plans/s");
            })
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

QUEN_FIGURE("solver.level_s",
            [](benchmark::State& state) {
                double longest = 0;
                int level = -1;
                for (auto _ : state) {
                    for (const LevelInfo& info : Catalogue()) {
                        if (info.complexityLevel != TypeComplexityLevel::Hard) continue;
                        SolveRequest r;
                        r.idLevel = info.idLevel;
                        r.maxSwitches = 3;
                        SolveResult res = SolveLevel(r);
                        if (res.seconds > longest) {
                            longest = res.seconds;
                            level = info.idLevel;
                            state.counters["plans"] = static_cast<double>(res.plans);
                            state.counters["workers"] = res.jobs;
                        }
                    }
                }
                state.counters["level"] = level;
                bench::ReportFigure(state, longest, "s");
            })
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
