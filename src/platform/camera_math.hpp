#pragma once
// Perspective camera math shared by picking, screen labels and the renderer.
//
// Conventions: the camera looks along its local +z axis with +y up and +x to the screen's right
// (a left-handed frame, the usual one in game engines). Screen points are in pixels with the
// origin at the bottom left. viewMatrix and projectionMatrix are for OpenGL: the view matrix
// flips z into OpenGL's right-handed eye space (looking down -z), and the projection maps depth to
// clip space -1..1, so projection * view draws exactly the picture worldToScreenPoint describes.

#include "platform/math_types.hpp"

namespace nw {

struct CameraView {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    float fovYDegrees = 60;
    float nearClip = 0.3f;
    float farClip = 1000;
    // Pixels; both must be positive.
    float screenWidth = 1;
    float screenHeight = 1;
};

Vec3 cameraRight(const CameraView& view);
Vec3 cameraUp(const CameraView& view);
Vec3 cameraForward(const CameraView& view);

// World to OpenGL eye space (right-handed, looking down -z).
Mat4 viewMatrix(const CameraView& view);
// OpenGL perspective projection of the view's field of view, aspect and clip planes.
Mat4 projectionMatrix(const CameraView& view);

// Signed distance of the point in front of the camera along its forward axis.
float cameraDepth(const CameraView& view, Vec3 world);

// x and y in pixels (origin bottom left), z the depth along the forward axis in world units.
// Points behind the camera get a negative z, and their x and y come out mirrored through the
// screen centre; a point in the camera's own plane (z = 0) has no finite x and y.
Vec3 worldToScreenPoint(const CameraView& view, Vec3 world);

// The ray from the near plane through the pixel, pointing away from the camera position: its
// origin is where the pixel lies on the near plane, its direction unit length.
Ray screenPointToRay(const CameraView& view, Vec2 pixelBottomLeft);

}  // namespace nw
