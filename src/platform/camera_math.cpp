#include "platform/camera_math.hpp"

#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace nw {

namespace {

float tanHalfFov(const CameraView& view) {
    return std::tan(glm::radians(view.fovYDegrees) * 0.5f);
}

float aspect(const CameraView& view) {
    return view.screenWidth / view.screenHeight;
}

}  // namespace

Vec3 cameraRight(const CameraView& view) {
    return view.rotation * Vec3(1, 0, 0);
}
Vec3 cameraUp(const CameraView& view) {
    return view.rotation * Vec3(0, 1, 0);
}
Vec3 cameraForward(const CameraView& view) {
    return view.rotation * Vec3(0, 0, 1);
}

Mat4 viewMatrix(const CameraView& view) {
    // Inverse of the camera's rigid transform, then z negated: OpenGL's eye looks down -z while
    // ours looks down +z. Only depth changes sign, so +x stays screen right and +y stays up, and
    // the OpenGL picture is the one worldToScreenPoint describes rather than its mirror image.
    const Mat4 worldToCamera =
        glm::mat4_cast(glm::conjugate(view.rotation)) * glm::translate(Mat4(1.0f), -view.position);
    return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * worldToCamera;
}

Mat4 projectionMatrix(const CameraView& view) {
    return glm::perspectiveRH_NO(glm::radians(view.fovYDegrees), aspect(view), view.nearClip,
                                 view.farClip);
}

float cameraDepth(const CameraView& view, Vec3 world) {
    return glm::dot(world - view.position, cameraForward(view));
}

Vec3 worldToScreenPoint(const CameraView& view, Vec3 world) {
    const Vec3 local = glm::conjugate(view.rotation) * (world - view.position);
    const float t = tanHalfFov(view);
    const float ndcX = local.x / (local.z * t * aspect(view));
    const float ndcY = local.y / (local.z * t);
    return {(ndcX + 1) * 0.5f * view.screenWidth, (ndcY + 1) * 0.5f * view.screenHeight, local.z};
}

Ray screenPointToRay(const CameraView& view, Vec2 pixel) {
    const float ndcX = pixel.x / view.screenWidth * 2 - 1;
    const float ndcY = pixel.y / view.screenHeight * 2 - 1;
    const float t = tanHalfFov(view);
    // The pixel's point on the plane at depth 1, in the camera's frame; scaled by the near
    // distance it lies on the near plane.
    const Vec3 local(ndcX * t * aspect(view), ndcY * t, 1.0f);
    const Vec3 direction = glm::normalize(view.rotation * local);
    return {view.position + view.rotation * (local * view.nearClip), direction};
}

}  // namespace nw
