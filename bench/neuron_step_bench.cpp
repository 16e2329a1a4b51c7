// A network of 100,000 neurons with 10 synapses each, stepped the way the program runs it: one
// frame per physics step, with physics steps, frame updates and timed routines, without
// rendering. A random share of the neurons is stimulated in every step so that a steady 2 to 3
// percent of them fire.
//
// Run on one core: taskset -c 0 ./bench_neuron_step_bench

#include <benchmark/benchmark.h>
#include <map>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "counting_new.hpp"
#include "large_network.hpp"
#include "platform/large_blocks.hpp"
#include "program_main.hpp"

// --- allocation counting -------------------------------------------------------------------------

namespace {
std::atomic<bool> gCounting{false};
std::atomic<std::uint64_t> gAllocations{0};
}  // namespace

void benchAllocationSeen(std::size_t) {
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
}

namespace nw {
namespace {

using bench::kNeurons;
using bench::kSynapsesPerNeuron;
using bench::Network;

// One network per share of associative neurons, built once: building takes seconds.
Network& network(int associativePercent) {
    static std::map<int, Network*> built;
    Network*& n = built[associativePercent];
    if (!n) {
        n = new Network(float(associativePercent) / 100.0f);
        for (int i = 0; i < 600; ++i)  // past every routine's first run and every list's growth
            n->frame();
        n->measurePeakMemory();
    }
    return *n;
}

void BM_NeuronNetworkStep(benchmark::State& state) {
    Network& net = network(int(state.range(0)));
    net.world.makeCurrent();
    // The library calls this once for every trial it needs to reach the minimum time, and how
    // many it needs depends on the machine's speed at that moment; the network runs on across
    // them. The share is therefore taken in the first call only, over the same frames in every
    // run, so that it shows whether the simulation changed and nothing else.
    static std::map<int, double> firing;
    const bool first = !firing.count(int(state.range(0)));
    double share = 0;
    for (int i = 0; i < 100; ++i) {
        net.frame();
        if (first) share += net.transmittingShare();
    }
    if (first) firing[int(state.range(0))] = 100.0 * share / 100;
    gAllocations = 0;
    const std::size_t largeBefore = largeBlocksHandedOut();
    gCounting = true;
    std::uint64_t steps = 0;
    const std::uint64_t startSteps = net.world.physicsStepCount();
    for (auto _ : state) {
        net.frame();
        ++steps;
    }
    gCounting = false;
    // Storage blocks come from the system directly, past operator new: they count too.
    const std::uint64_t allocations = gAllocations.load() + (largeBlocksHandedOut() - largeBefore);
    if (net.world.physicsStepCount() - startSteps != steps)
        state.SkipWithError("expected one physics step per frame");
    state.counters["steps/s"] = benchmark::Counter(double(steps), benchmark::Counter::kIsRate);
    state.counters["ns/synapse/step"] =
        benchmark::Counter(double(steps) * kNeurons * kSynapsesPerNeuron * 1e-9,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["bytes/synapse"] = net.bytesPerSynapse;
    state.counters["firing%"] = firing[int(state.range(0))];
    state.counters["allocs/step"] = double(allocations) / double(steps ? steps : 1);
    state.counters["routines"] = double(net.world.routines().runningCount());
    state.counters["build_s"] = net.buildSeconds;
}
// 10 % associative neurons: mostly the activation cycle; 70 %: an area-heavy network in which
// every firing runs the direction computation over its area's active neurons.
BENCHMARK(BM_NeuronNetworkStep)->Arg(10)->Arg(70)->Unit(benchmark::kMillisecond)->MinTime(5.0);

}  // namespace
}  // namespace nw

NW_PROGRAM_BENCHMARK_MAIN()
