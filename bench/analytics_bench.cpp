// Analytics figure: what logging one game event costs the frame, on the main
// thread (its line is built and queued; the writer thread appends it to the file
// meanwhile), with the event client started in a temporary data folder.
#include "bench/figures.h"
#include "game/analytics/game_analytic.h"
#include "platform/analytics.h"

namespace {

using namespace engine;
using namespace game;

QUEN_FIGURE("analytics.event_us", [](benchmark::State& state) {
    bench::BenchFolder folder;
    Engine engine;
    if (!GameAnalytic::InitProductClient("local", false)) {
        state.SkipWithError("the event client did not start");
        return;
    }
    int level = 0;
    double us = bench::MicrosecondsPerRun(state, [&] { GameAnalytic::Fail(++level % 40, 57); });
    if (!AnalyticsService::Get().Flush(30.0) || AnalyticsService::Get().linesLost() > 0)
        state.SkipWithError("lines were lost");
    bench::ReportFigure(state, us, "us");
});

}  // namespace
