/*
 * Runs the program from its options, either as a fixed number of headless frames or as a window
 * loop. Both ways first build a session, which opens the settings, connects the services and makes
 * a world current, and then set up the face asked for. Scene callbacks request another face
 * through a shared FaceState, and the window loop acts on that between frames by replacing the
 * world. Each frame goes through input, world begin, GUI pass and world end in that order. The
 * exit code is 1 when the window, renderer, trace, save or screenshot fails.
 */
#include "app/program.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "anatomy/anatomy_scene.hpp"
#include "anatomy/anatomy_services.hpp"
#include "app/demo_network.hpp"
#include "app/face_switch.hpp"
#include "app/network_scenes.hpp"
#include "app/network_stats.hpp"
#include "netfile/start_scene_script.hpp"
#include "neuron/neuron_templates.hpp"
#include "platform/data_folder.hpp"
#include "platform/gui_context.hpp"
#include "platform/physics_scene.hpp"
#include "platform/random.hpp"
#include "platform/scene_view.hpp"
#include "platform/settings_store.hpp"
#include "platform/world.hpp"

#include "platform/gl/gl_renderer.hpp"
#include "platform/gl/input_feed.hpp"
#include "platform/gl/window.hpp"

namespace nw {

namespace {

// The pointer hooks see the object under the pointer through the main camera.
void connectPointerHooks(World& world) {
    // The hook keeps a reference to this world, so it has to be connected again for each world
    // that replaces it; setUpFace does so.
    world.setPointerHookSource([&world]() {
        World::PointerHover hover;
        const ScreenSize s = screenSize();
        const auto view = mainCameraView(world, s.width, s.height);
        // Without a main camera the hover stays empty and the pointer button is not read either.
        if (!view) return hover;
        const Ray ray = screenPointToRay(*view, input().pointerPosition());
        if (auto hit = world.physics().raycast(ray, 10000.0f, layers::kQueryMask))
            hover.object = hit->object;
        hover.pressed = input().pointerPressed(0);
        return hover;
    });
}

// The settings store lives in the data folder for the whole run.
std::unique_ptr<SettingsStore> openSettings() {
    // A null result means the run goes on without stored settings, so users of the pointer have to
    // test it, as connectServices does.
    const std::filesystem::path folder = dataFolder();
    std::string error;
    if (folder.empty() || !ensureFolder(folder, error)) {
        std::fprintf(stderr, "neuroweave: no data folder, settings are not kept: %s\n",
                     error.c_str());
        return nullptr;
    }
    return std::make_unique<SettingsStore>(folder / "settings");
}

// Has to run before a network scene loads, because the start step takes the file to open from the
// stored "Path".
void connectServices(SettingsStore* settings, const Options& o) {
    anatomyServices().settings = settings;
    netFileServices().settings = settings;
    netFileServices().dataFolder = dataFolder();
    // --open names the file the start step opens, in place of the one used last.
    if (settings && o.open) settings->setString("Path", *o.open);
}

// The demo ships as a network document written by the program itself: on a data folder without
// it, the demo is built in a world of its own and saved there.
void ensureDemoNetwork(const NetworkSceneValues& values) {
    // Making the scratch world current displaces the caller's world, so setUpFace makes its own
    // world current again after this returns.
    World scratch;
    scratch.makeCurrent();
    SettingsStore* settings = netFileServices().settings;
    netFileServices().settings = nullptr;  // writing the demo is not the user's last file
    registerNetworkScenes(scratch, values);
    scratch.loadSceneNow(kStartScene);
    ObjectRef cam = scratch.find("Main Camera");
    StartSceneScript* start = cam ? cam.get<StartSceneScript>() : nullptr;
    // An existing file is left as it is, so the demo is built again only if that file is gone.
    if (start && !fileExists(start->networkFile())) {
        buildDemoNetwork(scratch, start->templates);
        const NetFileResult r = start->SaveNet();
        if (r.failed()) std::fprintf(stderr, "neuroweave: %s\n", r.message.c_str());
    }
    // There is no early return above, so the settings pointer is put back whether the demo was
    // written, was already there or failed to save.
    netFileServices().settings = settings;
}

constexpr int kAnatomyScene = 2;

// The face shown, and the one asked for by a face button, switched between frames.
struct FaceState {
    Face shown = Face::Network;
    Face wanted = Face::Network;
};

// Fills an empty world with one face. The button callbacks just set state.wanted; they must not
// replace the world themselves, since they run inside it.
void setUpFace(World& world, Face face, FaceState& state) {
    connectPointerHooks(world);
    // Both are set to the same face, so a finished switch does not start another one in the next
    // frame.
    state.shown = state.wanted = face;
    if (face == Face::Anatomy) {
        world.registerScene(kAnatomyScene, [&state](World& w) {
            AnatomySceneOptions options;
            options.switchToNetwork = [&state] { state.wanted = Face::Network; };
            buildAnatomyScene(w, options);
        });
        world.loadSceneNow(kAnatomyScene);
        return;
    }
    const NetworkSceneValues values;
    ensureDemoNetwork(values);
    // ensureDemoNetwork left its own scratch world as the current one, and that world is now gone.
    world.makeCurrent();
    registerNetworkScenes(world, values);
    world.loadSceneNow(kStartScene);
    // The network face's way to the anatomy face.
    ObjectRef button = world.create("Face Switch");
    world.keepOnLoad(button);
    button.add<FaceSwitchButton>().onPress = [&state] { state.wanted = Face::Anatomy; };
}

// Keys given on the command line, fed at their game times.
void feedScriptedKeys(const Options& o, double time, double dt) {
    for (const KeyEvent& e : o.keys) {
        // Equal times mean a short press. With dt 0.02 and a press at 0.05, the frame at 0.04
        // leaves the key up, the one at 0.06 puts it down (0.06 < 0.07) and the one at 0.08 lifts
        // it.
        const bool isPress = e.upAt == e.downAt;
        // A press goes down in the first frame at or after its time and up in the next one.
        const bool down = isPress ? (time >= e.downAt && time < e.downAt + dt)
                                  : (time >= e.downAt && time < e.upAt);
        // The key is set on a change of state, not in every frame it is held.
        if (down != input().keyHeld(e.key)) input().setKey(e.key, down);
    }
}

// What every run holds for its whole length: the settings, the world of the face shown, and
// the GUI context.
struct ProgramSession {
    // Members are destroyed in reverse order, so the settings outlive the world. The services hold
    // a plain pointer to them.
    std::unique_ptr<SettingsStore> settings;
    std::unique_ptr<World> world;
    GuiContext gui;

