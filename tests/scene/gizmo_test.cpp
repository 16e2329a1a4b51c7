#include <gtest/gtest.h>

#include <string_view>

#include <glm/gtc/quaternion.hpp>

#include "platform/camera_math.hpp"
#include "platform/collider.hpp"
#include "platform/input.hpp"
#include "platform/message.hpp"
#include "platform/physics_scene.hpp"
#include "platform/render_components.hpp"
#include "platform/scene_view.hpp"
#include "platform/world.hpp"
#include "scene/area_gizma.hpp"
#include "scene/box_gizma.hpp"
#include "scene/gizma_enter.hpp"
#include "scene/gizmo_objects.hpp"

namespace nw {
namespace {

constexpr float kEps = 1e-3f;

void expectNear(Vec3 got, Vec3 want, std::string_view what) {
    EXPECT_NEAR(got.x, want.x, kEps) << what;
    EXPECT_NEAR(got.y, want.y, kEps) << what;
    EXPECT_NEAR(got.z, want.z, kEps) << what;
}

// A main camera above and to the side of the origin looking at it, and pointer hooks fed by a
// ray from that camera as the program feeds them, so a press reaches whatever collider is really
// under the pointer.
class GizmoTest : public ::testing::Test {
  protected:
    static constexpr float kScreenW = 1280, kScreenH = 720;

    GizmoTest() {
        w.makeCurrent();
        input() = Input{};
        screenSize() = {kScreenW, kScreenH};
        cam = w.create("Main Camera");
        cam.add<Camera>().isMain = true;
        placeCamera({40, 60, -100});
        w.setPointerHookSource([this] {
            World::PointerHover h;
            if (auto hit = w.physics().raycast(rayAt(input().pointerPosition()), hoverReach,
                                               layers::kQueryMask))
                h.object = hit->object;
            h.pressed = input().pointerPressed(0);
            return h;
        });
    }
    ~GizmoTest() override { input() = Input{}; }

    void placeCamera(Vec3 at) {
        cam.setPosition(at);
        cam.setRotation(glm::quatLookAtLH(glm::normalize(-at), Vec3(0, 1, 0)));
    }
    CameraView view() const { return *mainCameraView(const_cast<World&>(w), kScreenW, kScreenH); }
    Vec2 pixelOf(Vec3 p) const { return Vec2(worldToScreenPoint(view(), p)); }
    Ray rayAt(Vec2 pixel) const { return screenPointToRay(view(), pixel); }

    // One frame with the pointer over the world point and the left button as given.
    void frameAt(Vec3 point, bool held) {
        input().beginFrame();
        input().setPointerPosition(pixelOf(point));
        input().setPointerButton(0, held);
        w.frame(0.02);
    }

    // Presses over a point on the handle's collider. The point is chosen on a face turned to
    // the camera, so the grab hits exactly there; the check keeps the test's geometry honest.
    void grab(ObjectRef handle, Vec3 point) {
        auto hit = w.physics().raycast(rayAt(pixelOf(point)), 1000, layers::kQueryMask);
        ASSERT_TRUE(hit) << handle.name().str();
        ASSERT_EQ(hit->object, handle) << "something else is under the pointer";
        expectNear(hit->point, point, "grab point");
        frameAt(point, true);
    }

    World w;
    ObjectRef cam;
    float hoverReach = 10000;
};

class AreaGizmoTest : public GizmoTest {
  protected:
    // Off the origin, so limits and half-sizes are measured from the gizmo, not from the world.
    const Vec3 kAt{4, -3, 6};

    AreaGizmoTest() {
        gizmo = buildAreaGizmo(w, kAt, values);
        gizmo.setActive(true);
        g = gizmo.get<AreaGizma>();
        frameAt({0, 200, 0}, false);  // start-ups, pointer away from everything
    }

    ObjectRef handle(int axis, bool plus) const {
        const ObjectRef all[3][2] = {
            {g->BoxMX, g->BoxPX}, {g->BoxMY, g->BoxPY}, {g->BoxMZ, g->BoxPZ}};
        return all[axis][plus ? 1 : 0];
    }
    // A point on the handle's face towards the camera: the front face for x and y handles, the
    // top face for z handles.
    Vec3 grabPoint(ObjectRef h, int axis) const {
        const float half = 0.5f * values.areaHandleSize;
        return h.position() + (axis == 2 ? Vec3(0, half, 0) : Vec3(0, 0, -half));
    }
    // Every handle at the given distance on its own axis and side.
    void expectHandles(Vec3 halfSizes) {
        for (int a = 0; a < 3; ++a)
            for (bool plus : {false, true}) {
                Vec3 want(0);
                want[a] = plus ? halfSizes[a] : -halfSizes[a];
                expectNear(handle(a, plus).localPosition(), want, handle(a, plus).name().str());
            }
    }
    RgbaF colorOf(ObjectRef h) const { return h.get<MeshRenderer>()->color; }

