#pragma once
// Builds the two editing gizmos into a world: the area gizmo that sizes a new area and the
// neuron placement gizmo that marks where a new neuron goes. Both are built hidden: the editor
// shows each one at the camera target while its mode is on.
//
// Every look the gizmos' components leave to the scene is in GizmoSceneValues. The area gizmo's
// sizes there are also given to AreaGizma, so the handles, the previews and the sizes the area
// panel reads agree from the first frame.

#include "platform/math_types.hpp"
#include "platform/object_ref.hpp"

namespace nw {

class World;

struct GizmoSceneValues {
    // --- area gizmo "Gizma" ---
    float areaHalfSize = 10;   // handles at plus or minus this; box and ball twice it across
    float areaHandleSize = 3;  // edge of each handle's cube, mesh and collider alike
    RgbaF boxPreviewColor{0.35f, 0.75f, 1.0f, 0.25f};
    RgbaF ballPreviewColor{0.35f, 1.0f, 0.6f, 0.25f};
    bool areaStartsAsBall = false;

    // --- neuron placement gizmo "GizmaNeiron" ---
    // Each handle's line and collider run this far from the gizmo's centre along +axis; its
    // partner's line runs as far along -axis.
    float axisLength = 15;
    float axisLineWidth = 0.8f;
    float axisColliderThickness = 2;  // the collider's cross-section, so the line is easy to hit
};

// The object carries AreaGizma; its children are the handles "BoxPX", "BoxMX", "BoxPY",
// "BoxMY", "BoxPZ", "BoxMZ" (default layer, with box colliders for the pointer) and the previews
// "ChildBox" and "ChildBall" (meshes only, on the volumes layer, so they never hide a handle or a
// neuron from the pointer).
ObjectRef buildAreaGizmo(World& world, Vec3 position, const GizmoSceneValues& values = {});

// The object's children are the handles "GizmaX", "GizmaY", "GizmaZ" at the gizmo's centre
// (carrying GizmaEnterX, GizmaEnterY, GizmaEnterZ, each with its line and a box collider along
// +axis) and their partners "GizmaX2", "GizmaY2", "GizmaZ2" with the lines along -axis.
ObjectRef buildPlacementGizmo(World& world, Vec3 position, const GizmoSceneValues& values = {});

}  // namespace nw
