#pragma once
// The scene as the cameras see it: the main camera's view for picking, and the render list the
// renderer draws, filled from the rendering components.

#include <optional>

#include "platform/camera_math.hpp"
#include "platform/object_ref.hpp"
#include "platform/render_list.hpp"

namespace nw {

class World;
struct Camera;

// The view of a camera object for a screen of the given size.
CameraView cameraViewOf(ObjectRef cameraObject, const Camera& camera, float screenW, float screenH);

// The active camera marked as main (the first one found), if any.
ObjectRef findMainCamera(World& world);
std::optional<CameraView> mainCameraView(World& world, float screenW, float screenH);

// The screen size the scene is shown at: the window's, or a fixed one when headless.
struct ScreenSize {
    float width = 1280, height = 720;
};
ScreenSize& screenSize();

// Rebuilds the render list from the scene's rendering components.
void collectRenderList(World& world, RenderList& list, float screenW, float screenH);

}  // namespace nw
