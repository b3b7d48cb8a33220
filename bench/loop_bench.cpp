// Frame-loop figures: the cost of one component update, one routine resume and
// an empty frame.
#include <chrono>
#include <memory>

#include "bench/figures.h"
#include "platform/scene.h"

namespace {

using namespace engine;
using Clock = std::chrono::steady_clock;

// Update does a single increment, so what gets timed is almost wholly the engine's own cost of
// reaching each component.
class Ticker : public Component {
public:
    int ticks = 0;
    void Update() override { ++ticks; }
    const TypeInfo& GetTypeInfo() const override { return Component::StaticType(); }
};

class Looper : public Component {
public:
    long resumes = 0;
    // Never finishes: each resume adds one and suspends again at NextFrame, so a started routine
    // stays alive for the whole measurement.
    Routine Loop() {
        for (;;) {
            ++resumes;
            co_await NextFrame{};
        }
    }
    const TypeInfo& GetTypeInfo() const override { return Component::StaticType(); }
};

// Nanoseconds per frame of the loop below, divided by `per`.
template <class F>
double TimeFrames(benchmark::State& state, F&& frame, double per) {
    long frames = 0;
    auto t0 = Clock::now();
    for (auto _ : state) {
        frame();
        ++frames;
    }
    double ns = std::chrono::duration<double, std::nano>(Clock::now() - t0).count();
    // With no frames the result is 0 rather than a division by zero. Passing 1000 as the divisor
    // turns nanoseconds into microseconds: 50,000,000 ns over 1000 frames is 50,000 ns each,
    // reported as 50.
    return frames ? ns / static_cast<double>(frames) / per : 0.0;
}

QUEN_FIGURE("loop.update_ns_per_component", [](benchmark::State& state) {
    constexpr int kComponents = 10000;
    Engine engine;
    for (int i = 0; i < kComponents; ++i)
        GameObject::Create("T")->AddComponent<Ticker>();
    engine.Frame(0.0);  // Start everything
    // An empty frame's cost is taken off, so the figure is the update alone.
    double withUpdates = TimeFrames(
        state, [&] { engine.Frame(0.0); }, 1.0);
    Engine bare;
    bare.Frame(0.0);
    // A benchmark state can be iterated only once and TimeFrames has used it up, so the empty
    // frames get a fixed count and a clock of their own.
    long frames = 0;
    auto t0 = Clock::now();
    for (int i = 0; i < 20000; ++i, ++frames)
        bare.Frame(0.0);
    double empty =
        std::chrono::duration<double, std::nano>(Clock::now() - t0).count() / static_cast<double>(frames);
    bench::ReportFigure(state, (withUpdates - empty) / kComponents, "ns");
});

QUEN_FIGURE("loop.routine_resume_ns", [](benchmark::State& state) {
    constexpr int kRoutines = 10000;
    Engine engine;
    for (int i = 0; i < kRoutines; ++i) {
        Looper* l = GameObject::Create("R")->AddComponent<Looper>();
        l->StartCoroutine(l->Loop());
    }
    engine.Frame(0.0);
    // The empty frame's cost stays in this figure, spread over the routines: a frame of 10,000 ns
    // would add 1 ns to each resume.
    bench::ReportFigure(state,
                        TimeFrames(
                            state, [&] { engine.Frame(0.0); }, kRoutines),
                        "ns");
});

QUEN_FIGURE("loop.empty_frame_us", [](benchmark::State& state) {
    Engine engine;
    engine.Frame(0.0);
    bench::ReportFigure(state,
                        TimeFrames(
                            state, [&] { engine.Frame(1.0 / 60.0); }, 1000.0),
                        "us");
});

}  // namespace
