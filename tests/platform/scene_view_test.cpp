#include <gtest/gtest.h>

#include <vector>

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

// Lines are gathered over the last frame's in place: the renderer, holding what it uploaded after
// each frame, must be told exactly the span that moved, and everything when lines come or go.
TEST(SceneView, LinesTellTheRendererOnlyWhatChangedSinceItsLastUpload) {
    World w;
    w.makeCurrent();
    std::vector<LineRenderer*> lines;
    for (int i = 0; i < 6; ++i) {
        LineRenderer& l = w.create("Line").add<LineRenderer>();
        l.points = {Vec3(static_cast<float>(i), 0, 0), Vec3(static_cast<float>(i), 1, 0)};
        lines.push_back(&l);
    }
    RenderList list;
    UploadedState gpu;
    const auto frame = [&] {
        collectRenderList(w, list, 1280, 720);
        const UploadPlan plan = list.lines.planUpload(gpu);
        gpu = list.lines.uploadedNow();
        list.clearChanges();
        return plan;
    };
    EXPECT_EQ(frame().kind, UploadPlan::Kind::All);
    EXPECT_EQ(frame().kind, UploadPlan::Kind::None) << "nothing moved";

    lines[2]->startColor = {1, 2, 3, 4};
    lines[4]->endWidth = 0.5f;
    EXPECT_EQ(frame(), (UploadPlan{UploadPlan::Kind::Range, 2, 3}));
    EXPECT_EQ(list.lines.items[2].colorA, (Rgba8{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(list.lines.items[4].widthB, 0.5f);

    lines[1]->gameObject().setLayer(7);  // the layer lives on the object
    EXPECT_EQ(frame(), (UploadPlan{UploadPlan::Kind::Range, 1, 1}));
    EXPECT_EQ(list.lines.items[1].layer, 7u);

    lines[3]->lineEnabled = false;
    EXPECT_EQ(frame().kind, UploadPlan::Kind::All);
    ASSERT_EQ(list.lines.items.size(), 5u);
    EXPECT_EQ(list.lines.items[3].a.x, 4) << "the lines after it move up";

    lines[3]->lineEnabled = true;
    w.create("Another").add<LineRenderer>();
    EXPECT_EQ(frame().kind, UploadPlan::Kind::All);
    EXPECT_EQ(list.lines.items.size(), 7u);
    EXPECT_EQ(frame().kind, UploadPlan::Kind::None);
}

}  // namespace
}  // namespace nw
