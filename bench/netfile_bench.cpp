// Save and load of a network of 100,000 neurons and 1,000,000 synapses (ten outgoing synapses per
// neuron, four kinds of neuron, twenty areas), against pugixml's own parse of the same file.
// Each benchmark reports seconds per run, MB/s of document text and the process's peak resident
// memory (VmHWM) after it ran.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <pugixml.hpp>
#include <random>
#include <string>

#include "editor/manager_area.hpp"
#include "io/io_blocks.hpp"
#include "netfile/net_reader.hpp"
#include "netfile/net_scene.hpp"
#include "netfile/net_writer.hpp"
#include "neuron/area_script.hpp"
#include "neuron/manager_script.hpp"
#include "neuron/neiron_script.hpp"
#include "neuron/neuron_templates.hpp"
#include "neuron/sinaps_script.hpp"
#include "platform/world.hpp"
#include "scripting/manager_scripting.hpp"

namespace {

using namespace nw;

constexpr int kNeurons = 100000;
constexpr int kSinapsesEach = 10;
constexpr int kAreas = 20;

// The kernel gives VmHWM in units of 1024 bytes, so 2097152 becomes 2048 here; the result is 0 if
// the status file cannot be opened or has no such line. The mark does not fall when memory is
// freed, so a benchmark's figure also covers what ran before it in the same process, including the
// building of the network file.
double peakMegabytes() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kb = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kb = std::atof(line + 6);
    std::fclose(f);
    return kb / 1024.0;
}

struct NetworkScene {
    ObjectRef manager;
    NeuronTemplates templates;
};

// Callers make w current first, since createNeuronTemplates is not told which world to use.
NetworkScene buildScene(World& w) {
    NetworkScene s;
    s.manager = w.create("Manager");
    s.manager.add<ManagerScript>();
    s.manager.add<ManagerArea>();
    s.manager.add<ManagerScripting>();
    s.templates = createNeuronTemplates();
    buildIoBlocks(w, {0, 0, 0});
    return s;
}

// Filled by position, so the order here has to follow the one NetTemplates declares.
NetTemplates netTemplates(const NeuronTemplates& t) {
    return {t.neiron, t.sinaps, t.ballArea, t.boxArea};
}

// The network file, written once from a generated scene.
const std::filesystem::path& networkFile() {
    // The lambda runs on the first call only; later calls return the stored path. Its world is
    // destroyed before the path is returned, so the network's scene does not stay in memory beside
    // a benchmark's own.
    static const std::filesystem::path file = [] {
        const auto path = std::filesystem::temp_directory_path() / "nw-netfile-bench.xml";
        World w;
        w.makeCurrent();
        const NetworkScene s = buildScene(w);
        // The fixed seed repeats the same draws on each run with the same standard library.
        // Adding, removing or reordering a draw below changes the rest of the network.
        std::mt19937 rng(7);
        std::uniform_real_distribution<float> pos(-500, 500);
        std::vector<ObjectRef> areas, neurons;
        for (int i = 0; i < kAreas; ++i) {
            // Odd areas are balls and even ones boxes, ten of each. The draws stand in braces,
            // which evaluate left to right; as plain function arguments their order would be
            // unspecified.
            ObjectRef a = w.clone(i % 2 ? s.templates.ballArea : s.templates.boxArea,
                                  {pos(rng), pos(rng), pos(rng)}, Quat(1, 0, 0, 0));
            a.get<AreaScript>()->Name = "area" + std::to_string(i);
            areas.push_back(a);
        }
        for (int i = 1; i <= kNeurons; ++i) {
            ObjectRef o =
                w.clone(s.templates.neiron, {pos(rng), pos(rng), pos(rng)}, Quat(1, 0, 0, 0));
            NeironScript& n = *o.get<NeironScript>();
            n.IndexNeiron = i;
            n.TypeIndexNeiron(i % 4);
            // Spreads the neurons evenly, 5,000 to an area: neuron 1 goes to area 1, neuron 20 to
            // area 0.
            n.Area = areas[static_cast<std::size_t>(i % kAreas)];
            n.thresholdTop() = pos(rng);
            neurons.push_back(o);
        }
        // Both bounds are inclusive, hence the minus one. A neuron can draw itself, or the same
        // target twice.
        std::uniform_int_distribution<std::size_t> pick(0, neurons.size() - 1);
        std::uniform_real_distribution<float> force(-10, 10);
        for (ObjectRef from : neurons) {
            NeironScript& n = *from.get<NeironScript>();
            for (int k = 0; k < kSinapsesEach; ++k) {
                ObjectRef c = w.clone(s.templates.sinaps, from.position(), Quat(1, 0, 0, 0), from);
                SinapsScript& sinaps = *c.get<SinapsScript>();
                sinaps.NeironTarget(neurons[pick(rng)]);
                // Ten synapses over four kinds: three each of kinds 0 and 1, two each of kinds 2
                // and 3.
                sinaps.TypeSinaps(k % 4);
                sinaps.Force(force(rng));
                n.hitSinaps.push_back(c);
            }
        }
        std::string error;
        if (!writeNetDocumentFile(collectNetwork(w, s.manager), path, error))
            std::fprintf(stderr, "netfile bench: %s\n", error.c_str());
        return path;
    }();
    return file;
}

