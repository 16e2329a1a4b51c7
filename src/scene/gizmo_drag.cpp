/*
 * Converts the pointer's screen position into movement along one axis. A drag calls grabAt once
 * and passes the stored result to dragPosition in every frame, so each position is computed afresh
 * from the grab and not from the previous frame's result.
 */
#include "scene/gizmo_drag.hpp"

#include "platform/camera_math.hpp"
#include "platform/input.hpp"
#include "platform/physics_scene.hpp"
#include "platform/physics_world.hpp"
#include "platform/scene_view.hpp"
#include "platform/world.hpp"

namespace nw {
namespace {

constexpr float kGrabRayLength = 1000;

std::optional<Vec3> planeMeeting(const Ray& ray, const DragAxis& axis, Vec3 planePoint) {
    const std::optional<float> t = rayPlane(ray, axis.planeNormal, planePoint);
    if (!t) return std::nullopt;
    return ray.at(*t);
}

}  // namespace

DragAxis dragAxis(int index) {
    // The normal has to be perpendicular to the axis: (0, 0, 1) serves x and y, but for z it would
    // be the axis itself.
    return {index, index == 2 ? Vec3(0, 1, 0) : Vec3(0, 0, 1)};
}

std::optional<Ray> pointerRay() {
    const ScreenSize s = screenSize();
    const std::optional<CameraView> view = mainCameraView(world(), s.width, s.height);
    if (!view) return std::nullopt;
    return screenPointToRay(*view, input().pointerPosition());
}

Grab grabAt(Vec3 handlePosition, const DragAxis& axis) {
    Grab g;
    g.position0 = handlePosition;
    Vec3 grabbed = handlePosition;
    if (const std::optional<Ray> ray = pointerRay()) {
        if (auto hit = world().physics().raycast(*ray, kGrabRayLength, layers::kQueryMask))
            grabbed = hit->point;
        else if (auto meet = planeMeeting(*ray, axis, handlePosition))
            grabbed = *meet;
    }
    // Without a ray or a meeting point, grabbed is still the handle's position and the offset is
    // zero.
    g.position1 = g.position0 - grabbed;
    return g;
}

std::optional<Vec3> dragPosition(const DragAxis& axis, Vec3 planePoint, Vec3 position0,
                                 Vec3 position1) {
    const std::optional<Ray> ray = pointerRay();
    if (!ray) return std::nullopt;
    const std::optional<Vec3> meet = planeMeeting(*ray, axis, planePoint);
    if (!meet) return std::nullopt;
    Vec3 p = position0;
    // A handle at x = 10 grabbed at 9 has offset 1; with the pointer at 14 it goes to 15, while y
    // and z stay as in position0.
    p[axis.index] = (*meet)[axis.index] + position1[axis.index];
    return p;
}

}  // namespace nw
