#pragma once
// A full-screen vertical colour gradient drawn behind the scene by a second camera.

#include "platform/component.hpp"
#include "platform/math_types.hpp"

namespace nw {

struct GradientBackground : Component {
    RgbaF topColor{0, 0, 1, 1};
    RgbaF bottomColor{1, 1, 1, 1};
    int gradientLayer = 7;

    // Builds the gradient camera and plane once, when the component is created on the camera.
    void onCreate();

    static constexpr const char* kMissingCameraError =
        "Must attach GradientBackground script to the camera";
};

}  // namespace nw
