#pragma once
// The area gizmo: a preview of a new box or ball area with six drag handles, one on each side
// of each axis. The area panel shows it, switches it between box and ball and reads its sizes;
// the handles resize it symmetrically about its centre.

#include "platform/component.hpp"
#include "platform/message.hpp"

namespace nw {

struct AreaGizma : Component {
    bool ball = false;
    ObjectRef BoxPX, BoxMX;  // carry BoxGizmaX
    ObjectRef BoxPY, BoxMY;  // carry BoxGizmaY
    ObjectRef BoxPZ, BoxMZ;  // carry BoxGizmaZ
    ObjectRef ChildBall;     // unit sphere, scaled to the ball
    ObjectRef ChildBox;      // unit cube, scaled to the box
    float Radiys = 10;
    float S = 10;  // box half-sizes along x, y, z
    float H = 10;
    float L = 10;

    // Half-size along one axis: both handles of the axis (unless dragged) move to it; then the
    // box preview takes it, or in ball mode the ball's radius does.
    void ActionX(float X);
    void ActionY(float Y);
    void ActionZ(float Z);
    // Every handle not being dragged moves to distance R on its own axis and side.
    void ActionBall(float R);
    // Switches the preview; each mode's sizes are kept while the other one is shown.
    void BallOnOff(bool B);

    static void registerMessages(MessageTable<AreaGizma>& t) {
        t.template on<&AreaGizma::ActionX>("ActionX");
        t.template on<&AreaGizma::ActionY>("ActionY");
        t.template on<&AreaGizma::ActionZ>("ActionZ");
    }

  private:
    // Returns false in ball mode, after resizing the ball instead.
    bool axisHalfSize(int axis, float half, ObjectRef plus, ObjectRef minus);
    void setBoxScale(int axis, float half);
};

}  // namespace nw
