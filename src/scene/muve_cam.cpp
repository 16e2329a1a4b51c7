#include "scene/muve_cam.hpp"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/input.hpp"

namespace nw {

namespace {

constexpr int kOrbitButton = 1;
constexpr int kPanButton = 2;

// Yaw about the vertical axis applied after pitch about the horizontal axis, no roll.
Quat orbitRotation(float yawDegrees, float pitchDegrees) {
    return glm::angleAxis(glm::radians(yawDegrees), Vec3(0, 1, 0)) *
           glm::angleAxis(glm::radians(pitchDegrees), Vec3(1, 0, 0));
}

float wrap360(float degrees) {
    float d = std::fmod(degrees, 360.0f);
    return d < 0 ? d + 360.0f : d;
}

}  // namespace

float MuveCam::ClampAngle(float angle) {
    if (angle < -360.0f) angle += 360.0f;
    if (angle > 360.0f) angle -= 360.0f;
    return angle;
}

void MuveCam::start() {
    // Yaw and pitch as Euler angles of the camera's forward axis, in 0..360.
    const Vec3 f = gameObject().forward();
    x = wrap360(glm::degrees(std::atan2(f.x, f.z)));
    y = wrap360(glm::degrees(std::asin(glm::clamp(-f.y, -1.0f, 1.0f))));
}

void MuveCam::lateUpdate() {
    if (!target) return;
    const Input& in = input();
    distance -= in.scroll() * ScrollSpeed;
    if (distance < 0) distance = 0;

    if (in.pointerHeld(kOrbitButton)) {
        x += in.axisX() * xSpeed;
        y -= in.axisY() * ySpeed;
        y = ClampAngle(y);
        x = ClampAngle(x);
    }

    const ObjectRef cam = gameObject();
    if (in.pointerHeld(kPanButton)) {
        xMove = in.axisX() * xMoveSpeed * (distance + 10);
        yMove = in.axisY() * yMoveSpeed * (distance + 10);
        // The camera's orientation of the previous frame turns the pan into world axes.
        target.setPosition(target.position() + cam.rotation() * Vec3(-xMove, -yMove, 0));
    }

    const Quat rotation = orbitRotation(x, y);
    cam.setRotation(rotation);
    cam.setPosition(target.position() + rotation * Vec3(0, 0, -distance));
}

}  // namespace nw
