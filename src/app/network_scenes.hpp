#pragma once
// The two scenes of the network face, built in code: the start scene with the main camera and
// the camera target, and the network scene (index 1) with the editor object, the global area,
// the three blocks and the templates.

#include "platform/math_types.hpp"
#include "platform/world.hpp"

namespace nw {

// Every value of these scenes that the components leave to the scene, in one place.
struct NetworkSceneValues {
    // Start scene.
    Vec3 cameraStart{0, 0, -620};
    float cameraDistance = 620;  // the three blocks and the demo fit the view
    Vec3 targetStart{0, 0, 0};
    Vec3 targetScale{40, 30, 10};
    RgbaF targetColor{1.0f, 0.85f, 0.3f, 0.12f};
    std::string demoFileName = "demo";  // the file the first start opens
    // Network scene.
    Vec3 blocksPosition{0, 0, 0};
};

inline constexpr int kStartScene = 0;
inline constexpr int kNetworkScene = 1;

void registerNetworkScenes(World& world, const NetworkSceneValues& values = {});

}  // namespace nw
