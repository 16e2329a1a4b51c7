/*
 * Moves the whole placement gizmo by dragging one of its axis lines. A press goes through
 * setActionMouve, which lights both halves of the axis and records the grab; updates then drag the
 * parent until the button is found up, when the same method restores the idle fade. The per-axis
 * types only supply the partner line.
 */
#include "scene/gizma_enter.hpp"

#include "platform/input.hpp"
#include "platform/render_components.hpp"
#include "scene/gizmo_drag.hpp"

namespace nw {
namespace {

constexpr int kLeftButton = 0;
constexpr std::uint8_t kIdleNear = 100;  // the line fades from its first end to its second
constexpr std::uint8_t kIdleFar = 30;
constexpr std::uint8_t kLit = 255;

Rgba8 withAlpha(Rgba8 c, std::uint8_t a) {
    c.a = a;
    return c;
}

void colorLine(ObjectRef o, Rgba8 axis, std::uint8_t first, std::uint8_t second) {
    if (!o) return;
    if (LineRenderer* line = o.get<LineRenderer>()) {
        line->setColors(withAlpha(axis, first), withAlpha(axis, second));
    }
}

}  // namespace

Rgba8 GizmaEnterHandle::axisColor(int axis) {
    switch (axis) {
        case 0:
            return {255, 0, 0, 255};
        case 1:
            return {0, 255, 0, 255};
        default:
            return {0, 0, 255, 255};
    }
}

void GizmaEnterHandle::setActionMouve(bool value, ObjectRef partner) {
    _ActionMouve = value;
    const Rgba8 c = axisColor(axis_);
    const std::uint8_t first = value ? kLit : kIdleNear;
    const std::uint8_t second = value ? kLit : kIdleFar;
    colorLine(gameObject(), c, first, second);
    colorLine(partner, c, first, second);
    if (!value) return;
    const Grab g = grabAt(gameObject().position(), dragAxis(axis_));
    position0 = g.position0;
    position1 = g.position1;
}

void GizmaEnterHandle::startWith(ObjectRef partner) {
    setActionMouve(false, partner);
}

void GizmaEnterHandle::updateWith(ObjectRef partner) {
    // Checked before the drag, so the frame that sees the release no longer moves the gizmo.
    if (!input().pointerHeld(kLeftButton) && _ActionMouve) setActionMouve(false, partner);
    if (_ActionMouve) drag();
}

void GizmaEnterHandle::pointerDownWith(ObjectRef partner) {
    if (input().pointerPressed(kLeftButton)) setActionMouve(true, partner);
}

void GizmaEnterHandle::drag() {
    const ObjectRef self = gameObject();
    const ObjectRef gizmo = self.parent();
    if (!gizmo) return;
    const std::optional<Vec3> p =
        dragPosition(dragAxis(axis_), self.position(), position0, position1);
    // The handle is a child and moves along with the gizmo; position0 stays as it was at the
    // press, which keeps the movement from adding up over frames.
    if (p) gizmo.setPosition(*p);
}

void GizmaEnterHandle::onPointerEnter() {
    // Hovering lights this half only; the partner joins in once a drag starts.
    if (!_ActionMouve) colorLine(gameObject(), axisColor(axis_), kLit, kLit);
}

void GizmaEnterHandle::onPointerExit() {
    if (!_ActionMouve) colorLine(gameObject(), axisColor(axis_), kIdleNear, kIdleFar);
}

}  // namespace nw
