/*
 * Paints the gradient with an extra camera that sees only one layer, where a single coloured quad
 * stands. The main camera gives up that layer and stops clearing colour, so it draws over the
 * gradient instead of erasing it. Without a camera on its own object the component prints an error
 * and builds nothing.
 */
#include "scene/gradient_background.hpp"

#include <algorithm>
#include <cstdio>

#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace nw {

namespace {
Rgba8 toBytes(RgbaF c) {
    auto b = [](float f) {
        // Adding 0.5 rounds to the nearest byte, so 0.5 becomes 128; clamping first keeps the cast
        // in range.
        return static_cast<std::uint8_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    return {b(c.r), b(c.g), b(c.b), b(c.a)};
}
}  // namespace

void GradientBackground::onCreate() {
    // Keeps the shift below within 32 bits.
    gradientLayer = std::clamp(gradientLayer, 0, 31);
    Camera* main = get<Camera>();
    if (!main) {
        std::fprintf(stderr, "%s\n", kMissingCameraError);
        return;
    }
    const std::uint32_t bit = 1u << gradientLayer;
    main->clear = Camera::Clear::DepthOnly;
    main->layerMask &= ~bit;

    World& w = world();
    ObjectRef camObject = w.create("Gradient Cam");
    Camera& gradientCam = camObject.add<Camera>();
    gradientCam.depth = main->depth - 1;
    gradientCam.layerMask = bit;
    gradientCam.fieldOfView = 60;
    gradientCam.clear = Camera::Clear::Color;
    // The plane's edge can fall a fraction of a pixel short of the screen's top row under
    // multisampling; clearing to the top colour hides that seam.
    gradientCam.clearColor = topColor;

    ObjectRef plane = w.create("Gradient Plane");
    plane.setLayer(static_cast<std::uint32_t>(gradientLayer));
    VertexColorMesh& mesh = plane.add<VertexColorMesh>();
    // At distance 1 a 60 degree view reaches tan(30°) = 0.577 up and down, so the quad just fills
    // the height; 100 to each side leaves ample width.
    mesh.vertices = {{-100, 0.577f, 1}, {100, 0.577f, 1}, {-100, -0.577f, 1}, {100, -0.577f, 1}};
    const Rgba8 top = toBytes(topColor), bottom = toBytes(bottomColor);
    mesh.colors = {top, top, bottom, bottom};
    mesh.indices = {0, 1, 2, 1, 3, 2};
}

}  // namespace nw
