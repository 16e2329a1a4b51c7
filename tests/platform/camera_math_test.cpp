#include "platform/camera_math.hpp"

#include <cmath>
#include <random>

#include <gtest/gtest.h>

namespace nw {
namespace {

CameraView screenOf(float w, float h) {
    CameraView v;
    v.screenWidth = w;
    v.screenHeight = h;
    return v;
}

TEST(CameraMath, IdentityCameraLooksAlongPlusZWithXRightAndYUp) {
    const CameraView v = screenOf(800, 600);
    const float edge = std::tan(glm::radians(30.0f)) * 10;  // half the screen height at depth 10
    struct Case {
        Vec3 world;
        Vec3 screen;
    } cases[] = {
        {{0, 0, 10}, {400, 300, 10}},
        {{0, edge, 10}, {400, 600, 10}},
        {{0, -edge, 10}, {400, 0, 10}},
        {{edge * 4 / 3, 0, 10}, {800, 300, 10}},
        {{edge / 2, edge / 2, 10}, {400 + 150, 300 + 150, 10}},  // square pixels
        {{0, edge, -10}, {400, 0, -10}},                         // behind: mirrored, negative depth
    };
    for (const Case& c : cases) {
        const Vec3 s = worldToScreenPoint(v, c.world);
        EXPECT_NEAR(s.x, c.screen.x, 1e-3f);
        EXPECT_NEAR(s.y, c.screen.y, 1e-3f);
        EXPECT_NEAR(s.z, c.screen.z, 1e-5f);
        EXPECT_NEAR(cameraDepth(v, c.world), c.screen.z, 1e-5f);
    }
}

TEST(CameraMath, CentrePixelRayRunsAlongTheForwardAxisFromTheNearPlane) {
    CameraView v = screenOf(1280, 720);
    v.position = {3, -2, 7};
    v.rotation = glm::angleAxis(glm::radians(40.0f), glm::normalize(Vec3(1, 2, -0.5f)));
    v.nearClip = 0.5f;
    const Ray r = screenPointToRay(v, {640, 360});
    const Vec3 forward = v.rotation * Vec3(0, 0, 1);
    EXPECT_NEAR(glm::length(r.direction), 1, 1e-6f);
    EXPECT_NEAR(glm::dot(r.direction, forward), 1, 1e-6f);
    EXPECT_NEAR(glm::distance(r.origin, v.position + forward * 0.5f), 0, 1e-5f);
    EXPECT_NEAR(cameraDepth(v, r.origin), 0.5f, 1e-5f);
}

// For random cameras and pixels, points along the pointer ray land back on that pixel, at a
// depth that grows with the distance along the ray (to a tenth of a pixel: float precision of
// a near plane 0.05 from a camera 100 units out).
TEST(CameraMath, ScreenRayAndScreenPointAreInverse) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(0, 1);
    for (int i = 0; i < 200; ++i) {
        CameraView v = screenOf(200 + u(rng) * 1800, 200 + u(rng) * 1000);
        v.position = Vec3(u(rng), u(rng), u(rng)) * 200.0f - Vec3(100);
        v.rotation =
            glm::normalize(Quat(u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f));
        v.fovYDegrees = 20 + u(rng) * 100;
        v.nearClip = 0.05f + u(rng);
        const Vec2 pixel(u(rng) * v.screenWidth, u(rng) * v.screenHeight);
        const Ray r = screenPointToRay(v, pixel);
        float lastDepth = cameraDepth(v, r.origin);
        EXPECT_NEAR(lastDepth, v.nearClip, 1e-4f);
        for (float t : {0.0f, 1.0f, 10.0f, 500.0f}) {
            const Vec3 s = worldToScreenPoint(v, r.at(t));
            EXPECT_NEAR(s.x, pixel.x, 0.1f) << "camera " << i << " t " << t;
            EXPECT_NEAR(s.y, pixel.y, 0.1f) << "camera " << i << " t " << t;
            EXPECT_GE(s.z, lastDepth - 1e-4f);
            lastDepth = s.z;
        }
    }
}

// What an OpenGL renderer draws with projection * view must be what worldToScreenPoint says:
// same pixel after the viewport transform, and OpenGL depth -1 at the near plane, 1 at the far.
TEST(CameraMath, OpenGlMatricesDrawTheSamePicture) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(0, 1);
    for (int i = 0; i < 100; ++i) {
        CameraView v = screenOf(1024, 768);
        v.position = Vec3(u(rng), u(rng), u(rng)) * 50.0f;
        v.rotation =
            glm::normalize(Quat(u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f, u(rng) - 0.5f));
        const Mat4 pv = projectionMatrix(v) * viewMatrix(v);
        const Vec3 forward = v.rotation * Vec3(0, 0, 1);
        const Vec3 right = v.rotation * Vec3(1, 0, 0);
        const Vec3 up = v.rotation * Vec3(0, 1, 0);
        const Vec3 p = v.position + forward * (1 + u(rng) * 100) + right * (u(rng) - 0.5f) * 20.0f +
                       up * (u(rng) - 0.5f) * 20.0f;
        const Vec4 clip = pv * Vec4(p, 1);
        const Vec3 ndc = Vec3(clip) / clip.w;
        const Vec3 s = worldToScreenPoint(v, p);
        EXPECT_NEAR((ndc.x + 1) * 0.5f * v.screenWidth, s.x, 0.01f);
        EXPECT_NEAR((ndc.y + 1) * 0.5f * v.screenHeight, s.y, 0.01f);
        EXPECT_NEAR(clip.w, s.z, 1e-3f);

        const auto glDepth = [&](float depth) {
            const Vec4 c = pv * Vec4(v.position + forward * depth, 1);
            return c.z / c.w;
        };
        EXPECT_NEAR(glDepth(v.nearClip), -1, 1e-4f);
        EXPECT_NEAR(glDepth(v.farClip), 1, 1e-3f);
    }
}

}  // namespace
}  // namespace nw
