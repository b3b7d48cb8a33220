// Benchmark figures. Each figure is one registered case whose name is the
// figure's name; bench/run prints every figure as "name: value unit".
//
//   QUEN_FIGURE("loop.empty_frame_us", [](benchmark::State& state) {
//       for (auto _ : state) { ... }
//       bench::ReportFigure(state, value, "us");
//   });
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace bench {

inline void ReportFigure(benchmark::State& state, double value, const std::string& unit) {
    state.counters["figure"] = value;
    state.SetLabel("unit:" + unit);
}

}  // namespace bench

#define QUEN_FIGURE_CONCAT_(a, b) a##b
#define QUEN_FIGURE_CONCAT(a, b) QUEN_FIGURE_CONCAT_(a, b)
#define QUEN_FIGURE(name, ...)                                                                            \
    [[maybe_unused]] static ::benchmark::internal::Benchmark* QUEN_FIGURE_CONCAT(quenFigure_, __LINE__) = \
        ::benchmark::RegisterBenchmark(name, __VA_ARGS__)
