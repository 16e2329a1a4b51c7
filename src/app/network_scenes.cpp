/*
 * Builds the network face's two scenes in code and registers them under their indices. The start
 * scene makes the camera, its target and the component that opens the first file; the network
 * scene makes the editor objects, gizmos, blocks and templates. The two meet in StartSceneScript,
 * which sits on the camera: the network scene looks it up by name and gives it the templates and
 * the manager it needs for loading. Object names are therefore part of the contract between the
 * scenes.
 */
#include "app/network_scenes.hpp"

#include "app/key_help_overlay.hpp"
#include "editor/manager_area.hpp"
#include "io/io_blocks.hpp"
#include "netfile/start_scene_script.hpp"
#include "neuron/manager_script.hpp"
#include "neuron/neuron_templates.hpp"
#include "platform/collider.hpp"
#include "platform/render_components.hpp"
#include "scene/gizmo_objects.hpp"
#include "scene/gradient_background.hpp"
#include "scene/muve_cam.hpp"
#include "scene/target_cam_script.hpp"
#include "scripting/manager_scripting.hpp"

namespace nw {

namespace {

void buildStartScene(World& w, const NetworkSceneValues& v) {
    ObjectRef target = w.create("Target");
    target.setPosition(v.targetStart);
    target.setLocalScale(v.targetScale);
    target.setLayer(layers::kVolumes);
    MeshRenderer& box = target.add<MeshRenderer>();
    box.shape = MeshRenderer::Shape::Box;
    box.color = v.targetColor;
    box.wireframe = true;
    // This reference is used again below: the help text reads its key fields, so the list follows
    // the component's own settings.
    TargetCamScript& keys = target.add<TargetCamScript>();
    // The generator's templates live as long as the target, which outlasts every network scene.
    const NeuronTemplates generator = createNeuronTemplates();
    // Without this the target would hold references to templates that vanish with the start scene.
    for (ObjectRef kept : {generator.neiron, generator.sinaps, generator.boxArea})
        w.keepOnLoad(kept);
    keys.templateNeiron = generator.neiron;
    keys.templateSinaps = generator.sinaps;
    keys.templateAreaBox = generator.boxArea;

    ObjectRef cam = w.create("Main Camera");
    cam.setPosition(v.cameraStart);
    Camera& camera = cam.add<Camera>();
    camera.isMain = true;
    camera.farClip = 5000;
    MuveCam& orbit = cam.add<MuveCam>();
    orbit.target = target;
    // Agrees with the camera's start position: z -620 and a target at the origin are 620 apart.
    // Change these values together.
    orbit.distance = v.cameraDistance;
    cam.add<GradientBackground>();

    // Default values, read here just for the key names in the list.
    const IoSceneValues io;
    auto name = [](Key k) { return std::string(keyName(k)); };
    cam.add<KeyHelpOverlay>().lines = {
        "Right drag: orbit the camera around the target",
        "Middle drag: pan the target",
        "Wheel: zoom",
        name(keys.Code1) + ": show or hide the target box",
        name(keys.CodeHorizonPlus) + " / " + name(keys.CodeHorizonMinus) +
            ": widen / narrow the target box",
        name(keys.CodeVerticalPlus) + " / " + name(keys.CodeVerticalMinus) +
            ": heighten / lower the target box",
        name(keys.CodeRun) + ": build a layered area in the target box",
        name(keys.CodeRun) + ": build a layered area at the target box",
        name(io.triggerKey) + ": fire the receptors",
        name(io.repeatKey) + ": receptors fire every frame (repeat mode)",
        name(io.editKey) + ": receptor edit mode",
        "1 .. 9, 0: hold to stimulate an entry letter's neuron",
        "Click a receptor: select it and set its force",
        "Edit: place a neuron at the gizmo; click a neuron to select it",
        "Edit Area: make a box or ball area; Edit Script: rules",
    };

    // Last: its creation keeps the camera and its companions and hands over to the network
    // scene, whose start step then opens the file.
    cam.add<StartSceneScript>().PathFile = v.demoFileName;
}

void buildNetworkScene(World& w, const NetworkSceneValues& v) {
    // The demo builder finds this object by its name, so a rename must be made there too.
    ObjectRef manager = w.create("Manager");
    ManagerScript& editor = manager.add<ManagerScript>();
    ManagerArea& areaEditor = manager.add<ManagerArea>();
    manager.add<ManagerScripting>();
    // A second set of templates, made for this scene and separate from the generator's kept set.
    const NeuronTemplates t = createNeuronTemplates();
    // Both editors get the same global area, here and below, so they work on one object.
    areaEditor.GlobalArea = t.globalArea;
    areaEditor.templateAreaBox = t.boxArea;
    areaEditor.templateAreaBall = t.ballArea;
    areaEditor.Gizma = buildAreaGizmo(w, Vec3(0));
    // Must run before the "Eye" lookup below, which searches by name for an object that has to
    // exist by then.
    buildIoBlocks(w, v.blocksPosition);
    editor.templateNeiron = t.neiron;
    editor.templateSinaps = t.sinaps;
    editor.GlobalArea = t.globalArea;
    editor.GizmaNeiron = buildPlacementGizmo(w, Vec3(0));
    editor.EyeObject = w.find("Eye");
    // The selection marker: a pale halo around the selected neuron, out of the pointer's way.
    editor.SelP = w.create("SelP");
    editor.SelP.setLayer(layers::kIgnoreRaycast);
    SpriteRenderer& halo = editor.SelP.add<SpriteRenderer>();
    // An alpha of 70 out of 255, about 27 percent, lets the neuron show through.
    halo.color = Rgba8{255, 255, 255, 70};
    halo.size = 1.2f;
    // Hidden at first, as nothing is selected yet.
    editor.SelP.setActive(false);
    // The start-up component clones loaded items from this scene's templates.
    if (ObjectRef cam = w.find("Main Camera")) {
        if (StartSceneScript* start = cam.get<StartSceneScript>()) {
            // Filled by position, with the ball template before the box one. All are object
            // references, so a swapped pair would still compile and clone the wrong kind of area.
            start->templates = {t.neiron, t.sinaps, t.ballArea, t.boxArea};
            start->ManagerOject = manager;
        }
    }
}

}  // namespace

void registerNetworkScenes(World& world, const NetworkSceneValues& values) {
    // The values are captured by copy because the builder may run after this call has returned,
    // when a defaulted argument no longer exists.
    world.registerScene(kStartScene, [values](World& w) { buildStartScene(w, values); });
    world.registerScene(kNetworkScene, [values](World& w) { buildNetworkScene(w, values); });
}

}  // namespace nw
