#pragma once
// The main of a benchmark that measures the program's own work: the process is set up as the
// program sets itself up (see app/main.cpp), so that its figures are the program's.

#include <benchmark/benchmark.h>

#include "platform/huge_page_heap.hpp"

#define NW_PROGRAM_BENCHMARK_MAIN()                                       \
    int main(int argc, char** argv) {                                     \
        nw::restartWithHugePageHeap(argv);                                \
        benchmark::Initialize(&argc, argv);                               \
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1; \
        benchmark::RunSpecifiedBenchmarks();                              \
        benchmark::Shutdown();                                            \
        return 0;                                                         \
    }