double fileMegabytes() {
    return static_cast<double>(std::filesystem::file_size(networkFile())) / (1024.0 * 1024.0);
}

void report(benchmark::State& state) {
    // All the benchmarks are rated by the size of the source file, BM_Save too, so their MB/s
    // figures compare directly.
    state.SetBytesProcessed(state.iterations() *
                            static_cast<std::int64_t>(std::filesystem::file_size(networkFile())));
    state.counters["file_MB"] = fileMegabytes();
    state.counters["peak_MB"] = peakMegabytes();
}

// Collecting the network from the scene and writing the file.
void BM_Save(benchmark::State& state) {
    // Asked for before this benchmark's world exists: the first call makes a world of its own
    // current, which must not happen after w.makeCurrent().
    const auto source = networkFile();
    World w;
    w.makeCurrent();
    NetworkScene s = buildScene(w);
    NetLoadState loaded;
    buildNetwork(w, s.manager, readNetDocumentFile(source, blockSizesOf(w)),
                 netTemplates(s.templates), loaded);
    // A file of its own, so that saving does not overwrite the source the other benchmarks read.
    const auto out = std::filesystem::temp_directory_path() / "nw-netfile-bench-save.xml";
    for (auto _ : state) {
        std::string error;
        const bool ok = writeNetDocumentFile(collectNetwork(w, s.manager), out, error);
        benchmark::DoNotOptimize(ok);
    }
    std::filesystem::remove(out);
    report(state);
}

// Reading the file and building the neurons and synapses into a fresh network scene.
void BM_Load(benchmark::State& state) {
    const auto file = networkFile();
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that the world can be destroyed at a chosen point, while the timer is
        // stopped.
        auto w = std::make_unique<World>();
        w->makeCurrent();
        NetworkScene s = buildScene(*w);
        NetLoadState loaded;
        state.ResumeTiming();
        const NetReadResult read = readNetDocumentFile(file, blockSizesOf(*w));
        const std::string error =
            buildNetwork(*w, s.manager, read, netTemplates(s.templates), loaded);
        benchmark::DoNotOptimize(error);
        state.PauseTiming();
        // Without this check a load that gave up early would pass for a fast one.
        if (read.error || loaded.NewGameOjectList.size() != kNeurons)
            state.SkipWithError("the network did not load");
        // Tearing down the whole scene stays untimed. A plain local would be destroyed at the end
        // of the loop body, after ResumeTiming.
        w.reset();
        state.ResumeTiming();
    }
    report(state);
}

// The reader alone: text to document, without building the scene.
void BM_ReadOnly(benchmark::State& state) {
    const auto file = networkFile();
    for (auto _ : state) {
        // The block sizes are written out because there is no world here to take them from. The
        // document is freed at the end of each pass, inside the timing.
        const NetReadResult read = readNetDocumentFile(file, {10, 16, 10});
        benchmark::DoNotOptimize(read.doc.sinapses.data());
    }
    report(state);
}

// pugixml's own parse of the same file, the yardstick for the reader.
void BM_PugixmlParse(benchmark::State& state) {
    const auto file = networkFile();
    for (auto _ : state) {
        // A new document each time, so the figure includes reading the file, parsing it and
        // freeing the tree, as BM_ReadOnly's includes freeing its document.
        pugi::xml_document dom;
        const pugi::xml_parse_result r = dom.load_file(file.c_str());
        benchmark::DoNotOptimize(r.status);
    }
    report(state);
}

// The count is fixed, so the library does not search for one by repeating these long runs.
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Load)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
