#pragma once
// What the drag handles of both gizmos share: the pointer ray from the main camera, the grab
// taken when a drag begins, and where the pointer meets a handle's drag plane in later frames.

#include <optional>

#include "platform/math_types.hpp"

namespace nw {

// The coordinate a handle moves and the plane its drag runs on. The plane contains the axis
// and faces a camera that looks roughly along +z: x and y drag on a vertical plane, z on the
// horizontal one.
struct DragAxis {
    int index = 0;  // 0 x, 1 y, 2 z
    Vec3 planeNormal{0, 0, 1};
};

DragAxis dragAxis(int index);

// The ray from the main camera through the pointer, for the screen the scene is shown at; none
// without a main camera.
std::optional<Ray> pointerRay();

struct Grab {
    Vec3 position0{0};  // the handle's world position when the drag began
    Vec3 position1{0};  // grab offset: the handle's position minus the point grabbed
};

// The point grabbed is where the pointer ray first hits a collider within 1000 units. The ray
// normally hits the handle itself, since the press came through it; when it misses (the object
// under the pointer was found further away than that), the point where the pointer meets the
// drag plane stands in, so the handle stays put instead of jumping by a stale offset.
Grab grabAt(Vec3 handlePosition, const DragAxis& axis);

// The handle's position for this frame: position0 with the axis coordinate taken from where the
// pointer ray meets the drag plane through planePoint, plus the grab offset. None when the ray is
// parallel to the plane or meets it behind the camera.
std::optional<Vec3> dragPosition(const DragAxis& axis, Vec3 planePoint, Vec3 position0,
                                 Vec3 position1);

}  // namespace nw