    // The services are connected before the world exists, so scenes loaded into it later find the
    // settings and data folder in place.
    explicit ProgramSession(const Options& o) : settings(openSettings()) {
        connectServices(settings.get(), o);
        world = std::make_unique<World>();
        world->makeCurrent();
        gui.makeCurrent();
    }
};

int runHeadless(const Options& o) {
    ProgramSession session(o);
    auto& world = session.world;
    GuiContext& gui = session.gui;
    // There is no window to ask, so the GUI and the pointer rays work with a fixed size.
    screenSize() = {1280, 720};
    FaceState face;
    setUpFace(*world, o.face, face);

    ActivityTrace trace;
    std::string error;
    if (o.trace && !trace.open(*o.trace, error)) {
        std::fprintf(stderr, "neuroweave: %s\n", error.c_str());
        return 1;
    }
    // Rounds up to whole frames: 1 s at 0.3 s per frame gives 4. The small subtraction keeps a
    // quotient that rounding left a hair above 50 from becoming 51 frames.
    const auto frames = static_cast<long>(std::ceil(o.runSeconds / o.frameDt - 1e-9));
    for (long f = 0; f < frames; ++f) {
        input().beginFrame();
        // Keys are fed before the world begins its frame, so the time passed is one step ahead,
        // the time of the frame about to run.
        feedScriptedKeys(o, world->frameTime() + o.frameDt, o.frameDt);
        world->beginFrame(o.frameDt);
        gui.beginPass(screenSize().width, screenSize().height, static_cast<float>(o.frameDt));
        world->guiPass();
        gui.endPass();
        world->endFrame();
        // Sampled after the frame has ended, so a row shows the state that frame left behind.
        trace.sample(*world);
    }
    // Also succeeds when no trace was opened, so the test needs no check of the option.
    if (!trace.close(error)) {
        std::fprintf(stderr, "neuroweave: %s\n", error.c_str());
        return 1;
    }
    if (o.saveAs) {
        ObjectRef cam = world->find("Main Camera");
        StartSceneScript* start = cam ? cam.get<StartSceneScript>() : nullptr;
        if (!start) {
            std::fprintf(stderr, "neuroweave: --save-as: this face has no network to save\n");
            return 1;
        }
        // The save goes through the start script's own path, which is replaced first so that the
        // network is written to the file given.
        start->PathFile = *o.saveAs;
        const NetFileResult r = start->SaveNet();
        if (r.failed()) {
            std::fprintf(stderr, "neuroweave: %s\n", r.message.c_str());
            return 1;
        }
    }
    std::printf("%s\n", summaryLine(countNetwork(*world)).c_str());
    return 0;
}

int runWindowed(const Options& o) {
    ProgramSession session(o);
    auto& world = session.world;
    GuiContext& gui = session.gui;
    Window window;
    WindowOptions wo;
    wo.maxFps = 120;
    std::string error;
    if (!window.open(wo, error)) {
        std::fprintf(stderr, "neuroweave: cannot open the window: %s\n", error.c_str());
        return 1;
    }
    GlRenderer renderer;
    if (!renderer.init(error)) {
        std::fprintf(stderr, "neuroweave: cannot start the renderer: %s\n", error.c_str());
        return 1;
    }
    InputFeed feed(input(), window);
    window.setInputSink(&feed);
    anatomyServices().setTargetFrameRate = [&window](int fps) { window.setMaxFps(fps); };
    anatomyServices().quit = [&window] { window.requestClose(); };
    FaceState face;
    setUpFace(*world, o.face, face);

    RenderList list;
    int frame = 0;
    auto last = std::chrono::steady_clock::now();
    while (!window.shouldClose()) {
        // The input frame starts before the events are polled, so that what the poll delivers
        // belongs to this frame.
        input().beginFrame();
        window.pollEvents();
        // The GUI and pointer work in window units while the renderer needs pixels; the two sizes
        // differ on high-density displays.
        int w = 0, h = 0, fbw = 0, fbh = 0;
        window.windowSize(w, h);
        window.framebufferSize(fbw, fbh);
        screenSize() = {static_cast<float>(w), static_cast<float>(h)};
        const auto now = std::chrono::steady_clock::now();
        // The step is capped, so after a stall of 2 s the world moves on by 0.1 s instead of
        // jumping.
        const double dt = std::min(0.1, std::chrono::duration<double>(now - last).count());
        last = now;
        // Screenshot runs use a fixed step, so the world time reached depends on the frame count
        // and not on the machine's speed: 30 frames give 0.5 s.
        world->beginFrame(o.screenshot ? 1.0 / 60.0 : dt);
        window.beginGuiFrame();
        gui.beginPass(screenSize().width, screenSize().height, static_cast<float>(dt));
        // The scene is rendered before the GUI pass is drawn, so the GUI lies on top of it.
        collectRenderList(*world, list, screenSize().width, screenSize().height);
        renderer.render(list, fbw, fbh);
        list.clearChanges();
        world->guiPass();
        gui.endPass();
        window.renderGui();
        world->endFrame();
        ++frame;
        // The switch waits until the world's frame has ended, so no callback of the old world is
        // still running when it is destroyed.
        if (face.wanted != face.shown) {
            // A fresh world for the other face: nothing of this one carries over.
            const Face next = face.wanted;
            world.reset();
            world = std::make_unique<World>();
            world->makeCurrent();
            // Entries collected from the destroyed world must not reach the next render.
            list = RenderList{};
            setUpFace(*world, next, face);
        }
        // The picture is taken before the swap, because the back buffer's contents are undefined
        // after it.
        if (o.screenshot && frame >= o.frames) {
            if (!renderer.writePng(*o.screenshot, error)) {
                std::fprintf(stderr, "neuroweave: cannot write the screenshot: %s\n",
                             error.c_str());
                return 1;
            }
            break;
        }
        window.swapBuffers();
    }
    // The renderer's GL objects need the window's context, so it shuts down before the window
    // closes.
    renderer.shutdown();
    window.close();
    return 0;
}

}  // namespace

int runProgram(const Options& o) {
    // The folder and the seed are set before the run starts, because the session opens the
    // settings in its constructor and the scenes are built soon after.
    if (o.dataDir) setDataFolderOverride(std::filesystem::path(*o.dataDir));
    if (o.seed) seedRandom(*o.seed);
    return o.headless ? runHeadless(o) : runWindowed(o);
}

}  // namespace nw
