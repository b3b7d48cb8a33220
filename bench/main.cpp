/*
 * Turns engine logging off, then runs the registered benchmarks; an unrecognised argument ends it
 * with 1.
 */
#include <benchmark/benchmark.h>

#include "platform/log.h"

int main(int argc, char** argv) {
    engine::Logger::SetEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
