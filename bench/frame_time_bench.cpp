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

namespace nw {
namespace {

constexpr float kW = 1280, kH = 720;

void frameWithoutGpu(World& world, GuiContext& gui, RenderList& list, double dt) {
    world.beginFrame(dt);
    gui.beginPass(kW, kH, static_cast<float>(dt));
    collectRenderList(world, list, kW, kH);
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

void BM_FrameLargeNetwork(benchmark::State& state) {
    static bench::Network* net = new bench::Network(0.1f);
    net->world.makeCurrent();
    GuiContext gui;
    gui.makeCurrent();
    ObjectRef cam = net->world.create("Main Camera");
    cam.setPosition({25, 25, -80});
    cam.add<Camera>().isMain = true;
    RenderList list;
    for (int i = 0; i < 50; ++i) {
        net->stimulate();
        frameWithoutGpu(net->world, gui, list, bench::kDt);
    }
    for (auto _ : state) {
        net->stimulate();
        frameWithoutGpu(net->world, gui, list, bench::kDt);
    }
    state.counters["lines"] = static_cast<double>(list.lines.items.size());
    state.counters["sprites"] = static_cast<double>(list.sprites.items.size());
}
BENCHMARK(BM_FrameLargeNetwork)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace
}  // namespace nw

BENCHMARK_MAIN();
