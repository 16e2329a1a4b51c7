/*
 * Turns pointer input into a new half-size for the area gizmo. A left press on a handle records
 * the grab, later updates place the handle anew from that grab while the button stays down, and
 * the first update that finds the button up ends the drag. The handle moves only itself and leaves
 * the rest to its parent.
 */
#include "scene/box_gizma.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/input.hpp"
#include "platform/message.hpp"
#include "platform/render_components.hpp"
#include "scene/gizmo_drag.hpp"

namespace nw {
namespace {

constexpr int kLeftButton = 0;

const std::array<MessageId, 3> kHalfSizeMessages = {MessageId("ActionX"), MessageId("ActionY"),
                                                    MessageId("ActionZ")};

}  // namespace

void BoxGizmaHandle::ActionMouve(bool value) {
    _ActionMouve = value;
    if (!value) return;
    const Grab g = grabAt(gameObject().position(), dragAxis(axis_));
    position0 = g.position0;
    position1 = g.position1;
}

void BoxGizmaHandle::start() {
    _ActionMouve = false;
}

void BoxGizmaHandle::update() {
    // The release is polled here, not taken from a pointer event, so the drag also ends when the
    // pointer has left the handle.
    if (!input().pointerHeld(kLeftButton) && _ActionMouve) {
        ActionMouve(false);
        setColor(gizmo_look::kAreaHandleIdle);
    }
    if (_ActionMouve) drag();
}

void BoxGizmaHandle::drag() {
    const ObjectRef self = gameObject();
    const ObjectRef gizmo = self.parent();
    // The limit and the half-size are both measured from the gizmo: without one there is
    // nothing to size.
    if (!gizmo) return;
    const DragAxis axis = dragAxis(axis_);
    std::optional<Vec3> p = dragPosition(axis, self.position(), position0, position1);
    if (!p) return;
    const float centre = gizmo.position()[axis.index];
    float& along = (*p)[axis.index];
    // With the centre at 5, a plus handle stops at 15 and a minus handle at -5, so the two cannot
    // swap sides.
    along = Plus ? std::max(along, centre + kMinHalfSize) : std::min(along, centre - kMinHalfSize);
    self.setPosition(*p);
    // Read after the move: a minus handle now at local -25 reports 25.
    gizmo.send(kHalfSizeMessages[axis_], std::abs(self.localPosition()[axis.index]));
}

void BoxGizmaHandle::onPointerEnter() {
    if (!_ActionMouve) setColor(gizmo_look::kAreaHandleHover);
}

void BoxGizmaHandle::onPointerExit() {
    if (!_ActionMouve) setColor(gizmo_look::kAreaHandleIdle);
}

void BoxGizmaHandle::onPointerDown() {
    if (input().pointerPressed(kLeftButton)) ActionMouve(true);
}

void BoxGizmaHandle::setColor(Rgba8 color) {
    if (MeshRenderer* mesh = get<MeshRenderer>()) mesh->color = toFloat(color);
}

}  // namespace nw
