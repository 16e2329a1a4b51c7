#pragma once
// The large benchmark network: 100,000 neurons one unit apart in box areas of 10 x 10 x 10,
// 10 synapses each to random neurons within 3 units (mostly kind A), and a stimulus that makes
// a steady 2 to 3 percent of the neurons fire in each physics step.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "neuron/area_script.hpp"
#include "neuron/neiron_script.hpp"
#include "neuron/neuron_templates.hpp"
#include "neuron/sinaps_script.hpp"
#include "platform/random.hpp"
#include "platform/world.hpp"

namespace nw::bench {

constexpr int kSide = 50, kDepth = 40;  // 50 x 50 x 40 = 100,000 neurons, one unit apart
constexpr int kNeurons = kSide * kSide * kDepth;
constexpr int kSynapsesPerNeuron = 10;
constexpr int kAreaSide = 10;  // box areas of 10 x 10 x 10 neurons
constexpr double kDt = 0.02;
constexpr float kStimulated = 0.03f;  // share stimulated per step, tuned for 2-3 % firing

inline long peakKiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

inline int gridIndex(int x, int y, int z) {
    return (z * kSide + y) * kSide + x;
}

struct Network {
    World world;
    std::vector<ObjectRef> neurons;
    std::vector<std::uint32_t> stimulus;  // a long random sequence of neuron indexes
    std::size_t next = 0;
    std::uint32_t perStep = 0;
    double bytesPerSynapse = 0;
    long baselineKiB = 0;
    double buildSeconds = 0;

    explicit Network(float associativeShare) {
        world.makeCurrent();
        world.timing().fixedDeltaTime = kDt;
        RandomSource rng(12345);
        // The simulation's own draws too (a direction step whose pulls cancel picks a random
        // direction): seeded, so that every run of the same network fires the same way.
        seedRandom(12345);
        baselineKiB = peakKiB();
        const auto t0 = std::chrono::steady_clock::now();

        const NeuronTemplates t = createNeuronTemplates();
        // Areas with a positive then negative charge curve, as a user would draw them.
        std::vector<ObjectRef> areas;
        for (int az = 0; az < kDepth / kAreaSide; ++az)
            for (int ay = 0; ay < kSide / kAreaSide; ++ay)
                for (int ax = 0; ax < kSide / kAreaSide; ++ax) {
                    const Vec3 centre =
                        Vec3(ax, ay, az) * float(kAreaSide) + Vec3(float(kAreaSide - 1) * 0.5f);
                    ObjectRef a = world.clone(t.boxArea, centre, Quat(1, 0, 0, 0));
                    a.setLocalScale(Vec3(float(kAreaSide)));
                    AreaScript& s = *a.get<AreaScript>();
                    s.S = s.H = s.L = float(kAreaSide);
                    for (int i = 0; i < 16; ++i) {
                        s.Spike1[std::size_t(i)] = i < 10 ? 1.0f : -0.5f;
                        s.Spike2[std::size_t(i)] = -1.0f;
                    }
                    areas.push_back(a);
                }

        neurons.reserve(kNeurons);
        for (int z = 0; z < kDepth; ++z)
            for (int y = 0; y < kSide; ++y)
                for (int x = 0; x < kSide; ++x) {
                    ObjectRef o = world.clone(t.neiron, Vec3(x, y, z), Quat(1, 0, 0, 0));
                    NeironScript& n = *o.get<NeironScript>();
                    const float r = rng.range(0, 1);
                    // The rest is split evenly between summators, modules and white neurons.
                    const float rest = (1.0f - associativeShare) / 3.0f;
                    n.TypeIndexNeiron(r < associativeShare              ? 2
                                      : r < associativeShare + rest     ? 0
                                      : r < associativeShare + 2 * rest ? 1
                                                                        : 3);
                    // A fixed network: associative neurons compute their direction and learn,
                    // but do not grow (in a grid this dense every growth point is taken, and
                    // linking would multiply the synapses).
                    n.NewNeironDinamic = false;
                    n.IndexNeiron = int(neurons.size()) + 1;
                    o.setName("Neiron" + std::to_string(n.IndexNeiron));
                    const int area = ((z / kAreaSide) * (kSide / kAreaSide) + y / kAreaSide) *
                                         (kSide / kAreaSide) +
                                     x / kAreaSide;
                    n.Area = areas[std::size_t(area)];
                    ++n.Area.get<AreaScript>()->amount;
                    n.hitSinaps.reserve(kSynapsesPerNeuron);
                    neurons.push_back(o);
                }

        // Synapses to random neurons within 3 units; mostly kind A, a few of each other kind.
        for (int i = 0; i < kNeurons; ++i) {
            const int x = i % kSide, y = (i / kSide) % kSide, z = i / (kSide * kSide);
            NeironScript& n = *neurons[std::size_t(i)].get<NeironScript>();
            for (int k = 0; k < kSynapsesPerNeuron; ++k) {
                int tx, ty, tz;
                do {
                    tx = std::clamp(x + int(rng.range(-3.49f, 3.49f)), 0, kSide - 1);
                    ty = std::clamp(y + int(rng.range(-3.49f, 3.49f)), 0, kSide - 1);
                    tz = std::clamp(z + int(rng.range(-3.49f, 3.49f)), 0, kDepth - 1);
                } while (gridIndex(tx, ty, tz) == i);
                const ObjectRef source = neurons[std::size_t(i)];
                ObjectRef s = world.clone(t.sinaps, source.position(), Quat(1, 0, 0, 0), source);
                SinapsScript& sinaps = *s.get<SinapsScript>();
                sinaps.NeironTarget(neurons[std::size_t(gridIndex(tx, ty, tz))]);
                const float r = rng.range(0, 1);
                sinaps.TypeSinaps(r < 0.85f ? 0 : r < 0.9f ? 1 : r < 0.95f ? 3 : 2);
                sinaps.Force(sinaps.TypeSinaps() == 1 ? 0.05f : 0.1f);
                n.hitSinaps.push_back(s);
            }
        }
        buildSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();

        stimulus.resize(1u << 22);
        for (std::uint32_t& s : stimulus)
            s = rng.nextU32() % kNeurons;
        perStep = std::uint32_t(kStimulated * kNeurons);
        measurePeakMemory();
    }

