#pragma once
// The three axis handles of the neuron placement gizmo. Dragging one moves the gizmo (the
// handle's parent) along the handle's axis; the handle and its partner, the other half of the
// axis cross, light up while the drag runs.

#include <cstdint>

#include "platform/component.hpp"
#include "platform/math_types.hpp"

namespace nw {

// What the three handle kinds share; they differ in the axis, its colour and the partner's name.
struct GizmaEnterHandle : Component {
    Vec3 position0{0};
    Vec3 position1{0};
    bool _ActionMouve = false;

    bool ActionMouve() const { return _ActionMouve; }

    void onPointerEnter();
    void onPointerExit();

    // Axis colours: x red, y green, z blue.
    static Rgba8 axisColor(int axis);

  protected:
    explicit GizmaEnterHandle(int axis) : axis_(static_cast<std::uint8_t>(axis)) {}

    // Stores the value and recolours both lines of the axis; true also records the grab.
    void setActionMouve(bool value, ObjectRef partner);
    void startWith(ObjectRef partner);
    void updateWith(ObjectRef partner);
    void pointerDownWith(ObjectRef partner);

  private:
    void drag();

    std::uint8_t axis_;
};

struct GizmaEnterX : GizmaEnterHandle {
    ObjectRef X2;
    GizmaEnterX() : GizmaEnterHandle(0) {}
    using GizmaEnterHandle::ActionMouve;
    void ActionMouve(bool value) { setActionMouve(value, X2); }
    void start() { startWith(X2); }
    void update() { updateWith(X2); }
    void onPointerDown() { pointerDownWith(X2); }
};

struct GizmaEnterY : GizmaEnterHandle {
    ObjectRef Y2;
    GizmaEnterY() : GizmaEnterHandle(1) {}
    using GizmaEnterHandle::ActionMouve;
    void ActionMouve(bool value) { setActionMouve(value, Y2); }
    void start() { startWith(Y2); }
    void update() { updateWith(Y2); }
    void onPointerDown() { pointerDownWith(Y2); }
};

struct GizmaEnterZ : GizmaEnterHandle {
    ObjectRef Z2;
    GizmaEnterZ() : GizmaEnterHandle(2) {}
    using GizmaEnterHandle::ActionMouve;
    void ActionMouve(bool value) { setActionMouve(value, Z2); }
    void start() { startWith(Z2); }
    void update() { updateWith(Z2); }
    void onPointerDown() { pointerDownWith(Z2); }
};

}  // namespace nw
