// Benchmark figures. Each figure is one registered case whose name is the
// figure's name; bench/run prints every figure as "name: value unit".
//
//   QUEN_FIGURE("loop.empty_frame_us", [](benchmark::State& state) {
//       for (auto _ : state) { ... }
//       bench::ReportFigure(state, value, "us");
//   });
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace bench {

inline void ReportFigure(benchmark::State& state, double value, const std::string& unit) {
    state.counters["figure"] = value;
    state.SetLabel("unit:" + unit);
}

// Runs `run` once for every iteration of the case; the mean wall time of one run, in seconds.
template <class F>
double SecondsPerRun(benchmark::State& state, F&& run) {
    long runs = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (auto _ : state) {
        run();
        ++runs;
    }
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    return runs ? s / static_cast<double>(runs) : 0.0;
}

}  // namespace bench

#define QUEN_FIGURE_CONCAT_(a, b) a##b
#define QUEN_FIGURE_CONCAT(a, b) QUEN_FIGURE_CONCAT_(a, b)
#define QUEN_FIGURE(name, ...)                                                                            \
    [[maybe_unused]] static ::benchmark::internal::Benchmark* QUEN_FIGURE_CONCAT(quenFigure_, __LINE__) = \
        ::benchmark::RegisterBenchmark(name, __VA_ARGS__)
