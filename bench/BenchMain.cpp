/*
 * Runs the registered benchmarks with the log's stderr echo off; an unrecognised argument ends it
 * with 1.
 */
#include <benchmark/benchmark.h>

#include "platform/runtime/Log.h"

int main(int argc, char** argv) {
    cd::Log::SetEchoToStderr(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