    GizmoSceneValues values;
    ObjectRef gizmo;
    AreaGizma* g = nullptr;
};

TEST_F(AreaGizmoTest, BuiltHiddenAndAgreeingWithItsSizes) {
    World w2;
    ObjectRef fresh = buildAreaGizmo(w2, {1, 2, 3});
    EXPECT_FALSE(fresh.activeSelf());
    w.makeCurrent();

    EXPECT_FLOAT_EQ(g->S, 10);
    EXPECT_FLOAT_EQ(g->Radiys, 10);
    expectHandles({10, 10, 10});
    for (int a = 0; a < 3; ++a)
        for (bool plus : {false, true}) {
            const ObjectRef h = handle(a, plus);
            EXPECT_EQ(h.layer(), layers::kDefault);
            EXPECT_NE(h.get<Collider>(), nullptr);
            EXPECT_EQ(colorOf(h), toFloat(gizmo_look::kAreaHandleIdle));
        }
    EXPECT_TRUE(g->BoxPX.get<BoxGizmaX>()->Plus);
    EXPECT_FALSE(g->BoxMZ.get<BoxGizmaZ>()->Plus);
    for (ObjectRef preview : {g->ChildBox, g->ChildBall}) {
        EXPECT_EQ(preview.layer(), layers::kVolumes);
        EXPECT_EQ(preview.get<Collider>(), nullptr);
        EXPECT_EQ(preview.localScale(), Vec3(20));
    }
    EXPECT_TRUE(g->ChildBox.activeInHierarchy());
    EXPECT_FALSE(g->ChildBall.activeInHierarchy());
}

// Each handle dragged outward to 17 (with the pointer also straying within the drag plane),
// then inward past the centre, where it stops at 10.
TEST_F(AreaGizmoTest, DraggedHandleSetsItsAxisAndTheMirrorHandleFollows) {
    const struct {
        int axis;
        bool plus;
        Vec3 outward, inward;  // pointer targets on the drag plane
    } cases[] = {
        {0, true, {17, 6, 0}, {-3, 0, 0}}, {0, false, {-17, -6, 0}, {4, 0, 0}},
        {1, true, {5, 17, 0}, {0, -2, 0}}, {1, false, {-5, -17, 0}, {0, 30, 0}},
        {2, true, {7, 0, 17}, {0, 0, 1}},  {2, false, {-7, 0, -17}, {0, 0, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(handle(c.axis, c.plus).name().str());
        g->ActionX(10);
        g->ActionY(10);
        g->ActionZ(10);
        const ObjectRef h = handle(c.axis, c.plus);
        grab(h, grabPoint(h, c.axis));
        frameAt(kAt + c.outward, true);

        Vec3 half(10);
        half[c.axis] = 17;
        expectHandles(half);
        EXPECT_NEAR(g->S, half.x, kEps);
        EXPECT_NEAR(g->H, half.y, kEps);
        EXPECT_NEAR(g->L, half.z, kEps);
        expectNear(g->ChildBox.localScale(), 2.0f * half, "box");

        frameAt(kAt + c.inward, true);
        expectHandles(Vec3(10));
        expectNear(g->ChildBox.localScale(), Vec3(20), "box at the limit");
        frameAt(kAt + c.inward, false);
        EXPECT_FALSE(h.get<BoxGizmaX>()   ? h.get<BoxGizmaX>()->ActionMouve()
                     : h.get<BoxGizmaY>() ? h.get<BoxGizmaY>()->ActionMouve()
                                          : h.get<BoxGizmaZ>()->ActionMouve());
    }
}

TEST_F(AreaGizmoTest, BallModeMovesEveryHandleAndKeepsTheBoxSizes) {
    gizmo.send(MessageId("ActionX"), 14.0f);
    gizmo.send(MessageId("ActionZ"), 11.0f);
    expectNear(g->ChildBox.localScale(), {28, 20, 22}, "box from the messages");

    g->BallOnOff(true);
    EXPECT_TRUE(g->ChildBall.activeInHierarchy());
    EXPECT_FALSE(g->ChildBox.activeInHierarchy());
    expectHandles(Vec3(10));  // the ball's own radius, not the box's sizes

    const ObjectRef up = g->BoxPY;
    grab(up, grabPoint(up, 1));
    frameAt(kAt + Vec3(-3, 15, 0), true);
    frameAt(kAt + Vec3(-3, 15, 0), false);
    expectHandles(Vec3(15));
    EXPECT_NEAR(g->Radiys, 15, kEps);
    expectNear(g->ChildBall.localScale(), Vec3(30), "ball");
    EXPECT_FLOAT_EQ(g->S, 14);
    EXPECT_FLOAT_EQ(g->H, 10);
    EXPECT_FLOAT_EQ(g->L, 11);
    expectNear(g->ChildBox.localScale(), {28, 20, 22}, "box kept while hidden");

    // A message in ball mode sizes the ball, whichever axis it names.
    gizmo.send(MessageId("ActionZ"), 12.0f);
    expectHandles(Vec3(12));
    EXPECT_FLOAT_EQ(g->L, 11);

    g->BallOnOff(false);
    EXPECT_FALSE(g->ChildBall.activeInHierarchy());
    EXPECT_TRUE(g->ChildBox.activeInHierarchy());
    expectHandles({14, 10, 11});
    expectNear(g->ChildBox.localScale(), {28, 20, 22}, "box restored");
    EXPECT_FLOAT_EQ(g->Radiys, 12);

    g->BallOnOff(true);
    expectHandles(Vec3(12));
}

TEST_F(AreaGizmoTest, HandleLightsUnderThePointerButNotWhileDragged) {
    const ObjectRef h = g->BoxPX;
    const RgbaF idle = toFloat(gizmo_look::kAreaHandleIdle);
    const RgbaF lit = toFloat(gizmo_look::kAreaHandleHover);
    frameAt(h.position(), false);
    EXPECT_EQ(colorOf(h), lit);
    EXPECT_EQ(colorOf(g->BoxMX), idle);
    frameAt(kAt + Vec3(0, 40, 0), false);
    EXPECT_EQ(colorOf(h), idle);

    grab(h, grabPoint(h, 0));
    EXPECT_EQ(colorOf(h), lit);
    // The pointer strays off the handle (which follows it only along x): no change mid-drag.
    frameAt(kAt + Vec3(20, 30, 0), true);
    EXPECT_NEAR(h.position().x, kAt.x + 20, kEps);
    EXPECT_EQ(colorOf(h), lit);
    frameAt(kAt + Vec3(25, 0, 0), true);
    // Released with the pointer still over the handle.
    frameAt(kAt + Vec3(25, 0, 0), false);
    EXPECT_EQ(colorOf(h), idle);
    EXPECT_NEAR(g->S, 25, kEps);
}

// Zoomed out past the grab ray's 1000 units, the press still reaches the handle (the pointer
// hooks look further), but the grab ray finds nothing: the handle must not jump.
TEST_F(AreaGizmoTest, GrabBeyondTheRayLengthKeepsTheHandleInPlace) {
    placeCamera({0, 700, -1200});
    const ObjectRef h = g->BoxPX;
    ASSERT_FALSE(w.physics().raycast(rayAt(pixelOf(h.position())), 1000, layers::kQueryMask));
    frameAt(h.position(), true);
    EXPECT_NEAR(h.position().x, kAt.x + 10, kEps);
    frameAt(kAt + Vec3(30, 0, 0), true);
    EXPECT_NEAR(h.position().x, kAt.x + 30, 1e-2f);
    EXPECT_NEAR(g->S, 30, 1e-2f);
}

// A camera level with a z handle sees its horizontal drag plane edge-on: the handle stays.
TEST_F(AreaGizmoTest, HandleStaysWhileThePointerCannotMeetItsPlane) {
    placeCamera({0, 0, -100});
    cam.setPosition(Vec3(kAt.x, kAt.y, -100));
    const ObjectRef near = g->BoxMZ;
    const Vec3 front = near.position() - Vec3(0, 0, 0.5f * values.areaHandleSize);
    grab(near, front);
    frameAt(front + Vec3(8, 0, 0), true);  // same screen row: the ray stays horizontal
    expectNear(near.localPosition(), {0, 0, -10}, "z handle");
    EXPECT_FLOAT_EQ(g->L, 10);
}

class PlacementGizmoTest : public GizmoTest {
  protected:
    const Vec3 kAt{3, -2, 5};

    PlacementGizmoTest() {
        gizmo = buildPlacementGizmo(w, kAt, values);
        gizmo.setActive(true);
        frameAt({0, 200, 0}, false);
    }
    ObjectRef child(std::string_view name) const {
        ObjectRef found;
        gizmo.forEachChild([&](ObjectRef c) {
            if (c.name().str() == name) found = c;
        });
        return found;
    }
    static std::pair<Rgba8, Rgba8> colors(ObjectRef o) {
        const LineRenderer* line = o.get<LineRenderer>();
        return {line->startColor(), line->endColor()};
    }

    GizmoSceneValues values;
    ObjectRef gizmo;
};

TEST_F(PlacementGizmoTest, DragMovesTheGizmoAlongTheHandleAxisOnly) {
    const float len = values.axisLength, t = 0.5f * values.axisColliderThickness;
    const struct {
        std::string_view handle;
        Vec3 grab;     // on the handle's collider, relative to the gizmo
        Vec3 pointer;  // on the drag plane, relative to the gizmo, straying off the axis
        Vec3 moved;    // the gizmo's move
    } cases[] = {
        {"GizmaX", {len / 2, 0, -t}, {len / 2 + 30, 12, 0}, {30, 0, 0}},
        {"GizmaY", {0, len / 2, -t}, {9, len / 2 - 20, 0}, {0, -20, 0}},
        // The horizontal plane: the gizmo follows the pointer in depth.
        {"GizmaZ", {0, t, len / 2}, {7, 0, len / 2 + 40}, {0, 0, 40}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.handle);
        gizmo.setPosition(kAt);
        grab(child(c.handle), kAt + c.grab);
        frameAt(kAt + c.pointer, true);
        expectNear(gizmo.position(), kAt + c.moved, "dragged");
        frameAt(kAt + c.pointer, false);
        frameAt(kAt + c.pointer * 2.0f, false);
        expectNear(gizmo.position(), kAt + c.moved, "released");
    }
}

TEST_F(PlacementGizmoTest, LinesShowHoverAndDragAndFallBackOnRelease) {
    const Rgba8 red{255, 0, 0, 255};
    const auto idle = std::pair{Rgba8{255, 0, 0, 100}, Rgba8{255, 0, 0, 30}};
    const auto lit = std::pair{red, red};
    const ObjectRef x = child("GizmaX"), x2 = child("GizmaX2");
    ASSERT_EQ(gizmo.get<GizmaEnterX>(), nullptr);
    ASSERT_EQ(x.get<GizmaEnterX>()->X2, x2);
    // Start-up turned both lines of every axis idle.
    EXPECT_EQ(colors(x), idle);
    EXPECT_EQ(colors(x2), idle);
    EXPECT_EQ(colors(child("GizmaZ2")), (std::pair{Rgba8{0, 0, 255, 100}, Rgba8{0, 0, 255, 30}}));

    const Vec3 onX = kAt + Vec3(values.axisLength / 2, 0, -0.5f * values.axisColliderThickness);
    frameAt(onX, false);
    EXPECT_EQ(colors(x), lit);
    EXPECT_EQ(colors(x2), idle);
    frameAt(kAt + Vec3(0, 40, 0), false);
    EXPECT_EQ(colors(x), idle);

    grab(x, onX);
    EXPECT_EQ(colors(x), lit);
    EXPECT_EQ(colors(x2), lit);
    EXPECT_EQ(colors(child("GizmaY2")), (std::pair{Rgba8{0, 255, 0, 100}, Rgba8{0, 255, 0, 30}}));
    frameAt(kAt + Vec3(values.axisLength / 2, 30, 0), true);  // off the handle mid-drag
    EXPECT_EQ(colors(x), lit);
    frameAt(onX, true);
    frameAt(onX, false);  // released over the handle
    EXPECT_EQ(colors(x), idle);
    EXPECT_EQ(colors(x2), idle);
    EXPECT_FALSE(x.get<GizmaEnterX>()->ActionMouve());
}

}  // namespace
}  // namespace nw
