#include <gtest/gtest.h>

#include "platform/render_components.hpp"
#include "platform/scene_view.hpp"
#include "platform/world.hpp"

namespace nw {
namespace {

TEST(SceneView, TheRenderListHoldsWhatIsShownWhereItStands) {
    World w;
    w.makeCurrent();
    ObjectRef cam = w.create("Main Camera");
    cam.add<Camera>().isMain = true;

    ObjectRef root = w.create("Root");
    root.setPosition({10, 0, 0});
    root.setLocalScale(Vec3(2));
    root.setLayer(3);
    root.add<SpriteRenderer>().size = 1.5f;
    ObjectRef child = w.create("Child", root);
    child.setLocalPosition({1, 0, 0});
    child.add<SpriteRenderer>().size = 1;
    LineRenderer& local = child.add<LineRenderer>();
    local.useWorldSpace = false;
    local.points = {Vec3(0), Vec3(0, 1, 0)};

    ObjectRef hidden = w.create("Hidden");
    hidden.add<SpriteRenderer>();
    hidden.setActive(false);
    ObjectRef disabled = w.create("Disabled");
    disabled.add<SpriteRenderer>().setEnabled(false);
    disabled.add<LineRenderer>().lineEnabled = false;

    RenderList list;
    collectRenderList(w, list, 1280, 720);
    ASSERT_EQ(list.cameras.size(), 1u);
    ASSERT_EQ(list.sprites.items.size(), 2u);
    EXPECT_EQ(list.sprites.items[0].position, Vec3(10, 0, 0));
    EXPECT_FLOAT_EQ(list.sprites.items[0].size, 3.0f);  // size times the object's scale
    EXPECT_EQ(list.sprites.items[0].layer, 3u);
    EXPECT_NEAR(list.sprites.items[1].position.x, 12, 1e-5);  // a child at its world place
    EXPECT_FLOAT_EQ(list.sprites.items[1].size, 2.0f);
    ASSERT_EQ(list.lines.items.size(), 1u);
    EXPECT_NEAR(list.lines.items[0].a.x, 12, 1e-5);
    EXPECT_NEAR(list.lines.items[0].b.y, 2, 1e-5);  // local points pass through the transform
}

}  // namespace
}  // namespace nw
