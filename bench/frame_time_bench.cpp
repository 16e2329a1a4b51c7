// CPU time of one program frame without the GPU: simulation, gathering the render list (the
// renderer's buffer updates start from it) and the GUI pass, for the demo network and for the
// large network of 100,000 neurons and 1,000,000 synapses.
//
// Run on one core: taskset -c 0 ./bench_frame_time_bench

#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/demo_network.hpp"
#include "app/network_scenes.hpp"
#include "large_network.hpp"
#include "netfile/start_scene_script.hpp"
#include "platform/data_folder.hpp"
#include "platform/gui_context.hpp"
#include "platform/render_list.hpp"
#include "platform/scene_view.hpp"
#include "program_main.hpp"

namespace nw {
namespace {

constexpr float kW = 1280, kH = 720;

// What the renderer would send of the lines each frame: their places, looks and layers and the
// style sources' bytes the shader decodes looks from. Planning it costs next to nothing; the copy
// of the bytes into the list is part of the gather.
struct LineUploads {
    UploadedState places, looks, layers;
    UploadedBytesState bytes;
    std::size_t total = 0;

    void count(const RenderList& list) {
        const auto items = [](const auto& batch, UploadedState& gpu) {
            const UploadPlan plan = batch.planUpload(gpu);
            gpu = batch.uploadedNow();
            return batch.itemsToUpload(plan);
        };
        total += items(list.lines, places) * sizeof(LineItem);
        total += items(list.lineLooks, looks) * sizeof(LineLook);
        total += items(list.lineLayers, layers);
        total += list.lookBytes.bytesToUpload(bytes);
        bytes = list.lookBytes.uploadedNow();
    }
};

void frameWithoutGpu(World& world, GuiContext& gui, RenderList& list, double dt,
                     LineUploads* uploads = nullptr) {
    world.beginFrame(dt);
    gui.beginPass(kW, kH, static_cast<float>(dt));
    collectRenderList(world, list, kW, kH);
    if (uploads) uploads->count(list);
    list.clearChanges();
    world.guiPass();
    gui.endPass();
    world.endFrame();
}

void BM_FrameDemoNetwork(benchmark::State& state) {
    const auto dir = std::filesystem::temp_directory_path() / "nw_frame_bench";
    std::filesystem::remove_all(dir);
    netFileServices().dataFolder = dir;
    World world;
    world.makeCurrent();
    GuiContext gui;
    gui.makeCurrent();
    registerNetworkScenes(world);
    world.loadSceneNow(kStartScene);
    // A fresh folder has no demo file, so the network scene starts empty: build the demo into it
    // with the program's own builder.
    if (ObjectRef cam = world.find("Main Camera"))
        buildDemoNetwork(world, cam.get<StartSceneScript>()->templates);
    RenderList list;
    for (int i = 0; i < 10; ++i)
        frameWithoutGpu(world, gui, list, 1.0 / 60);
    for (auto _ : state)
        frameWithoutGpu(world, gui, list, 1.0 / 60);
    state.counters["lines"] = static_cast<double>(list.lines.items.size());
}
BENCHMARK(BM_FrameDemoNetwork)->Unit(benchmark::kMillisecond);

// One large network for every case that needs it: building it takes seconds.
bench::Network& largeNetwork() {
    static bench::Network* net = [] {
        auto* n = new bench::Network(0.1f);
        ObjectRef cam = n->world.create("Main Camera");
        cam.setPosition({25, 25, -80});
        cam.add<Camera>().isMain = true;
        return n;
    }();
    net->world.makeCurrent();
    return *net;
}

void BM_FrameLargeNetwork(benchmark::State& state) {
    bench::Network& net = largeNetwork();
    GuiContext gui;
    gui.makeCurrent();
    RenderList list;
    // Warmed up as the step benchmark is, so that both measure the network in its steady state:
    // in the first few hundred frames after a build more neurons fire (4.5 % per step against
    // 3.3 % once recurrence has raised their thresholds) while routine storage grows, and a
    // frame costs up to twice as much.
    LineUploads uploads;
    for (int i = 0; i < 600; ++i) {
        net.stimulate();
        frameWithoutGpu(net.world, gui, list, bench::kDt, &uploads);
    }
    uploads.total = 0;
    for (auto _ : state) {
        net.stimulate();
        frameWithoutGpu(net.world, gui, list, bench::kDt, &uploads);
    }
    state.counters["lines"] = static_cast<double>(list.lines.items.size());
    state.counters["sprites"] = static_cast<double>(list.sprites.items.size());
    state.counters["lineBytesUp"] =
        benchmark::Counter(static_cast<double>(uploads.total), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameLargeNetwork)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The render list gather alone, in the frames of the running large network: the simulation runs
// untimed between gathers, so the pulses change what a few percent of the lines look like.
void BM_GatherLargeNetwork(benchmark::State& state) {
    bench::Network& net = largeNetwork();
    RenderList list;
    for (int i = 0; i < 10; ++i) {
        net.stimulate();
        net.world.beginFrame(bench::kDt);
        collectRenderList(net.world, list, kW, kH);
        list.clearChanges();
        net.world.endFrame();
    }
    // What the renderer would copy of the lines and of their looks each frame.
    UploadedState gpu = list.lines.uploadedNow(), gpuLooks = list.lineLooks.uploadedNow(),
                  gpuLayers = list.lineLayers.uploadedNow();
    UploadedBytesState gpuBytes = list.lookBytes.uploadedNow();
    UploadedState gpuSprites = list.sprites.uploadedNow(),
                  gpuSpriteColors = list.spriteColors.uploadedNow();
    std::size_t uploaded = 0, uploadedLooks = 0, uploadedLayers = 0, uploadedBytes = 0,
                uploadedSprites = 0, uploadedSpriteColors = 0;
    for (auto _ : state) {
        state.PauseTiming();
        net.stimulate();
        net.world.beginFrame(bench::kDt);
        state.ResumeTiming();
        collectRenderList(net.world, list, kW, kH);
        state.PauseTiming();
        const UploadPlan plan = list.lines.planUpload(gpu);
        uploaded += list.lines.itemsToUpload(plan);
        gpu = list.lines.uploadedNow();
        const UploadPlan looks = list.lineLooks.planUpload(gpuLooks);
        uploadedLooks += list.lineLooks.itemsToUpload(looks);
        gpuLooks = list.lineLooks.uploadedNow();
        const UploadPlan layers = list.lineLayers.planUpload(gpuLayers);
        uploadedLayers += list.lineLayers.itemsToUpload(layers);
        gpuLayers = list.lineLayers.uploadedNow();
        uploadedBytes += list.lookBytes.bytesToUpload(gpuBytes);
        gpuBytes = list.lookBytes.uploadedNow();
        uploadedSprites += list.sprites.itemsToUpload(list.sprites.planUpload(gpuSprites));
        gpuSprites = list.sprites.uploadedNow();
        uploadedSpriteColors +=
            list.spriteColors.itemsToUpload(list.spriteColors.planUpload(gpuSpriteColors));
        gpuSpriteColors = list.spriteColors.uploadedNow();
        list.clearChanges();
        net.world.endFrame();
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(list.lines.items.size());
    state.counters["uploaded"] =
        benchmark::Counter(static_cast<double>(uploaded), benchmark::Counter::kAvgIterations);
    state.counters["uploadedLooks"] =
        benchmark::Counter(static_cast<double>(uploadedLooks), benchmark::Counter::kAvgIterations);
    // Everything of the lines the renderer would send: places, looks, layers and the sources'
    // bytes.
    state.counters["lineBytesUp"] = benchmark::Counter(
        static_cast<double>(uploaded * sizeof(LineItem) + uploadedLooks * sizeof(LineLook) +
                            uploadedLayers + uploadedBytes),
        benchmark::Counter::kAvgIterations);
    // The sprites' places and their colours.
    state.counters["spriteBytesUp"] =
        benchmark::Counter(static_cast<double>(uploadedSprites * sizeof(SpriteItem) +
                                               uploadedSpriteColors * sizeof(Rgba8)),
                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GatherLargeNetwork)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The gather again over a scene in which nothing changed since the last: the least a frame of the
// large network pays for its render list.
void BM_GatherLargeNetworkStill(benchmark::State& state) {
    bench::Network& net = largeNetwork();
    for (int i = 0; i < 10; ++i)
        net.frame();
    RenderList list;
    collectRenderList(net.world, list, kW, kH);
    for (auto _ : state) {
        collectRenderList(net.world, list, kW, kH);
        list.clearChanges();
    }
    state.counters["lines"] = static_cast<double>(list.lines.items.size());
}
BENCHMARK(BM_GatherLargeNetworkStill)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The gather into a list that knows nothing yet, as after a scene load, or after more objects
// moved at once than the world remembers: every line and its object are read.
void BM_GatherLargeNetworkFromNothing(benchmark::State& state) {
    bench::Network& net = largeNetwork();
    for (int i = 0; i < 10; ++i)
        net.frame();
    RenderList list;
    for (auto _ : state) {
        collectRenderList(net.world, list, kW, kH);
        state.PauseTiming();
        list = RenderList{};
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GatherLargeNetworkFromNothing)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
}  // namespace nw

NW_PROGRAM_BENCHMARK_MAIN()
