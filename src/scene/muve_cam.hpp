#pragma once
// The orbit camera: turns around the camera target with the right button, pans the target with
// the middle button and zooms with the scroll wheel.

#include "platform/component.hpp"

namespace nw {

struct MuveCam : Component {
    ObjectRef target;
    float distance = 500;
    float xSpeed = 5;
    float ySpeed = 5;
    float xMoveSpeed = 0.01f;
    float yMoveSpeed = 0.01f;
    float ScrollSpeed = 100;
    float x = 0;  // yaw, taken from the camera's rotation at start-up
    float y = 0;  // pitch
    float xMove = 0, yMove = 0;

    void start();
    void lateUpdate();

    static float ClampAngle(float angle);
};

}  // namespace nw
