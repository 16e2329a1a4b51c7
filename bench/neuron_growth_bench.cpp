// Growth of a network of associative neurons, and the cost of one direction computation in
// networks of 1k and 100k neurons.
//
// BM_GrowthRun starts from 1,000 associative neurons in the global area and, round after round,
// fires the 1,000 newest neurons through the real loop until more than 100,000 neurons exist.
// The area's charge curve is negative, so the active neurons push each other apart and the
// network grows outward as a shell. Grown synapses cannot fire their targets (the template's
// threshold is out of reach), so the run alone decides who fires and every round holds 1,000
// computations.
//
// BM_Compass times `Compass` alone on neurons of a lattice (4 units apart, so every growth point
// is taken and the computation links and learns without growing) with a fixed set of active
// neurons, at 1k and 100k neurons and with 1,000 or 10 of them active.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "neuron/area_script.hpp"
#include "neuron/manager_script.hpp"
#include "neuron/neiron_script.hpp"
#include "neuron/neuron_templates.hpp"
#include "platform/random.hpp"
#include "platform/world.hpp"

namespace {

using namespace nw;

constexpr double kFrame = 0.02;
const MessageId kActiveNeiron("ActiveNeiron");

// A network scene reduced to what growth needs: the templates, the global area and "Manager".
struct Network {
    World w;
    NeuronTemplates templates;
    AreaScript* global = nullptr;
    ManagerScript* manager = nullptr;
    // Every neuron, oldest first; pools never move their elements, so the pointers hold.
    std::vector<NeironScript*> neurons;

    Network() {
        w.makeCurrent();
        w.timing().fixedDeltaTime = kFrame;
        templates = createNeuronTemplates();
        NeironScript& t = *templates.neiron.get<NeironScript>();
        t.thresholdTop() = 1e9f;
        t.AdaptationTime = 0;
        global = templates.globalArea.get<AreaScript>();
        global->Spike1.fill(-1);
        ObjectRef m = w.create("Manager");
        manager = &m.add<ManagerScript>();
    }

    // An associative neuron placed the way the editor places one.
    NeironScript& place(Vec3 position) {
        // A clone's collider enters the grid where the template stands and moves at the next
        // query; placing 100k clones at one point first would crowd a single cell.
        templates.neiron.setPosition(position);
        ObjectRef o = w.clone(templates.neiron, position, Quat(1, 0, 0, 0));
        NeironScript& n = *o.get<NeironScript>();
        n.TypeIndexNeiron(2);
        n.Area = templates.globalArea;
        ++global->amount;
        n.IndexNeiron = ++manager->EndIndexNeiron;
        o.setName("Neiron" + std::to_string(n.IndexNeiron));
        neurons.push_back(&n);
        return n;
    }

    // Picks up the neurons grown since the last call, by the names growth gives them.
    void collectGrown() {
        for (auto i = static_cast<std::int32_t>(neurons.size()) + 1; i <= manager->EndIndexNeiron;
             ++i)
            if (ObjectRef o = w.find("Neiron" + std::to_string(i)))
                neurons.push_back(o.get<NeironScript>());
    }
};

void BM_GrowthRun(benchmark::State& state) {
    constexpr std::size_t kStart = 1000, kFiring = 1000, kTarget = 100000;
    for (auto _ : state) {
        Network net;
        seedRandom(1);
        for (int x = 0; x < 10; ++x)
            for (int y = 0; y < 10; ++y)
                for (int z = 0; z < 10; ++z)
                    net.place(
                        Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) *
                        12.0f);
        net.w.frame(kFrame);

        std::vector<NeironScript*> firing;
        double seconds = 0;
        std::int64_t rounds = 0, frames = 0;
        while (net.neurons.size() <= kTarget && rounds < 20000) {
            // The newest neurons fire: they stand at the rim of the network, where there is room.
            firing.assign(net.neurons.end() - static_cast<std::ptrdiff_t>(kFiring),
                          net.neurons.end());
            const auto begin = std::chrono::steady_clock::now();
            for (NeironScript* n : firing)
                n->gameObject().send(kActiveNeiron);
            bool busy = true;
            while (busy) {
                net.w.frame(kFrame);
                ++frames;
                busy = std::any_of(firing.begin(), firing.end(),
                                   [](const NeironScript* n) { return n->IgnoreInput(); });
            }
            seconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            ++rounds;
            net.collectGrown();
            // A run takes a while: show that it moves.
            if (rounds % 50 == 0)
                std::fprintf(stderr, "round %lld: %zu neurons, %.1f s\n",
                             static_cast<long long>(rounds), net.neurons.size(), seconds);
        }
        state.SetIterationTime(seconds);
        const auto grown = static_cast<double>(net.neurons.size() - kStart);
        state.counters["neurons"] = static_cast<double>(net.neurons.size());
        state.counters["grown_per_s"] = grown / seconds;
        state.counters["rounds"] = static_cast<double>(rounds);
        state.counters["frames"] = static_cast<double>(frames);
        state.counters["ms_per_round"] = 1e3 * seconds / static_cast<double>(rounds);
    }
}
BENCHMARK(BM_GrowthRun)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_Compass(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    const auto activeCount = static_cast<std::size_t>(state.range(1));
    Network net;
    seedRandom(3);
    const int side = static_cast<int>(std::ceil(std::cbrt(static_cast<double>(count))));
    for (int x = 0; x < side && net.neurons.size() < count; ++x)
        for (int y = 0; y < side && net.neurons.size() < count; ++y)
            for (int z = 0; z < side && net.neurons.size() < count; ++z)
                net.place(
                    Vec3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) *
                    4.0f);
    net.w.frame(kFrame);

    std::mt19937 pick(11);
    std::vector<NeironScript*> active;
    std::sample(net.neurons.begin(), net.neurons.end(), std::back_inserter(active), activeCount,
                pick);
    std::shuffle(active.begin(), active.end(), pick);
    for (NeironScript* n : active) {
        n->Charge() = -1;
        n->ActionN(true);
    }
    // Two rounds first: the links each neuron finds around its growth point are made once.
    for (int round = 0; round < 2; ++round)
        for (NeironScript* n : active)
            n->Compass();
    const auto grownBefore = net.manager->EndIndexNeiron;

    std::size_t next = 0;
    std::int64_t calls = 0;
    for (auto _ : state) {
        active[next]->Compass();
        next = next + 1 == active.size() ? 0 : next + 1;
        // The area keeps every novelty message until physics steps age it out; none run here.
        if (++calls % 1024 == 0) {
            state.PauseTiming();
            net.global->MessageList.clear();
            state.ResumeTiming();
        }
    }
    state.counters["neurons"] = static_cast<double>(net.manager->EndIndexNeiron);
    state.counters["grown_while_timed"] =
        static_cast<double>(net.manager->EndIndexNeiron - grownBefore);
}
BENCHMARK(BM_Compass)
    ->Args({1000, 1000})
    ->Args({100000, 1000})
    ->Args({1000, 10})
    ->Args({100000, 10})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
