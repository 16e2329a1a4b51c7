/*
 * Assembles both gizmos from child objects, components and the references between them. Each
 * builder creates and places the parent first, then adds the children at local positions under it,
 * and hides the finished object last. The axis number passed beside each handle type must match
 * the one that type's constructor sets, since the number places the geometry while the type steers
 * the drag.
 */
#include "scene/gizmo_objects.hpp"

#include <string_view>

#include "platform/collider.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"
#include "scene/area_gizma.hpp"
#include "scene/box_gizma.hpp"
#include "scene/gizma_enter.hpp"

namespace nw {
namespace {

Vec3 onAxis(int axis, float distance) {
    Vec3 v(0);
    v[axis] = distance;
    return v;
}

template <class Handle>
ObjectRef makeAreaHandle(World& w, ObjectRef gizmo, std::string_view name, int axis, bool plus,
                         const GizmoSceneValues& v) {
    ObjectRef h = w.create(name, gizmo);
    h.setLocalPosition(onAxis(axis, plus ? v.areaHalfSize : -v.areaHalfSize));
    h.setLocalScale(Vec3(v.areaHandleSize));
    MeshRenderer& mesh = h.add<MeshRenderer>();
    mesh.shape = MeshRenderer::Shape::Box;
    mesh.color = toFloat(gizmo_look::kAreaHandleIdle);
    Collider& c = h.add<Collider>();
    c.shape = Collider::Shape::Box;
    c.size = Vec3(1);  // scaled by the handle to its mesh
    c.refresh();
    // Has to agree with the sign of the position above: the handle's drag is clamped to the side
    // that Plus names.
    h.add<Handle>().Plus = plus;
    return h;
}

ObjectRef makePreview(World& w, ObjectRef gizmo, std::string_view name, MeshRenderer::Shape shape,
                      Vec3 scale, RgbaF color) {
    ObjectRef p = w.create(name, gizmo);
    p.setLayer(layers::kVolumes);
    p.setLocalScale(scale);
    MeshRenderer& mesh = p.add<MeshRenderer>();
    mesh.shape = shape;
    mesh.color = color;
    return p;
}

LineRenderer& addAxisLine(ObjectRef o, int axis, float length, const GizmoSceneValues& v) {
    LineRenderer& line = o.add<LineRenderer>();
    line.setUseWorldSpace(false);
    // The points are local, so the line moves with its object; a negative length, as the partners
    // use, runs it towards the negative side.
    line.setPoints(Vec3(0), onAxis(axis, length));
    line.setWidths(v.axisLineWidth, v.axisLineWidth);
    line.setColors(GizmaEnterHandle::axisColor(axis), GizmaEnterHandle::axisColor(axis));
    return line;
}

// The handle sits at the gizmo's centre, so a drag that sets the gizmo from the handle's
// position does not make it jump.
template <class Handle>
Handle& makeAxisHandle(World& w, ObjectRef gizmo, std::string_view name,
                       std::string_view partnerName, int axis, const GizmoSceneValues& v,
                       ObjectRef& partner) {
    ObjectRef h = w.create(name, gizmo);
    addAxisLine(h, axis, v.axisLength, v);
    Collider& c = h.add<Collider>();
    c.shape = Collider::Shape::Box;
    // For x with length 15 and thickness 2 the box gets centre (7.5, 0, 0) and size (15, 2, 2), so
    // it spans 0 to 15 along the line.
    c.center = onAxis(axis, 0.5f * v.axisLength);
    c.size = Vec3(v.axisColliderThickness);
    c.size[axis] = v.axisLength;
    c.refresh();
    // The partner gets a line but no collider or handle component, so only the positive half can
    // be grabbed.
    partner = w.create(partnerName, gizmo);
    addAxisLine(partner, axis, -v.axisLength, v);
    return h.add<Handle>();
}

}  // namespace

ObjectRef buildAreaGizmo(World& w, Vec3 position, const GizmoSceneValues& v) {
    w.makeCurrent();
    ObjectRef gizmo = w.create("Gizma");
    gizmo.setPosition(position);
    AreaGizma& g = gizmo.add<AreaGizma>();
    g.BoxPX = makeAreaHandle<BoxGizmaX>(w, gizmo, "BoxPX", 0, true, v);
    g.BoxMX = makeAreaHandle<BoxGizmaX>(w, gizmo, "BoxMX", 0, false, v);
    g.BoxPY = makeAreaHandle<BoxGizmaY>(w, gizmo, "BoxPY", 1, true, v);
    g.BoxMY = makeAreaHandle<BoxGizmaY>(w, gizmo, "BoxMY", 1, false, v);
    g.BoxPZ = makeAreaHandle<BoxGizmaZ>(w, gizmo, "BoxPZ", 2, true, v);
    g.BoxMZ = makeAreaHandle<BoxGizmaZ>(w, gizmo, "BoxMZ", 2, false, v);
    // Both preview meshes are one unit across, so a half-size of 10 needs a scale of 20.
    const Vec3 size(2 * v.areaHalfSize);
    g.ChildBox =
        makePreview(w, gizmo, "ChildBox", MeshRenderer::Shape::Box, size, v.boxPreviewColor);
    g.ChildBall =
        makePreview(w, gizmo, "ChildBall", MeshRenderer::Shape::Ball, size, v.ballPreviewColor);
    g.Radiys = g.S = g.H = g.L = v.areaHalfSize;
    // Comes after ChildBox and ChildBall are set, since it switches between the two previews.
    g.BallOnOff(v.areaStartsAsBall);
    gizmo.setActive(false);
    return gizmo;
}

ObjectRef buildPlacementGizmo(World& w, Vec3 position, const GizmoSceneValues& v) {
    w.makeCurrent();
    ObjectRef gizmo = w.create("GizmaNeiron");
    gizmo.setPosition(position);
    ObjectRef partner;
    // The call writes the new partner into the shared variable, which the next call overwrites, so
    // it is copied into X2 at once.
    makeAxisHandle<GizmaEnterX>(w, gizmo, "GizmaX", "GizmaX2", 0, v, partner).X2 = partner;
    makeAxisHandle<GizmaEnterY>(w, gizmo, "GizmaY", "GizmaY2", 1, v, partner).Y2 = partner;
    makeAxisHandle<GizmaEnterZ>(w, gizmo, "GizmaZ", "GizmaZ2", 2, v, partner).Z2 = partner;
    gizmo.setActive(false);
    return gizmo;
}

}  // namespace nw
