// The large network of neuron_step_bench, stepped the same way, with the time of the neurons'
// and of the synapses' physics-step walks measured inside each step. The whole step's time
// drifts with everything else the machine runs; these two parts are short and run back to
// back, so their own figures show a change in them far more clearly.
//
// Run on one core: taskset -c 0 ./bench_neuron_step_parts_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "large_network.hpp"
#include "program_main.hpp"

namespace nw {
namespace {

using Clock = std::chrono::steady_clock;
Clock::time_point gMarks[3];

// Its walk notes the time. Pools are walked in the order of their type ids, which are given
// out on first use: asked for in this order before anything else uses the two pools, the
// marks' walks run right before, between and right after theirs.
template <int I>
struct StepMark : Component {
    void physicsStep() { gMarks[I] = Clock::now(); }
};

// The frame updates come right before the routine pass and the late updates right after it,
// and a network has no other component with either: the two marks bound the pass.
Clock::time_point gPass[2];
struct PassMark : Component {
    void update() { gPass[0] = Clock::now(); }
    void lateUpdate() { gPass[1] = Clock::now(); }
};

bool marksInPlace() {
    static const bool inPlace = [] {
        const int a = componentType<StepMark<0>>();
        const int n = componentType<NeironScript>();
        const int b = componentType<StepMark<1>>();
        const int s = componentType<SinapsScript>();
        const int c = componentType<StepMark<2>>();
        return n == a + 1 && b == n + 1 && s == b + 1 && c == s + 1;
    }();
    return inPlace;
}
const bool kOrdered = marksInPlace();

bench::Network& network(int associativePercent) {
    static std::map<int, bench::Network*> built;
    bench::Network*& n = built[associativePercent];
    if (!n) {
        n = new bench::Network(float(associativePercent) / 100.0f);
        ObjectRef marks = n->world.create("StepMarks");
        n->world.add<StepMark<0>>(marks);
        n->world.add<StepMark<1>>(marks);
        n->world.add<StepMark<2>>(marks);
        n->world.add<PassMark>(marks);
        for (int i = 0; i < 600; ++i)  // as neuron_step_bench: past every first run and growth
            n->frame();
    }
    return *n;
}

double median(std::vector<double>& v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + long(v.size() / 2), v.end());
    return v[v.size() / 2];
}

void BM_NeuronStepParts(benchmark::State& state) {
    if (!kOrdered) {
        state.SkipWithError("the marks' pools are not next to the neurons' and synapses'");
        return;
    }
    bench::Network& net = network(int(state.range(0)));
    net.world.makeCurrent();
    std::vector<double> neurons, synapses, stimulus, routines;
    neurons.reserve(1 << 16);
    synapses.reserve(1 << 16);
    stimulus.reserve(1 << 16);
    routines.reserve(1 << 16);
    for (auto _ : state) {
        // A frame of the network, with the stimulus's sends timed apart.
        const Clock::time_point t0 = Clock::now();
        net.stimulate();
        const Clock::time_point t1 = Clock::now();
        net.world.frame(bench::kDt);
        using Us = std::chrono::duration<double, std::micro>;
        neurons.push_back(Us(gMarks[1] - gMarks[0]).count());
        synapses.push_back(Us(gMarks[2] - gMarks[1]).count());
        stimulus.push_back(Us(t1 - t0).count());
        routines.push_back(Us(gPass[1] - gPass[0]).count());
    }
    state.counters["neurons_us"] = median(neurons);
    state.counters["synapses_us"] = median(synapses);
    state.counters["stimulus_us"] = median(stimulus);
    state.counters["routines_us"] = median(routines);
    state.counters["routines_min_us"] = *std::min_element(routines.begin(), routines.end());
    state.counters["neurons_min_us"] = *std::min_element(neurons.begin(), neurons.end());
    state.counters["synapses_min_us"] = *std::min_element(synapses.begin(), synapses.end());
}
BENCHMARK(BM_NeuronStepParts)->Arg(10)->Arg(70)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// Transmissions as a step makes them, timed alone: between two frames of a network of its own
// (so that the caches hold what a step leaves in them), a few thousand random neurons each
// transmit along their synapses. The extra excitation makes that network fire more than the
// one above, which is why it is not shared.
void BM_Transmissions(benchmark::State& state) {
    static bench::Network* net = [] {
        auto* n = new bench::Network(0.1f);
        for (int i = 0; i < 600; ++i)
            n->frame();
        return n;
    }();
    net->world.makeCurrent();
    constexpr std::uint32_t kPerFrame = 2500;
    std::vector<NeironScript*> sources;
    sources.reserve(net->neurons.size());
    for (ObjectRef o : net->neurons)
        sources.push_back(o.get<NeironScript>());
    std::vector<double> perTransmission;
    perTransmission.reserve(1 << 16);
    std::size_t next = 0;
    for (auto _ : state) {
        net->frame();
        const Clock::time_point t0 = Clock::now();
        // The same stream of random neurons in every run. As the routine pass does for the
        // stages it resumes, each neuron's first lines are asked for a few transmissions ahead.
        constexpr std::size_t kStride = 7919, kAhead = 8;
        const std::size_t mask = net->stimulus.size() - 1;
        const auto source = [&](std::size_t at) {
            return sources[net->stimulus[at & mask] % sources.size()];
        };
        for (std::uint32_t i = 0; i < kPerFrame; ++i) {
            const char* soon = reinterpret_cast<const char*>(source(next + kAhead * kStride));
            for (int line = 0; line < 3; ++line)
                __builtin_prefetch(soon + 64 * line);
            source(next)->ExcitationTransfer();
            next = (next + kStride) & mask;
        }
        const Clock::time_point t1 = Clock::now();
        perTransmission.push_back(std::chrono::duration<double, std::nano>(t1 - t0).count() /
                                  kPerFrame);
    }
    state.counters["transfer_ns"] = median(perTransmission);
    state.counters["transfer_min_ns"] =
        *std::min_element(perTransmission.begin(), perTransmission.end());
}
BENCHMARK(BM_Transmissions)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace nw

NW_PROGRAM_BENCHMARK_MAIN()