    // Peak memory since the build began, per synapse. Measured again once the network has run,
    // it includes what running adds: routine frames, transmission caches, lists at their peak.
    // The benchmark's own stimulus sequence is left out.
    void measurePeakMemory() {
        const double stimulusBytes = double(stimulus.capacity() * sizeof(stimulus[0]));
        bytesPerSynapse = (double(peakKiB() - baselineKiB) * 1024.0 - stimulusBytes) /
                          double(kNeurons * kSynapsesPerNeuron);
    }

    // Stimuli go through the sum, as synapses deliver them: the neuron fires in its next
    // physics step through its firing test, which also closes its evaluation window.
    void stimulate() {
        static const MessageId kAddSummator("AddSummator");
        // The stimulated neurons are random: their records are asked for a few sends ahead, as
        // any caller walking many objects would.
        constexpr std::size_t kAhead = 8;
        for (std::uint32_t i = 0; i < perStep; ++i) {
            world.prefetch(neurons[stimulus[(next + kAhead) & (stimulus.size() - 1)]]);
            world.send(neurons[stimulus[next]], kAddSummator, MessageArg::of(5.0f));
            next = (next + 1) & (stimulus.size() - 1);
        }
    }

    void frame() {
        stimulate();
        world.frame(kDt);
    }

    // Neurons that transmitted in the last frame: their synapses wait with GoAction set.
    double transmittingShare() {
        std::size_t go = 0;
        world.pool<SinapsScript>().forEachRunnable([&](SinapsScript& s) { go += s.GoAction(); });
        return double(go) / kSynapsesPerNeuron / kNeurons;
    }
};

}  // namespace nw::bench
