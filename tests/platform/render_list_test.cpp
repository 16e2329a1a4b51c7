/*
 * Checks what a render list tells the renderer to upload, and how it maps world points and
 * viewports to framebuffer pixels. The upload tests follow one path: fill a batch or byte store,
 * keep a snapshot of its state as the GPU copy, make edits, then compare the plan computed against
 * that snapshot. The snapshot must be taken before the edits a plan should report, and a clear is
 * only harmless once a snapshot holds the edits it drops. The camera, viewport and layer mask
 * tests share no state with these and compare fixed inputs with worked results.
 */
#include "platform/render_list.hpp"

#include <array>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

namespace nw {
namespace {

using Kind = UploadPlan::Kind;
using Batch = RenderBatch<SpriteItem>;

// Stands in for the renderer: takes the batch's current state as uploaded.
void upload(const Batch& batch, UploadedState& gpu) {
    // Only the snapshot moves here. The batch keeps its marks until clearChanges, so a case that
    // wants a new range must upload first and clear afterwards.
    gpu = batch.uploadedNow();
}

// The steps get a fresh batch and a default snapshot, and edit both in place. The expected plan is
// compared whole, so kind, first item and count must match; an empty plan means nothing to send.
struct PlanCase {
    std::string name;
    std::function<void(Batch&, UploadedState&)> steps;
    UploadPlan expected;
};

// Every case starts from ten sprites that the renderer has not seen yet.
TEST(RenderBatchTest, PlansTheSmallestUploadThatBringsTheGpuCopyUpToDate) {
    const std::vector<PlanCase> cases = {
        {"never uploaded", [](Batch&, UploadedState&) {}, {Kind::All, 0, 10}},
        {"unchanged since the upload", [](Batch& b, UploadedState& g) { upload(b, g); }, {}},
        {"one item overwritten",
         [](Batch& b, UploadedState& g) {
             upload(b, g);
             b.markChanged(3, 1);
         },
         {Kind::Range, 3, 1}},
        {"two marks join into one span",
         [](Batch& b, UploadedState& g) {
             upload(b, g);
             // The marks cover items 6 to 7 and item 1, given in descending order, so the range
             // has to grow downwards too. It runs from 1 up to 8, which is 7 items; the unchanged
             // items 2 to 5 go along.
             b.markChanged(6, 2);
             b.markChanged(1, 1);
         },
         {Kind::Range, 1, 7}},
        {"cleared after the render, only the new change remains",
         [](Batch& b, UploadedState& g) {
             upload(b, g);
             b.markChanged(1, 1);
             // This second snapshot already holds the change to item 1. The clear that follows can
             // therefore drop that mark, and only items 8 and 9 are left to send.
             upload(b, g);
             b.clearChanges();
             b.markChanged(8, 2);
         },
         {Kind::Range, 8, 2}},
        {"cleared without a render in between: the earlier change must not be lost",
         [](Batch& b, UploadedState& g) {
             upload(b, g);
             b.markChanged(1, 1);
             // The snapshot is older than the mark this drops. A plan of items 8 and 9 alone would
             // leave item 1 stale on the GPU, so the whole batch must go up.
             b.clearChanges();
             b.markChanged(8, 2);
         },
         {Kind::All, 0, 10}},
        {"whole batch marked after a partial mark",
         [](Batch& b, UploadedState& g) {
             upload(b, g);
             b.markChanged(1, 1);
             b.markAllChanged();
         },
         {Kind::All, 0, 10}},
        {"items added without the whole mark",
         [](Batch& b, UploadedState& g) {
             upload(b, g);
             // The GPU copy was made for ten items and the batch now has eleven. Although the mark
             // names exactly the new item, the changed size calls for a whole upload.
             b.items.emplace_back();
             b.markChanged(10, 1);
         },
         {Kind::All, 0, 11}},
        {"range past the end of the items",
         [](Batch& b, UploadedState& g) {
             upload(b, g);
             // Items 9 to 13 are marked but the last index is 9. The plan falls back to the ten
             // items that exist rather than carry a range beyond them.
             b.markChanged(9, 5);
         },
         {Kind::All, 0, 10}},
        {"emptied",
         [](Batch& b, UploadedState& g) {
             upload(b, g);
             b.items.clear();
             b.markAllChanged();
         },
         {Kind::All, 0, 0}},
        {"the GPU holds another batch of the same revision and size",
         [](Batch& b, UploadedState& g) {
             Batch other;
             other.items.resize(b.items.size());
             // Both batches have ten items and no marks, so revision and size cannot tell them
             // apart. The snapshot must also identify the batch it came from.
             upload(other, g);
         },
         {Kind::All, 0, 10}},
        {"the GPU holds another batch whose revision falls inside this one's range",
         [](Batch& b, UploadedState& g) {
             Batch other;
             other.items.resize(b.items.size());
             upload(other, g);
             // Giving the foreign snapshot this batch's revision makes it look like a copy just
             // before the next mark. Judged by revision alone, the plan would send item 2 and
             // leave the other batch's items around it.
             g.revision = b.revision();
             b.markChanged(2, 1);
         },
         {Kind::All, 0, 10}},
        {"assigned new content",
         [](Batch& b, UploadedState& g) {
             upload(b, g);
             Batch replacement;
             replacement.items.resize(10);
             // The replacement has ten items as well and nothing is marked, so the assignment
             // itself has to make the old GPU copy out of date.
             b = replacement;
         },
         {Kind::All, 0, 10}},
        {"empty count mark changes nothing",
         [](Batch& b, UploadedState& g) {
             upload(b, g);
             b.markChanged(4, 0);
         },
         {}},
    };
    for (const PlanCase& c : cases) {
        Batch batch;
        batch.items.resize(10);
        // A default snapshot matches no batch, which is what the case that never uploads relies
        // on.
        UploadedState gpu;
        c.steps(batch, gpu);
        EXPECT_EQ(batch.planUpload(gpu), c.expected) << c.name;
    }
}

TEST(RenderListTest, ClearChangesKeepsTheNextRangeToTheNewEdits) {
    RenderList list;
    list.lines.items.resize(5);
    list.sprites.items.resize(5);
    list.lines.markChanged(0, 1);
    list.sprites.markChanged(0, 1);
    // Both snapshots are taken after the first marks and before the clear, so they hold the edit
    // to item 0. If the list's clear missed either batch, that batch's range would still begin at
    // item 0 instead of 4.
    const UploadedState lines = list.lines.uploadedNow(), sprites = list.sprites.uploadedNow();
    list.clearChanges();
    list.lines.markChanged(4, 1);
    list.sprites.markChanged(4, 1);
    EXPECT_EQ(list.lines.planUpload(lines), (UploadPlan{Kind::Range, 4, 1}));
    EXPECT_EQ(list.sprites.planUpload(sprites), (UploadPlan{Kind::Range, 4, 1}));
}

// Changes scattered over a large batch go up as spans when the spans and their calls cost less
// than the range between the first change and the last; marks close together share a span.
TEST(RenderBatchTest, ScatteredMarksGoUpAsSpansWhenThatSendsLess) {
    constexpr std::size_t kItems = 400'000;
    // The number of whole items that cost as much to send as one more upload call. A gap of this
    // size is still bridged: a mark ending at 11 and the next at 11 + kNear become one span of
    // kNear + 2 items.
    constexpr std::size_t kNear = kUploadCallBytes / sizeof(SpriteItem);  // joins the last span
    // Marks are a first item and a count, while spans are a first item and an end that is not
    // included: the mark {10, 2} becomes the span {10, 12}. The spans are left empty where a range
    // is expected, since they are compared only for the Spans kind.
    struct SpanCase {
        std::string name;
        std::vector<std::pair<std::size_t, std::size_t>> marks;  // first, count
        Kind kind;
        std::vector<ItemSpan> spans;  // for Spans
        std::size_t sent;             // items
    };
    const std::vector<SpanCase> cases = {
        {"two far apart", {{10, 2}, {90'000, 1}}, Kind::Spans, {{10, 12}, {90'000, 90'001}}, 3},
        {"a mark just close enough joins the span before it",
         {{10, 1}, {11 + kNear, 1}, {50'000, 1}},
         Kind::Spans,
         {{10, 12 + kNear}, {50'000, 50'001}},
         kNear + 3},
        {"a mark behind the last span starts one of its own, even inside an earlier one",
         {{50'000, 1}, {10, 1}, {50'000, 1}},
         Kind::Spans,
         {{50'000, 50'001}, {10, 11}, {50'000, 50'001}},
         3},
        {"all in one span: the range", {{10, 1}, {20, 1}}, Kind::Range, {}, 11},
        {"marks back and forth over a short stretch: spans dearer than the range",
         {{50, 1}, {10, 1}, {50, 1}, {10, 1}},
         Kind::Range,
         {},
         41},
        {"more spans than are kept apart",
         [] {
             std::vector<std::pair<std::size_t, std::size_t>> m;
             // The inclusive bound gives one mark more than the spans that are kept. Neighbours
             // start 2 * kNear apart, too far to join, so the plan falls back to the range from
             // item 0 to the last mark, which must still lie within kItems.
             for (std::size_t i = 0; i <= kMaxUploadSpans; ++i)
                 m.push_back({i * 2 * kNear, 1});
             return m;
         }(),
         Kind::Range,
         {},
         kMaxUploadSpans * 2 * kNear + 1},
    };
    for (const SpanCase& c : cases) {
        Batch batch;
        batch.items.resize(kItems);
        UploadedState gpu;
        // Without this snapshot the plan would be a whole upload whatever the marks were.
        upload(batch, gpu);
        for (const auto& [first, count] : c.marks)
            batch.markChanged(first, count);
        const UploadPlan plan = batch.planUpload(gpu);
        EXPECT_EQ(plan.kind, c.kind) << c.name;
        if (c.kind == Kind::Spans) {
            EXPECT_EQ(batch.changedSpans(), c.spans) << c.name;
        }
        EXPECT_EQ(batch.itemsToUpload(plan), c.sent) << c.name;
    }

    // Spans tell only the changes since the range began: after an upload and a clear, the next
    // frame's spans hold its own marks alone, and a copy older than them gets everything.
    Batch batch;
    batch.items.resize(kItems);
    UploadedState gpu, older;
    upload(batch, gpu);
    // Keeps the state from before the marks at 5 and 70,000. The clear below starts the new range
    // after those edits, so its spans cannot bring this copy up to date.
    older = gpu;
    batch.markChanged(5, 1);
    batch.markChanged(70'000, 1);
    upload(batch, gpu);
    batch.clearChanges();
    batch.markChanged(30'000, 1);
    batch.markChanged(99'000, 1);
    EXPECT_EQ(batch.planUpload(gpu).kind, Kind::Spans);
    EXPECT_EQ(batch.changedSpans(), (std::vector<ItemSpan>{{30'000, 30'001}, {99'000, 99'001}}));
    EXPECT_EQ(batch.planUpload(older).kind, Kind::All);
    // A whole mark also empties the span list, so no spans of earlier marks are left beside a plan
    // for everything.
    batch.markAllChanged();
    EXPECT_EQ(batch.planUpload(gpu).kind, Kind::All);
    EXPECT_TRUE(batch.changedSpans().empty());
}

// The sources' bytes go to the GPU group by group, from where the sources keep them: what changed
// since the GPU copy, as few runs as the groups' places allow, and everything for a copy of
// another store or layout.
TEST(RenderListTest, LookBytesSendTheGroupsChangedSinceTheGpuCopyFromWhereTheyLie) {
    using Layout = std::array<std::pair<LineLookDecode, std::uint32_t>, kMaxLookByteSources>;
    // Bytes are counted in groups of g and styles in groups of n, so style n + 5 of a source is
    // the sixth style of its group 1.
    constexpr std::size_t g = lookGroupBytes(LineLookDecode::Pulse);
    constexpr std::uint32_t n = kLineStyleGroupSize;
    Layout layout{};
    layout[1] = {LineLookDecode::None, 7};  // asked for its looks: no bytes
    // Sources 2 and 3 take 2 + 3 groups, which makes 5 * g bytes in all. Source 1 adds none
    // despite its 7, so source 3 begins right after source 2, at 2 * g.
    layout[2] = {LineLookDecode::Pulse, 2};
    layout[3] = {LineLookDecode::Pulse, 3};
    LineLookBytes bytes;
    ASSERT_TRUE(bytes.layOut(layout));
    EXPECT_FALSE(bytes.layOut(layout)) << "the same layout again moves nothing";
    ASSERT_EQ(bytes.size(), 5 * g);
    EXPECT_EQ(bytes.source(3).offset, 2 * g);
    using Runs = std::vector<std::tuple<std::size_t, std::size_t, const std::uint8_t*>>;
    // Collects each run as its offset in the GPU buffer, its size and the address it is read from.
    // Comparing addresses shows that the bytes come straight from the source's memory and not from
    // a copy.
    const auto runs = [&](const UploadedBytesState& gpu) {
        Runs out;
        bytes.forEachChange(gpu, [&](std::size_t at, std::size_t size, const std::uint8_t* from) {
            out.emplace_back(at, size, from);
        });
        return out;
    };
    // Groups no source gave yet read zero bytes, all from the same place: each is a run.
    const std::uint8_t* zero = kNoLookBytes.data();
    EXPECT_EQ(
        runs({}),
        (Runs{{0, g, zero}, {g, g, zero}, {2 * g, g, zero}, {3 * g, g, zero}, {4 * g, g, zero}}))
        << "a store the GPU never saw";
    EXPECT_EQ(bytes.decode(3, 5).colorA, (Rgba8{221, 221, 0, 0}));
    UploadedBytesState gpu = bytes.uploadedNow();
    EXPECT_EQ(runs(gpu), Runs{});

    // Source 2 keeps its groups apart, source 3 side by side.
    std::vector<std::uint8_t> apart(g), together(3 * g);
    // One revision serves the three groups set below, so they count as a single step past the
    // snapshot in gpu.
    std::uint64_t revision = bytes.nextRevision();
    bytes.setGroup(2, 1, apart.data(), revision);
    // Written after the group was handed over, yet decode sees the 9: the store keeps the pointer,
    // so the source's memory must stay in place while the store refers to it.
    apart[5] = 9;
    // Next to the one before in the GPU buffer but not in memory: a run of its own.
    bytes.setGroup(3, 0, together.data(), revision);
    bytes.setGroup(3, 1, together.data() + g, revision);  // next to both: the same run
    EXPECT_EQ(runs(gpu), (Runs{{g, g, apart.data()}, {2 * g, 2 * g, together.data()}}));
    EXPECT_EQ(bytes.decode(2, n + 5).colorA.b, 9) << "read where the source keeps it";
    // Group 1 of source 3 starts at g, and its widths start 3 * n bytes further on, in hundredths:
    // 40 for style 4 reads as 0.4.
    together[g + 3 * n + 4] = 40;
    EXPECT_FLOAT_EQ(bytes.decode(3, n + 4).widthA, 0.4f);
    const UploadedBytesState missed = gpu;  // a frame the renderer did not draw
    gpu = bytes.uploadedNow();
    revision = bytes.nextRevision();
    // Group 2 of source 3 lies at 2 * g + 2 * g = 4 * g. The current copy needs just this group,
    // while the missed one gets it joined to the two before it, as 3 * g bytes from 2 * g.
    bytes.setGroup(3, 2, together.data() + 2 * g, revision);
    EXPECT_EQ(runs(gpu), (Runs{{4 * g, g, together.data() + 2 * g}}));
    EXPECT_EQ(runs(missed), (Runs{{g, g, apart.data()}, {2 * g, 3 * g, together.data()}}));

    // One more group for source 2 makes 3 + 3 = 6 groups and moves source 3 along. The groups
    // given earlier are dropped, so the width that read 0.4 is zero again.
    layout[2].second = 3;
    EXPECT_TRUE(bytes.layOut(layout));
    EXPECT_EQ(bytes.bytesToUpload(gpu), 6 * g) << "a new layout sends all";
    EXPECT_EQ(bytes.decode(3, n + 4).widthA, 0.0f) << "and reads zero until the groups are given";
    const LineLookBytes copy = bytes;
    EXPECT_EQ(copy.bytesToUpload(bytes.uploadedNow()), 6 * g) << "a copy is a store of its own";
}

TEST(RenderListTest, LayerMasksSeeOnlyTheirThirtyTwoLayers) {
    EXPECT_TRUE(layerVisible(kAllLayers, 0));
    EXPECT_TRUE(layerVisible(kAllLayers, 31));
    EXPECT_FALSE(layerVisible(kAllLayers, 32));  // would be undefined as a plain shift
    EXPECT_FALSE(layerVisible(kAllLayers & ~layerBit(7), 7));
    EXPECT_TRUE(layerVisible(layerBit(7), 7));
    EXPECT_FALSE(layerVisible(layerBit(7), 6));
}

TEST(RenderListTest, ProjectsWorldPointsToTopLeftFramebufferPixels) {
    // An OpenGL eye at the origin looking down -z with a 90 degree view: at depth 5 the picture
    // spans -5..5 vertically.
    RenderCamera camera;
    // With an aspect of 2 the view at depth 5 spans -10 to 10 across, matching the 200 by 100
    // framebuffer. World x = 10, y = -5 therefore lands on the corner pixel (200, 100).
    camera.projection = glm::perspective(glm::radians(90.0f), 2.0f, 0.1f, 100.0f);
    struct Case {
        const char* name;
        Viewport viewport;
        Vec3 world;
        bool visible;
        Vec2 pixel;
    };
    // Viewports are fractions measured from the bottom, but pixels count from the top. The lower
    // half covers pixel rows 50 to 100, so its centre is at 75; the right half covers columns 100
    // to 200, centred at 150.
    const Case cases[] = {
        {"centre", {}, {0, 0, -5}, true, {100, 50}},
        {"top edge", {}, {0, 5, -5}, true, {100, 0}},
        {"bottom right corner", {}, {10, -5, -5}, true, {200, 100}},
        {"right half viewport", {0.5f, 0, 0.5f, 1}, {0, 0, -5}, true, {150, 50}},
        {"lower half viewport", {0, 0, 1, 0.5f}, {0, 0, -5}, true, {100, 75}},
        {"behind the eye", {}, {0, 0, 5}, false, {}},
        {"beyond the far plane", {}, {0, 0, -200}, false, {}},
    };
    for (const Case& c : cases) {
        camera.viewport = c.viewport;
        Vec2 pixel{-1, -1};
        ASSERT_EQ(projectToPixels(camera, c.world, 200, 100, pixel), c.visible) << c.name;
        // For a point out of view only the return value is checked, so callers should not rely on
        // what the pixel holds then.
        if (!c.visible) continue;
        EXPECT_NEAR(pixel.x, c.pixel.x, 1e-3) << c.name;
        EXPECT_NEAR(pixel.y, c.pixel.y, 1e-3) << c.name;
    }
}

TEST(RenderListTest, ViewportPixelsStayInsideTheFramebuffer) {
    struct Case {
        Viewport viewport;
        PixelRect expected;
    };
    // Rectangles keep the bottom origin, so a y of 0.5 gives 240 without a flip. Overhang is cut
    // off: 0.75 and a width of 0.5 would reach 480 + 320 = 800, leaving 160 up to the edge at 640.
    // From -0.5 the left 320 pixels are lost, and a zero width stays zero with its height kept.
    const Case cases[] = {
        {{}, {0, 0, 640, 480}},
        {{0.25f, 0.5f, 0.5f, 0.5f}, {160, 240, 320, 240}},
        {{0.75f, 0, 0.5f, 1}, {480, 0, 160, 480}},  // runs off the right side
        {{-0.5f, 0, 1, 1}, {0, 0, 320, 480}},
        {{0, 0, 0, 1}, {0, 0, 0, 480}},
    };
    for (const Case& c : cases) {
        const PixelRect r = viewportPixels(c.viewport, 640, 480);
        EXPECT_EQ(r.x, c.expected.x);
        EXPECT_EQ(r.y, c.expected.y);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
    }
}

}  // namespace
}  // namespace nw
