/*
 * Keeps the handles, box and ball of an area at one size, either a half size per axis or a single
 * radius, with the `ball` flag choosing which shape a per-axis call resizes.
 */
#include "scene/area_gizma.hpp"

#include "scene/box_gizma.hpp"

namespace nw {
namespace {

bool beingDragged(ObjectRef handle) {
    if (const auto* h = handle.get<BoxGizmaX>()) return h->ActionMouve();
    if (const auto* h = handle.get<BoxGizmaY>()) return h->ActionMouve();
    if (const auto* h = handle.get<BoxGizmaZ>()) return h->ActionMouve();
    return false;
}

// A dragged handle is where the pointer put it; moving it here would fight the drag.
void placeUnlessDragged(ObjectRef handle, int axis, float signedDistance) {
    if (!handle || beingDragged(handle)) return;
    Vec3 p(0);
    p[axis] = signedDistance;
    handle.setLocalPosition(p);
}

}  // namespace

// True only in box mode, which lets the caller store the half size; in ball mode S, H and L keep
// the box's sizes for BallOnOff() to restore.
bool AreaGizma::axisHalfSize(int axis, float half, ObjectRef plus, ObjectRef minus) {
    placeUnlessDragged(plus, axis, half);
    placeUnlessDragged(minus, axis, -half);
    if (ball) {
        ActionBall(half);
        return false;
    }
    setBoxScale(axis, half);
    return true;
}

void AreaGizma::setBoxScale(int axis, float half) {
    if (!ChildBox) return;
    Vec3 s = ChildBox.localScale();
    // A half size of 1.5 gives scale 3 here; the other two axes keep theirs.
    s[axis] = 2 * half;
    ChildBox.setLocalScale(s);
}

void AreaGizma::ActionX(float X) {
    if (axisHalfSize(0, X, BoxPX, BoxMX)) S = X;
}

void AreaGizma::ActionY(float Y) {
    if (axisHalfSize(1, Y, BoxPY, BoxMY)) H = Y;
}

void AreaGizma::ActionZ(float Z) {
    if (axisHalfSize(2, Z, BoxPZ, BoxMZ)) L = Z;
}

// The handle under drag stays put while the others follow its radius.
void AreaGizma::ActionBall(float R) {
    placeUnlessDragged(BoxPX, 0, R);
    placeUnlessDragged(BoxMX, 0, -R);
    placeUnlessDragged(BoxPY, 1, R);
    placeUnlessDragged(BoxMY, 1, -R);
    placeUnlessDragged(BoxPZ, 2, R);
    placeUnlessDragged(BoxMZ, 2, -R);
    if (ChildBall) ChildBall.setLocalScale(Vec3(2 * R));
    Radiys = R;
}

void AreaGizma::BallOnOff(bool B) {
    // Must be set before ActionX() to ActionZ() run, since they branch on it.
    ball = B;
    if (ChildBall) ChildBall.setActive(B);
    if (ChildBox) ChildBox.setActive(!B);
    if (B) {
        ActionBall(Radiys);
    } else {
        ActionX(S);
        ActionY(H);
        ActionZ(L);
    }
}

}  // namespace nw
