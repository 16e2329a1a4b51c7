// One run of the layered area generator, as the run key starts it, on a target box of 40 x 30
// (about 60 layer neurons, 12 summators), 120 x 120 and 400 x 400 (10,000 candidate places,
// about 7,200 layer neurons, 1,600 summators and 52,000 synapses).
//
// Each iteration builds a fresh network scene (the editor object, the templates, the target) and
// times RunNewArea alone. Counters: neurons made (layer and summators), synapses made, and the
// time per neuron made, which should stay nearly flat from the small box to the large one.
// Run on one core: taskset -c 0 bench_generator_bench

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "editor/manager_area.hpp"
#include "neuron/manager_script.hpp"
#include "neuron/neiron_script.hpp"
#include "neuron/neuron_templates.hpp"
#include "platform/random.hpp"
#include "platform/world.hpp"
#include "program_main.hpp"
#include "scene/target_cam_script.hpp"

namespace {

using namespace nw;

struct GeneratorScene {
    World w;
    NeuronTemplates templates;
    ManagerScript* manager = nullptr;
    TargetCamScript* gen = nullptr;

    explicit GeneratorScene(Vec3 scale) {
        w.makeCurrent();
        templates = createNeuronTemplates();
        ObjectRef m = w.create("Manager");
        manager = &m.add<ManagerScript>();
        m.add<ManagerArea>();
        ObjectRef target = w.create("Target");
        target.setLayer(layers::kVolumes);
        target.setLocalScale(scale);
        gen = &target.add<TargetCamScript>();
        gen->templateNeiron = templates.neiron;
        gen->templateSinaps = templates.sinaps;
        gen->templateAreaBox = templates.boxArea;
    }
};

std::int64_t synapseCount(const GeneratorScene& s) {
    std::int64_t n = 0;
    for (ObjectRef o : s.w.findAllWithTag(Atom("Neiron")))
        n += static_cast<std::int64_t>(o.get<NeironScript>()->hitSinaps.size());
    return n;
}

// `seedOf(i)` seeds iteration i. Counters are averages over the iterations, which need not all
// make the same number of neurons.
template <class Seed>
void runNewArea(benchmark::State& state, Seed seedOf) {
    const Vec3 scale(static_cast<float>(state.range(0)), static_cast<float>(state.range(1)), 10);
    std::int64_t neurons = 0, synapses = 0;
    std::uint32_t iteration = 0;
    for (auto _ : state) {
        GeneratorScene s(scale);
        seedRandom(seedOf(iteration++));
        const auto begin = std::chrono::steady_clock::now();
        s.gen->RunNewArea();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
        neurons += s.manager->EndIndexNeiron;
        synapses += synapseCount(s);
    }
    const double runs = static_cast<double>(std::max<std::uint32_t>(iteration, 1));
    state.counters["neurons"] = static_cast<double>(neurons) / runs;
    state.counters["synapses"] = static_cast<double>(synapses) / runs;
    // Time per neuron made, and per object made (neurons and synapses): the larger box gives
    // each layer neuron more summators within reach, so it makes more synapses per neuron.
    const auto kPer = benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert;
    state.counters["per_neuron"] = benchmark::Counter(static_cast<double>(neurons) / runs, kPer);
    state.counters["per_object"] =
        benchmark::Counter(static_cast<double>(neurons + synapses) / runs, kPer);
}

// The same seed every iteration: every run makes the same layer.
void BM_RunNewArea(benchmark::State& state) {
    runNewArea(state, [](std::uint32_t) { return 1u; });
}
BENCHMARK(BM_RunNewArea)
    ->Args({40, 30})
    ->Args({120, 120})
    ->Args({400, 400})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A new seed every iteration, as a user placing areas one after another meets the generator:
// the small box's run is short enough that, repeated identically thousands of times, the
// processor learns the outcome of nearly every branch of its occupancy tests and grid walks,
// which no real run, and no run of the large box, enjoys. Its cost per neuron then compares
// with the large box's on equal terms.
void BM_RunNewAreaNewSeed(benchmark::State& state) {
    runNewArea(state, [](std::uint32_t i) { return i + 1; });
}
BENCHMARK(BM_RunNewAreaNewSeed)
    ->Args({40, 30})
    ->Args({120, 120})
    ->Args({400, 400})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The two boxes of the comparison, measured turn about within each iteration: eight runs
// of the small box (after one untimed run, so that they meet the caches and branch history that
// the cases above give them), then one run of the large box. On a shared machine whose speed
// drifts by tens of percent from one second to the next, the two cases above run seconds apart
// and their ratio takes the drift with it; taken turn about, both boxes see the same machine,
// and the ratio of their costs per neuron is the one the iteration's times give.
template <class Seed>
void runNewAreaTurnAbout(benchmark::State& state, Seed seedOf) {
    constexpr int kSmallRuns = 8;
    const Vec3 small(40, 30, 10), large(400, 400, 10);
    double smallSeconds = 0, largeSeconds = 0;
    std::int64_t smallNeurons = 0, largeNeurons = 0;
    std::uint32_t run = 0;
    const auto timedRun = [&](Vec3 scale, bool timed, double& seconds, std::int64_t& neurons) {
        GeneratorScene s(scale);
        seedRandom(seedOf(run++));
        const auto begin = std::chrono::steady_clock::now();
        s.gen->RunNewArea();
        const auto end = std::chrono::steady_clock::now();
        if (!timed) return 0.0;
        const double t = std::chrono::duration<double>(end - begin).count();
        seconds += t;
        neurons += s.manager->EndIndexNeiron;
        return t;
    };
    for (auto _ : state) {
        double untimedSeconds = 0;
        std::int64_t untimedNeurons = 0;
        timedRun(small, false, untimedSeconds, untimedNeurons);
        double iteration = 0;
        for (int i = 0; i < kSmallRuns; ++i)
            iteration += timedRun(small, true, smallSeconds, smallNeurons);
        iteration += timedRun(large, true, largeSeconds, largeNeurons);
        state.SetIterationTime(iteration);
    }
    if (smallNeurons == 0 || largeNeurons == 0) return;
    const double smallPer = smallSeconds / static_cast<double>(smallNeurons);
    const double largePer = largeSeconds / static_cast<double>(largeNeurons);
    state.counters["small_us"] = smallPer * 1e6;
    state.counters["large_us"] = largePer * 1e6;
    state.counters["ratio"] = largePer / smallPer;
}

void BM_RunNewAreaTurnAbout(benchmark::State& state) {
    runNewAreaTurnAbout(state, [](std::uint32_t) { return 1u; });
}
BENCHMARK(BM_RunNewAreaTurnAbout)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_RunNewAreaTurnAboutNewSeed(benchmark::State& state) {
    runNewAreaTurnAbout(state, [](std::uint32_t i) { return i + 1; });
}
BENCHMARK(BM_RunNewAreaTurnAboutNewSeed)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

NW_PROGRAM_BENCHMARK_MAIN()
