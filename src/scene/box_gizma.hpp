#pragma once
// The six drag handles of the area gizmo. Dragging one moves it along its axis, never closer
// than 10 to the gizmo's centre, and tells the gizmo the new half-size ("ActionX", "ActionY" or
// "ActionZ"), which moves the opposite handle to the mirror position and resizes the preview.

#include <cstdint>

#include "platform/component.hpp"
#include "platform/math_types.hpp"

namespace nw {

namespace gizmo_look {
inline constexpr Rgba8 kAreaHandleIdle{255, 255, 0, 100};   // translucent yellow
inline constexpr Rgba8 kAreaHandleHover{255, 255, 0, 255};  // opaque yellow
}  // namespace gizmo_look

// What the three handle kinds share; they differ only in the axis they move.
struct BoxGizmaHandle : Component {
    bool Plus = false;  // on the positive side of its axis
    Vec3 position0{0};
    Vec3 position1{0};
    bool _ActionMouve = false;

    bool ActionMouve() const { return _ActionMouve; }
    // Setting true records the grab: the handle's position and the offset to the point grabbed.
    void ActionMouve(bool value);

    void start();
    void update();
    void onPointerEnter();
    void onPointerExit();
    void onPointerDown();

    // How close a handle may come to the gizmo's centre along its axis.
    static constexpr float kMinHalfSize = 10;

  protected:
    explicit BoxGizmaHandle(int axis) : axis_(static_cast<std::uint8_t>(axis)) {}

  private:
    void drag();
    void setColor(Rgba8 color);

    std::uint8_t axis_;
};

struct BoxGizmaX : BoxGizmaHandle {
    BoxGizmaX() : BoxGizmaHandle(0) {}
};
struct BoxGizmaY : BoxGizmaHandle {
    BoxGizmaY() : BoxGizmaHandle(1) {}
};
struct BoxGizmaZ : BoxGizmaHandle {
    BoxGizmaZ() : BoxGizmaHandle(2) {}
};

}  // namespace nw
