#include "app/network_scenes.hpp"

#include "app/key_help_overlay.hpp"
#include "io/io_blocks.hpp"
#include "neuron/neuron_templates.hpp"
#include "platform/collider.hpp"
#include "platform/render_components.hpp"
#include "scene/gradient_background.hpp"
#include "scene/muve_cam.hpp"
#include "scene/target_cam_script.hpp"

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
    const TargetCamScript& keys = target.add<TargetCamScript>();

    ObjectRef cam = w.create("Main Camera");
    cam.setPosition(v.cameraStart);
    Camera& camera = cam.add<Camera>();
    camera.isMain = true;
    camera.farClip = 5000;
    MuveCam& orbit = cam.add<MuveCam>();
    orbit.target = target;
    orbit.distance = v.cameraDistance;
    cam.add<GradientBackground>();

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
        name(io.triggerKey) + ": fire the receptors",
        name(io.repeatKey) + ": receptors fire every frame (repeat mode)",
        name(io.editKey) + ": receptor edit mode",
        "1 .. 9, 0: hold to stimulate an entry letter's neuron",
        "Click a receptor: select it and set its force",
    };

    // Until the start-up component lands, the start scene hands over to the network scene
    // itself and keeps its objects.
    for (const char* name : {"Target", "Gradient Cam", "Gradient Plane"})
        if (ObjectRef o = w.find(name)) w.keepOnLoad(o);
    w.keepOnLoad(cam);
    w.loadScene(kNetworkScene);
}

void buildNetworkScene(World& w, const NetworkSceneValues& v) {
    w.create("Manager");
    createNeuronTemplates();
    buildIoBlocks(w, v.blocksPosition);
}

}  // namespace

void registerNetworkScenes(World& world, const NetworkSceneValues& values) {
    world.registerScene(kStartScene, [values](World& w) { buildStartScene(w, values); });
    world.registerScene(kNetworkScene, [values](World& w) { buildNetworkScene(w, values); });
}

}  // namespace nw
