/*
 * Checks the camera scripts by driving them through a real World and comparing the resulting
 * positions, sizes and components with worked values. Tests make their own world current before
 * adding scripts. Those that depend on input also reset the shared input() state, which would
 * otherwise carry over from an earlier test. Input is queued first, then a world frame lets the
 * scripts read it. GradientBackground is checked straight after being added, with no frame in
 * between.
 */
#include <gtest/gtest.h>

#include "platform/input.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"
#include "scene/gradient_background.hpp"
#include "scene/muve_cam.hpp"
#include "scene/target_cam_script.hpp"

namespace nw {
namespace {

// At most one turn is added or subtracted, and only beyond 360 either way: 725 gives 365, not 5,
// and exactly 360 stays as it is.
TEST(MuveCam, ClampAngleWrapsOneTurnAtMost) {
    const struct {
        float in, out;
    } cases[] = {{0, 0},       {360, 360}, {361, 1},     {-361, -1},
                 {-360, -360}, {725, 365}, {-725, -365}, {180, 180}};
    for (auto c : cases)
        EXPECT_FLOAT_EQ(MuveCam::ClampAngle(c.in), c.out) << c.in;
}

struct CameraFixture : ::testing::Test {
    World w;
    ObjectRef target, cam;
    MuveCam* orbit = nullptr;
    void SetUp() override {
        w.makeCurrent();
        input() = Input{};
        target = w.create("Target");
        cam = w.create("Main Camera");
        cam.add<Camera>().isMain = true;
        orbit = &cam.add<MuveCam>();
        orbit->target = target;
        // One frame runs here so that the camera is already placed when a test body starts.
        frame();
    }
    // Input is advanced after the world has run, so events a test queues before calling this are
    // still there for the scripts to read.
    void frame() {
        w.frame(0.02);
        input().beginFrame();
    }
};

TEST_F(CameraFixture, SitsDistanceBehindTheTargetLookingAtIt) {
    EXPECT_NEAR(cam.position().z, -500, 1e-3);
    target.setPosition({10, 0, 0});
    frame();
    EXPECT_NEAR(cam.position().x, 10, 1e-3);
    EXPECT_NEAR(glm::dot(cam.forward(), Vec3(0, 0, 1)), 1, 1e-5);
}

TEST_F(CameraFixture, ZoomStopsAtZeroAndPanStillWorksThere) {
    input().addScroll(100);  // far past the target
    frame();
    EXPECT_FLOAT_EQ(orbit->distance, 0);
    EXPECT_NEAR(glm::length(cam.position() - target.position()), 0, 1e-4);
    input().setPointerButton(2, true);
    input().addPointerMotion({10, 0});  // 10 pixels
    const Vec3 before = target.position();
    frame();
    const float motion = 10 * kPointerAxisPerPixel;
    // The target moves against the pointer, and the step does not scale with distance, which is 0
    // here.
    EXPECT_NEAR(target.position().x - before.x, -motion * 0.01f * 10, 1e-5);
}

// The first motion comes without the button and must be dropped, not saved up: only the second 100
// pixels count in the final angle.
TEST_F(CameraFixture, OrbitTurnsWithTheRightButtonOnly) {
    input().addPointerMotion({100, 0});
    frame();
    EXPECT_FLOAT_EQ(orbit->x, 0);
    input().setPointerButton(1, true);
    input().addPointerMotion({100, 0});
    frame();
    EXPECT_NEAR(orbit->x, 100 * kPointerAxisPerPixel * 5, 1e-4);
}

TEST(MuveCamStart, WithoutATargetNothingMoves) {
    World w;
    w.makeCurrent();
    input() = Input{};
    ObjectRef cam = w.create("Cam");
    MuveCam& m = cam.add<MuveCam>();
    cam.setPosition({1, 2, 3});
    input().addScroll(5);
    w.frame(0.02);
    EXPECT_FLOAT_EQ(m.distance, 500);
    EXPECT_EQ(cam.position(), Vec3(1, 2, 3));
}

TEST(TargetKeys, ResizeAndToggleTheBox) {
    World w;
    w.makeCurrent();
    input() = Input{};
    ObjectRef t = w.create("Target");
    t.setLocalScale({20, 25, 10});
    MeshRenderer& mesh = t.add<MeshRenderer>();
    t.add<TargetCamScript>();
    // The key is released after the frame so that the next call counts as a new press; the two B
    // presses rely on this.
    auto press = [&](Key k) {
        input().beginFrame();
        input().setKey(k, true);
        w.frame(0.02);
        input().beginFrame();
        input().setKey(k, false);
    };
    press(Key::LeftBracket);  // x is exactly 20: no change
    EXPECT_FLOAT_EQ(t.localScale().x, 20);
    press(Key::RightBracket);
    EXPECT_FLOAT_EQ(t.localScale().x, 30);
    // The limit looks at the size before the step, so 25 may drop below 20 although exactly 20 may
    // not shrink.
    press(Key::Minus);  // 25 shrinks to 15
    EXPECT_FLOAT_EQ(t.localScale().y, 15);
    press(Key::Equal);
    EXPECT_FLOAT_EQ(t.localScale().y, 25);
    EXPECT_FLOAT_EQ(t.localScale().z, 10);
    press(Key::B);
    EXPECT_FALSE(mesh.shown);
    press(Key::B);
    EXPECT_TRUE(mesh.shown);
}

TEST(GradientBackground, BuildsCameraAndPlaneAndFreesItsLayerFromTheMainCamera) {
    World w;
    w.makeCurrent();
    ObjectRef cam = w.create("Main Camera");
    Camera& main = cam.add<Camera>();
    main.depth = 0;
    cam.add<GradientBackground>();
    EXPECT_EQ(main.clear, Camera::Clear::DepthOnly);
    EXPECT_EQ(main.layerMask & (1u << 7), 0u);
    ObjectRef gc = w.find("Gradient Cam");
    ASSERT_TRUE(gc);
    // Depth -1 is below the main camera's 0, and the main camera clears depth only, so the
    // gradient stays behind the scene.
    EXPECT_FLOAT_EQ(gc.get<Camera>()->depth, -1);
    EXPECT_EQ(gc.get<Camera>()->layerMask, 1u << 7);
    ObjectRef plane = w.find("Gradient Plane");
    ASSERT_TRUE(plane);
    EXPECT_EQ(plane.layer(), 7u);
    const VertexColorMesh* m = plane.get<VertexColorMesh>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->vertices[1], Vec3(100, 0.577f, 1));
    EXPECT_EQ(m->vertices[2], Vec3(-100, -0.577f, 1));
    EXPECT_EQ(m->colors[0], (Rgba8{0, 0, 255, 255}));
    EXPECT_EQ(m->colors[3], (Rgba8{255, 255, 255, 255}));
    // The two triangles share the edge between vertices 1 and 2.
    EXPECT_EQ(m->indices, (std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2}));

    World w2;
    w2.makeCurrent();
    ObjectRef bare = w2.create("No camera");
    // Capture must start before the add, which reports the missing camera at once.
    testing::internal::CaptureStderr();
    bare.add<GradientBackground>();
    EXPECT_NE(testing::internal::GetCapturedStderr().find(
                  "Must attach GradientBackground script to the camera"),
              std::string::npos);
    EXPECT_FALSE(w2.find("Gradient Cam"));
}

}  // namespace
}  // namespace nw
