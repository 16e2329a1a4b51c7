#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <tuple>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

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
    root.get<SpriteRenderer>()->color = {1, 2, 3, 4};
    ObjectRef child = w.create("Child", root);
    child.setLocalPosition({1, 0, 0});
    child.add<SpriteRenderer>().size = 1;
    LineRenderer& local = child.add<LineRenderer>();
    local.setUseWorldSpace(false);
    local.setPoints(Vec3(0), Vec3(0, 1, 0));

    ObjectRef hidden = w.create("Hidden");
    hidden.add<SpriteRenderer>();
    hidden.setActive(false);
    ObjectRef disabled = w.create("Disabled");
    disabled.add<SpriteRenderer>().setEnabled(false);
    disabled.add<LineRenderer>().setLineEnabled(false);

    RenderList list;
    collectRenderList(w, list, 1280, 720);
    ASSERT_EQ(list.cameras.size(), 1u);
    // A sprite per slot of the pool, as the lines have.
    ASSERT_EQ(list.sprites.items.size(), 4u);
    ASSERT_EQ(list.spriteColors.items.size(), 4u);
    const auto sprite = [&](ObjectRef o) -> const SpriteItem& {
        return list.sprites.items[o.get<SpriteRenderer>()->key().slot];
    };
    EXPECT_EQ(sprite(root).position, Vec3(10, 0, 0));
    EXPECT_FLOAT_EQ(sprite(root).size, 3.0f);  // size times the object's scale
    EXPECT_EQ(sprite(root).layer, 3u);
    EXPECT_EQ(list.spriteColors.items[root.get<SpriteRenderer>()->key().slot], (Rgba8{1, 2, 3, 4}));
    EXPECT_NEAR(sprite(child).position.x, 12, 1e-5);  // a child at its world place
    EXPECT_FLOAT_EQ(sprite(child).size, 2.0f);
    EXPECT_EQ(sprite(child).layer, 0u);
    EXPECT_EQ(sprite(hidden).layer, kNoLayer) << "a sprite not shown keeps its place unseen";
    EXPECT_EQ(sprite(disabled).layer, kNoLayer);
    ASSERT_EQ(list.lines.items.size(), 2u);
    EXPECT_NEAR(list.lines.items[0].a.x, 12, 1e-5);
    EXPECT_NEAR(list.lines.items[0].b.y, 2, 1e-5);  // local points pass through the transform
    ASSERT_EQ(list.lineLayers.items.size(), 2u);
    EXPECT_EQ(list.lineLayers.items[0], 0u);
    EXPECT_EQ(list.lineLayers.items[1], kNoLayer) << "a line not shown keeps its place unseen";
}

// `count` lines one unit tall, one unit apart along x, each on an object of its own.
std::vector<LineRenderer*> uprightLines(World& w, int count) {
    std::vector<LineRenderer*> lines;
    for (int i = 0; i < count; ++i) {
        LineRenderer& l = w.create("Line").add<LineRenderer>();
        l.setPoints(Vec3(static_cast<float>(i), 0, 0), Vec3(static_cast<float>(i), 1, 0));
        lines.push_back(&l);
    }
    return lines;
}

// Lines are gathered over the last frame's in place, one item, one look and one layer per line
// slot: the renderer, holding what it uploaded of each after each frame, must be told exactly the
// span that moved, and everything when the slots grow. A line hidden or shown again changes its
// layer alone.
TEST(SceneView, LinesTellTheRendererOnlyWhatChangedSinceItsLastUpload) {
    World w;
    w.makeCurrent();
    const std::vector<LineRenderer*> lines = uprightLines(w, 6);
    RenderList list;
    UploadedState places, looks, layers;
    using Kind = UploadPlan::Kind;
    // The plans for the places, the looks and the layers.
    using Plans = std::tuple<UploadPlan, UploadPlan, UploadPlan>;
    const auto frame = [&] {
        collectRenderList(w, list, 1280, 720);
        const Plans plans{list.lines.planUpload(places), list.lineLooks.planUpload(looks),
                          list.lineLayers.planUpload(layers)};
        places = list.lines.uploadedNow();
        looks = list.lineLooks.uploadedNow();
        layers = list.lineLayers.uploadedNow();
        list.clearChanges();
        return plans;
    };
    const UploadPlan none{};
    const auto range = [](std::size_t first, std::size_t count) {
        return UploadPlan{Kind::Range, first, count};
    };
    const UploadPlan all{Kind::All, 0, 6};
    EXPECT_EQ(frame(), Plans(all, all, all));
    EXPECT_EQ(frame(), Plans(none, none, none)) << "nothing moved";

    lines[2]->setColors({1, 2, 3, 4}, lines[2]->endColor());
    lines[4]->setWidths(lines[4]->startWidth(), 0.5f);
    EXPECT_EQ(frame(), Plans(none, range(2, 3), none));
    EXPECT_EQ(list.lineLooks.items[2].colorA, (Rgba8{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(list.lineLooks.items[4].widthB, 0.5f);

    lines[1]->gameObject().setLayer(7);  // the layer lives on the object
    EXPECT_EQ(frame(), Plans(none, none, range(1, 1)));
    EXPECT_EQ(list.lineLayers.items[1], 7u);

    lines[3]->setLineEnabled(false);
    EXPECT_EQ(frame(), Plans(none, none, range(3, 1)));
    ASSERT_EQ(list.lines.items.size(), 6u);
    EXPECT_EQ(list.lineLayers.items[3], kNoLayer);
    EXPECT_EQ(list.lines.items[4].a.x, 4) << "the lines after it stay where they were";

    lines[5]->gameObject().setActive(false);
    EXPECT_EQ(frame(), Plans(none, none, range(5, 1)));
    EXPECT_EQ(list.lineLayers.items[5], kNoLayer);

    // Shown again as they were: their places and looks never left the renderer.
    lines[3]->setLineEnabled(true);
    lines[5]->gameObject().setActive(true);
    EXPECT_EQ(frame(), Plans(none, none, range(3, 3)));
    EXPECT_EQ(list.lineLayers.items[3], 0u);
    EXPECT_EQ(list.lines.items[3].a.x, 3);
    EXPECT_EQ(list.lines.items[5].a.x, 5);
    EXPECT_EQ(frame(), Plans(none, none, none));

    // Hidden, moved and shown again in one frame: the move shows.
    lines[2]->setLineEnabled(false);
    EXPECT_EQ(frame(), Plans(none, none, range(2, 1)));
    lines[2]->setPoint(0, Vec3(9, 9, 9));
    lines[2]->setLineEnabled(true);
    EXPECT_EQ(frame(), Plans(range(2, 1), none, range(2, 1)));
    EXPECT_EQ(list.lines.items[2].a, Vec3(9, 9, 9));

    w.create("Another").add<LineRenderer>();
    const UploadPlan grown{Kind::All, 0, 7};
    EXPECT_EQ(frame(), Plans(grown, grown, grown));
    EXPECT_EQ(list.lines.items.size(), 7u);
    EXPECT_EQ(list.lineLooks.items.size(), 7u);
    EXPECT_EQ(list.lineLayers.items.size(), 7u);
    EXPECT_EQ(frame(), Plans(none, none, none));
}

// Lines shown or hidden by their flags alone (the object or the component, not the line) are
// found among many by their slots' flags, which are compared several slots at a time: each such
// line, wherever it sits among them, and no other changes its layer.
TEST(SceneView, LinesShownOrHiddenByTheirFlagsAreFoundAmongMany) {
    World w;
    w.makeCurrent();
    const std::vector<LineRenderer*> lines = uprightLines(w, 43);
    RenderList list;
    collectRenderList(w, list, 1280, 720);
    const auto layers = [&] {
        std::vector<std::uint32_t> shown;
        for (const LineRenderer* l : lines)
            shown.push_back(list.lineLayers.items[l->key().slot]);
        return shown;
    };
    std::vector<std::uint32_t> expected(lines.size(), 0);
    ASSERT_EQ(layers(), expected);
    // First and last of a group of eight, one within, two in one group, others further on and one
    // in the tail past the last full group.
    const std::vector<std::size_t> off = {0, 7, 13, 17, 18, 35, 42};
    for (std::size_t k = 0; k < off.size(); ++k) {
        LineRenderer& l = *lines[off[k]];
        if (k % 2 == 0)
            l.gameObject().setActive(false);
        else
            l.setEnabled(false);
        expected[off[k]] = kNoLayer;
    }
    collectRenderList(w, list, 1280, 720);
    EXPECT_EQ(layers(), expected);
    collectRenderList(w, list, 1280, 720);
    EXPECT_EQ(layers(), expected) << "nothing moved";

    for (const std::size_t i :
         {std::size_t{7}, std::size_t{18}, std::size_t{35}, std::size_t{42}}) {
        lines[i]->setEnabled(true);
        lines[i]->gameObject().setActive(true);
        expected[i] = 0;
    }
    // Hidden and shown again between two gathers: nothing to draw anew.
    lines[30]->setEnabled(false);
    lines[30]->setEnabled(true);
    collectRenderList(w, list, 1280, 720);
    EXPECT_EQ(layers(), expected);

    const std::uint32_t destroyed = lines[25]->key().slot;
    w.destroy(lines[13]->gameObject());  // already not shown
    w.destroy(lines[25]->gameObject());
    w.frame(0.02);
    collectRenderList(w, list, 1280, 720);
    EXPECT_EQ(list.lineLayers.items[destroyed], kNoLayer);
    for (const std::size_t i : {std::size_t{7}, std::size_t{18}, std::size_t{24}, std::size_t{26}})
        EXPECT_EQ(list.lineLayers.items[lines[i]->key().slot], 0u) << i;
}

// What the gather keeps between frames must never show through: after any edit, the list it
// brings up to date must be the one a gather from nothing would make.
namespace gather {

// A style source with its state in an array, as the synapse pulse keeps its own; set() says
// which group of keys changed, as the pulse does. A key's state is four bytes, read as the pulse
// decode reads them (blue at a and at b, alpha, width), kept in the decode's planes group by
// group; with `bytes` the source offers them to the shader, else it gives its looks through
// lineStyle() alone.
struct Pulse final : LineStyleSource {
    static constexpr std::uint32_t n = kLineStyleGroupSize;
    explicit Pulse(bool bytes) : bytes(bytes) {}
    bool bytes;
    std::vector<std::uint8_t> planes;
    std::vector<std::uint32_t> changes;
    std::uint8_t& plane(std::uint32_t key, std::uint32_t p) {
        return planes[(key / n) * kPulsePlanes * n + p * n + key % n];
    }
    std::uint8_t plane(std::uint32_t key, std::uint32_t p) const {
        return planes[(key / n) * kPulsePlanes * n + p * n + key % n];
    }
    void lineStyle(std::uint32_t key, LineStyle& style) const override {
        const LineLook look = pulseLook(plane(key, 0), plane(key, 1), plane(key, 2), plane(key, 3));
        style = {look.colorA, look.colorB, look.widthA, look.widthB};
    }
    std::uint32_t styleGroupCount() const override {
        return static_cast<std::uint32_t>(changes.size());
    }
    std::uint32_t styleChanges(std::uint32_t group) const override { return changes[group]; }
    LineLookDecode lookDecode() const override {
        return bytes ? LineLookDecode::Pulse : LineLookDecode::None;
    }
    const std::uint8_t* lookBytes(std::uint32_t group) const override {
        return planes.data() + group * kPulsePlanes * n;
    }
    void set(std::uint32_t key, Rgba8 state) {
        plane(key, 0) = state.r;
        plane(key, 1) = state.g;
        plane(key, 2) = state.b;
        plane(key, 3) = state.a;
        ++changes[key >> kLineStyleGroupBits];
    }
    void reset(std::uint32_t keys) {
        const std::uint32_t groups = (keys + n - 1) / n;
        planes.assign(std::size_t{groups} * kPulsePlanes * n, 0);
        changes.assign(groups, 0);
        for (std::uint32_t key = 0; key < groups * n; ++key)
            set(key, Rgba8{10, 20, 30, 40});
        changes.assign(groups, 0);
    }
};

// What the renderer holds of a list's sources' bytes. It takes what the list says changed since,
// from where the sources keep it, as the renderer does: a change the gather did not note then
// shows as a stale look.
struct GpuBytes {
    UploadedBytesState state;
    std::vector<std::uint8_t> bytes;
    void take(const LineLookBytes& from) {
        bytes.resize(from.size());
        from.forEachChange(state, [&](std::size_t at, std::size_t size, const std::uint8_t* src) {
            std::memcpy(bytes.data() + at, src, size);
        });
        state = from.uploadedNow();
    }
};

// A list as drawn: itself, and every line's look as the GPU copy gives it.
struct Drawn {
    RenderList list;
    std::vector<LineLook> looks;
};
Drawn drawn(const RenderList& list, GpuBytes& gpu) {
    gpu.take(list.lookBytes);
    // The layout of the list's bytes over the GPU's copy of them.
    std::array<std::pair<LineLookDecode, std::uint32_t>, kMaxLookByteSources> layout{};
    for (std::uint8_t id = 0; id < kMaxLookByteSources; ++id)
        layout[id] = {list.lookBytes.source(id).decode, list.lookBytes.source(id).groups};
    LineLookBytes copy;
    copy.layOut(layout);
    const std::uint64_t revision = copy.nextRevision();
    for (std::uint8_t id = 0; id < kMaxLookByteSources; ++id) {
        const LineLookBytes::Source& s = copy.source(id);
        for (std::uint32_t g = 0; g < s.groups; ++g)
            copy.setGroup(id, g, gpu.bytes.data() + s.offset + g * lookGroupBytes(s.decode),
                          revision);
    }
    Drawn d{list, {}};
    for (std::size_t i = 0; i < list.lines.items.size(); ++i) {
        const LineLook& look = list.lineLooks.items[i];
        const std::uint8_t source = list.lines.items[i].lookSource;
        d.looks.push_back(source == 0 ? look : copy.decode(source, look.key()));
    }
    return d;
}

// Sources live as long as the program: one asked for each look, one whose bytes are sent.
Pulse& cpuPulse() {
    static Pulse p(false);
    return p;
}
Pulse& bytePulse() {
    static Pulse p(true);
    return p;
}
// The source the current Scene's line takes its look from.
Pulse*& currentPulse() {
    static Pulse* p = &cpuPulse();
    return p;
}
Pulse& pulse() {
    return *currentPulse();
}

// A neuron with a synapse child that has a line in world space (its look from the pulse) and one
// in its own space, and a crowd of objects; gathered twice, so that the gather keeps what it read.
struct Scene {
    explicit Scene(Pulse& source = cpuPulse()) {
        currentPulse() = &source;
        w.makeCurrent();
        cpuPulse().reset(2 * kLineStyleGroupSize);
        bytePulse().reset(2 * kLineStyleGroupSize);
        w.create("Main Camera").add<Camera>().isMain = true;
        neuron = w.create("Neuron");
        neuron.setPosition({1, 2, 3});
        neuron.add<SpriteRenderer>();
        synapse = w.create("Synapse", neuron);
        synapse.setLocalPosition({1, 0, 0});
        synapse.setLayer(2);
        synapse.add<SpriteRenderer>().size = 0.5f;
        line = &synapse.add<LineRenderer>();
        line->setPoints(Vec3(1, 2, 3), Vec3(4, 5, 6));
        line->setStyleSource(lineStyleSourceId(pulse()), 2);
        line->setSourced(LineRenderer::kSourcedColors | LineRenderer::kSourcedWidths);
        axis = &synapse.add<LineRenderer>();
        axis->setUseWorldSpace(false);
        axis->setPoints(Vec3(0), Vec3(0, 1, 0));
        // More objects than the world remembers changes of.
        for (int i = 0; i < 5000; ++i) {
            ObjectRef o = w.create("Crowd");
            o.setPosition({static_cast<float>(i), 0, 0});
            o.add<SpriteRenderer>();
            crowd.push_back(o);
        }
        collectRenderList(w, list, 1280, 720);
        collectRenderList(w, list, 1280, 720);
        drawn(list, gpu);
    }

    // The lists bit for bit, as the renderer would upload them, and the looks as drawn; of a
    // line not shown, only that it is not (its place and look are drawn by nothing).
    static bool same(const Drawn& x, const Drawn& y) {
        const RenderList &a = x.list, &b = y.list;
        const auto bitwise = [](const auto& x, const auto& y) {
            return std::memcmp(&x, &y, sizeof x) == 0;
        };
        const std::size_t n = a.lineLayers.items.size();
        if (a.lineLayers.items != b.lineLayers.items || a.lines.items.size() != n ||
            b.lines.items.size() != n || a.lineLooks.items.size() != n ||
            b.lineLooks.items.size() != n)
            return false;
        for (std::size_t i = 0; i < n; ++i) {
            if (a.lineLayers.items[i] == kNoLayer) continue;
            if (!bitwise(a.lines.items[i], b.lines.items[i]) ||
                !bitwise(a.lineLooks.items[i], b.lineLooks.items[i]) ||
                !bitwise(x.looks[i], y.looks[i]))
                return false;
        }
        const std::size_t sprites = a.sprites.items.size();
        if (b.sprites.items.size() != sprites || a.spriteColors.items.size() != sprites ||
            b.spriteColors.items.size() != sprites)
            return false;
        for (std::size_t i = 0; i < sprites; ++i) {
            const SpriteItem &x = a.sprites.items[i], &y = b.sprites.items[i];
            if (x.layer != y.layer) return false;
            if (x.layer == kNoLayer) continue;
            if (x.position != y.position || x.size != y.size || x.shape != y.shape ||
                a.spriteColors.items[i] != b.spriteColors.items[i])
                return false;
        }
        return true;
    }

    void expectEditShown(const char* what) {
        const Drawn before = drawn(list, gpu);
        collectRenderList(w, list, 1280, 720);
        const Drawn after = drawn(list, gpu);
        RenderList fresh;
        collectRenderList(w, fresh, 1280, 720);
        GpuBytes freshGpu;
        EXPECT_TRUE(same(after, drawn(fresh, freshGpu))) << what;
        EXPECT_FALSE(same(after, before)) << what << ": the edit must show";
    }

    World w;
    RenderList list;
    GpuBytes gpu;  // what the renderer drew of `list` last
    ObjectRef neuron, synapse;
    LineRenderer* line = nullptr;
    LineRenderer* axis = nullptr;
    std::vector<ObjectRef> crowd;
};

}  // namespace gather

TEST(SceneView, WhatTheGatherKeepsBetweenFramesNeverShowsThroughAnEdit) {
    using gather::Scene;
    const std::vector<std::pair<const char*, std::function<void(Scene&)>>> edits = {
        {"a neuron moved",
         [](Scene& s) {
             s.neuron.setPosition({7, 7, 7});
         }},
        {"a neuron turned",
         [](Scene& s) { s.neuron.setRotation(glm::angleAxis(1.0f, Vec3(0, 0, 1))); }},
        {"a neuron scaled", [](Scene& s) { s.neuron.setLocalScale(Vec3(3)); }},
        {"a child moved",
         [](Scene& s) {
             s.synapse.setLocalPosition({0, 4, 0});
         }},
        {"a line's object on another layer", [](Scene& s) { s.synapse.setLayer(5); }},
        {"a sprite's object on another layer", [](Scene& s) { s.neuron.setLayer(6); }},
        {"a sprite recoloured",
         [](Scene& s) {
             s.neuron.get<SpriteRenderer>()->color = {1, 2, 3, 4};
         }},
        {"a sprite resized", [](Scene& s) { s.synapse.get<SpriteRenderer>()->size = 2; }},
        {"a sprite hidden", [](Scene& s) { s.neuron.get<SpriteRenderer>()->visible = false; }},
        {"a sprite's component disabled",
         [](Scene& s) { s.synapse.get<SpriteRenderer>()->setEnabled(false); }},
        {"a sprite hidden, then resized, recoloured and moved, and shown again",
         [](Scene& s) {
             SpriteRenderer& sprite = *s.neuron.get<SpriteRenderer>();
             sprite.visible = false;
             collectRenderList(s.w, s.list, 1280, 720);
             sprite.size = 4;
             sprite.color = {5, 6, 7, 8};
             s.neuron.setPosition({0, 9, 0});
             sprite.visible = true;
         }},
        {"a sprite's object deactivated and active again, resized",
         [](Scene& s) {
             s.crowd[7].setActive(false);
             collectRenderList(s.w, s.list, 1280, 720);
             s.crowd[7].get<SpriteRenderer>()->size = 3;
             s.crowd[7].setActive(true);
         }},
        {"reparented", [](Scene& s) { s.synapse.setParent(s.crowd[3], false); }},
        {"the whole crowd moved",
         [](Scene& s) {
             for (ObjectRef o : s.crowd)
                 o.setPosition(o.position() + Vec3(0, 1, 0));
         }},
        {"a line moved by its points", [](Scene& s) { s.line->setPoint(1, Vec3(9, 9, 9)); }},
        {"a line put in its object's space", [](Scene& s) { s.line->setUseWorldSpace(false); }},
        {"a line disabled", [](Scene& s) { s.line->setLineEnabled(false); }},
        {"a line enabled again",
         [](Scene& s) {
             s.line->setLineEnabled(false);
             collectRenderList(s.w, s.list, 1280, 720);
             s.line->setLineEnabled(true);
         }},
        {"a line's component disabled", [](Scene& s) { s.axis->setEnabled(false); }},
        {"an object deactivated", [](Scene& s) { s.synapse.setActive(false); }},
        {"an object active again",
         [](Scene& s) {
             s.synapse.setActive(false);
             collectRenderList(s.w, s.list, 1280, 720);
             s.synapse.setActive(true);
         }},
        {"the source's state changed",
         [](Scene&) {
             gather::pulse().set(2, Rgba8{1, 2, 3, 4});
         }},
        {"a line keyed to another group of the source",
         [](Scene& s) {
             gather::pulse().set(kLineStyleGroupSize + 2, Rgba8{5, 5, 5, 5});
             s.line->setStyleSource(s.line->styleSource(), kLineStyleGroupSize + 2);
         }},
        {"the source's state changed after the line took another key",
         [](Scene& s) {
             s.line->setStyleSource(s.line->styleSource(), kLineStyleGroupSize + 2);
             collectRenderList(s.w, s.list, 1280, 720);
             gather::pulse().set(kLineStyleGroupSize + 2, Rgba8{1, 2, 3, 4});
         }},
        {"a script paints over the source's colours",
         [](Scene& s) {
             s.line->setSourced(LineRenderer::kSourcedWidths);
             s.line->setColors(Rgba8{9, 9, 9, 9}, s.line->endColor());
         }},
        {"a script gives the source its colours back",
         [](Scene& s) {
             s.line->setSourced(LineRenderer::kSourcedWidths);
             s.line->setColors(Rgba8{9, 9, 9, 9}, s.line->endColor());
             collectRenderList(s.w, s.list, 1280, 720);
             gather::pulse().set(2, Rgba8{1, 2, 3, 4});
             collectRenderList(s.w, s.list, 1280, 720);
             s.line->setSourced(LineRenderer::kSourcedColors | LineRenderer::kSourcedWidths);
         }},
        {"an object destroyed and its slots taken by another",
         [](Scene& s) {
             s.w.destroy(s.synapse);
             s.w.frame(0.02);  // reclaims the slots
             // At the place and on the layer of a new object: nothing tells the world moved.
             ObjectRef o = s.w.create("Other");
             o.add<SpriteRenderer>();
             o.add<LineRenderer>().setPoints(Vec3(1, 2, 3), Vec3(4, 5, 6));
         }},
    };
    // Whether the gather asks the source for each look or sends its bytes, the same shows.
    for (gather::Pulse* source : {&gather::cpuPulse(), &gather::bytePulse()}) {
        for (const auto& [what, edit] : edits) {
            SCOPED_TRACE(source->bytes ? "bytes" : "looks");
            Scene s(*source);
            edit(s);
            s.expectEditShown(what);
        }
    }
}

// A line whose whole look comes from a source with bytes carries the source and its key, which
// stay put while the look moves: a change of the source's state sends that group's bytes alone.
// A line the source gives only part of its look keeps its look in the list.
TEST(SceneView, ALineLookedByASourceWithBytesCarriesItsKeyAndTheBytesMoveInstead) {
    lineStyleSourceId(gather::cpuPulse());  // a source without bytes beside it changes nothing
    gather::Scene s(gather::bytePulse());
    const std::uint32_t slot = s.line->key().slot;
    const std::uint8_t id = lineStyleSourceId(gather::bytePulse());
    ASSERT_EQ(s.list.lines.items[slot].lookSource, id);
    EXPECT_EQ(s.list.lineLooks.items[slot].key(), 2u);
    UploadedState places = s.list.lines.uploadedNow(), looks = s.list.lineLooks.uploadedNow();
    UploadedBytesState bytes = s.list.lookBytes.uploadedNow();

    gather::pulse().set(2, Rgba8{150, 160, 170, 40});
    collectRenderList(s.w, s.list, 1280, 720);
    EXPECT_EQ(s.list.lines.planUpload(places).kind, UploadPlan::Kind::None);
    EXPECT_EQ(s.list.lineLooks.planUpload(looks).kind, UploadPlan::Kind::None);
    EXPECT_EQ(s.list.lookBytes.bytesToUpload(bytes), lookGroupBytes(LineLookDecode::Pulse));
    const LineLook drawn = drawnLineLook(s.list, slot);
    EXPECT_EQ(drawn.colorA, (Rgba8{221, 221, 150, 170}));
    EXPECT_EQ(drawn.colorB, (Rgba8{221, 221, 160, 170}));
    EXPECT_FLOAT_EQ(drawn.widthA, 0.4f);
    EXPECT_FLOAT_EQ(drawn.widthB, 0.4f);
    bytes = s.list.lookBytes.uploadedNow();
    collectRenderList(s.w, s.list, 1280, 720);
    EXPECT_EQ(s.list.lookBytes.bytesToUpload(bytes), 0u) << "nothing moved";

    s.line->setSourced(LineRenderer::kSourcedWidths);
    s.line->setColors(Rgba8{9, 9, 9, 9}, Rgba8{8, 8, 8, 8});
    collectRenderList(s.w, s.list, 1280, 720);
    EXPECT_EQ(s.list.lines.items[slot].lookSource, 0);
    const LineLook& own = s.list.lineLooks.items[slot];
    EXPECT_EQ(own.colorA, (Rgba8{9, 9, 9, 9}));
    EXPECT_FLOAT_EQ(own.widthB, 0.4f) << "the widths still the source's";
    gather::pulse().set(2, Rgba8{150, 160, 170, 20});
    collectRenderList(s.w, s.list, 1280, 720);
    EXPECT_FLOAT_EQ(s.list.lineLooks.items[slot].widthA, 0.2f);
}

// The lines say they changed by a mark that a gather takes off: a second list of the same world
// that took it must not leave the first one without it.
TEST(SceneView, AnEditShowsInEachListOfTheWorld) {
    gather::Scene s;
    RenderList other;
    collectRenderList(s.w, other, 1280, 720);
    s.line->setPoint(1, Vec3(9, 9, 9));
    collectRenderList(s.w, other, 1280, 720);
    ASSERT_EQ(other.lines.items[s.line->key().slot].b, Vec3(9, 9, 9));
    s.expectEditShown("a line moved, its mark taken by another list");
    RenderList copy = s.list;
    s.line->setPoint(0, Vec3(7, 7, 7));
    collectRenderList(s.w, copy, 1280, 720);
    s.expectEditShown("a line moved, its mark taken by a copy of the list");
}

// The list outlives worlds (a new one is made at the address of the old): what the gather kept of
// the old must not be taken for the new one's.
TEST(SceneView, AListGatheredFromAnotherWorldShowsTheNewOne) {
    RenderList list;
    {
        World w;
        w.makeCurrent();
        ObjectRef o = w.create("Old");
        o.setLayer(4);
        o.setPosition({3, 0, 0});
        o.add<SpriteRenderer>();
        o.add<LineRenderer>();
        collectRenderList(w, list, 1280, 720);
    }
    World w;
    w.makeCurrent();
    ObjectRef o = w.create("New");
    o.add<SpriteRenderer>();
    o.add<LineRenderer>();
    // As many transform changes as the old world had, none of them visible: counting changes
    // alone cannot tell the worlds apart.
    o.setPosition(Vec3(0));
    o.setLayer(0);
    collectRenderList(w, list, 1280, 720);
    ASSERT_EQ(list.sprites.items.size(), 1u);
    EXPECT_EQ(list.sprites.items[0].position, Vec3(0));
    EXPECT_EQ(list.sprites.items[0].layer, 0u);
    ASSERT_EQ(list.lineLayers.items.size(), 1u);
    EXPECT_EQ(list.lineLayers.items[0], 0u);
}

// A line of one world edited while another is current (a tool building in a world of its own)
// must show the edit when its world is gathered again, as every edit of a line in its own world
// does.
TEST(SceneView, ALineEditedWhileAnotherWorldIsCurrentShowsTheEdit) {
    World a;
    a.makeCurrent();
    LineRenderer& line = a.create("A").add<LineRenderer>();
    line.setPoints(Vec3(1, 0, 0), Vec3(2, 0, 0));
    RenderList list;
    collectRenderList(a, list, 1280, 720);
    World b;
    b.makeCurrent();
    b.create("B").add<LineRenderer>();  // a line at the same slot of the other world's pool
    line.setPoint(1, Vec3(5, 5, 5));
    line.setColors(Rgba8{255, 0, 0, 255}, Rgba8{255, 0, 0, 255});
    a.makeCurrent();
    collectRenderList(a, list, 1280, 720);
    const std::uint32_t slot = line.key().slot;
    ASSERT_LT(slot, list.lines.items.size());
    EXPECT_EQ(list.lines.items[slot].b, Vec3(5, 5, 5));
    EXPECT_EQ(list.lineLooks.items[slot].colorA, (Rgba8{255, 0, 0, 255}));
}

// Sprites, like lines, are written in place, one per slot: the renderer hears of the places and
// the colours that changed, each apart, and a sprite hidden or shown again moves no other.
TEST(SceneView, SpritesTellTheRendererOnlyWhatChangedSinceItsLastUpload) {
    World w;
    w.makeCurrent();
    std::vector<ObjectRef> objects;
    for (int i = 0; i < 5; ++i) {
        objects.push_back(w.create("Sprite"));
        objects.back().setPosition({static_cast<float>(i), 0, 0});
        objects.back().add<SpriteRenderer>();
    }
    RenderList list;
    UploadedState places, colors;
    using Kind = UploadPlan::Kind;
    using Plans = std::pair<UploadPlan, UploadPlan>;  // for the places and the colours
    const auto frame = [&] {
        collectRenderList(w, list, 1280, 720);
        const Plans plans{list.sprites.planUpload(places), list.spriteColors.planUpload(colors)};
        places = list.sprites.uploadedNow();
        colors = list.spriteColors.uploadedNow();
        list.clearChanges();
        return plans;
    };
    const UploadPlan none{};
    const auto range = [](std::size_t first, std::size_t count) {
        return UploadPlan{Kind::Range, first, count};
    };
    const UploadPlan all{Kind::All, 0, 5};
    EXPECT_EQ(frame(), Plans(all, all));
    EXPECT_EQ(frame(), Plans(none, none)) << "nothing moved";

    objects[1].get<SpriteRenderer>()->color = {1, 2, 3, 4};
    objects[3].setPosition({0, 8, 0});
    EXPECT_EQ(frame(), Plans(range(3, 1), range(1, 1)));
    EXPECT_EQ(list.spriteColors.items[1], (Rgba8{1, 2, 3, 4}));
    EXPECT_EQ(list.sprites.items[3].position, Vec3(0, 8, 0));

    objects[2].get<SpriteRenderer>()->visible = false;
    EXPECT_EQ(frame(), Plans(range(2, 1), none));
    ASSERT_EQ(list.sprites.items.size(), 5u);
    EXPECT_EQ(list.sprites.items[2].layer, kNoLayer);
    EXPECT_EQ(list.sprites.items[3].position, Vec3(0, 8, 0)) << "the sprites after it stay";
    EXPECT_EQ(frame(), Plans(none, none));

    objects[4].get<SpriteRenderer>()->size = 3;
    objects[2].get<SpriteRenderer>()->visible = true;
    EXPECT_EQ(frame(), Plans(range(2, 3), none));
    EXPECT_EQ(list.sprites.items[2].layer, 0u);
    EXPECT_EQ(list.sprites.items[2].position, Vec3(2, 0, 0));
    EXPECT_FLOAT_EQ(list.sprites.items[4].size, 3.0f);

    w.create("Another").add<SpriteRenderer>();
    const UploadPlan grown{Kind::All, 0, 6};
    EXPECT_EQ(frame(), Plans(grown, grown));
    EXPECT_EQ(frame(), Plans(none, none));
}

}  // namespace
}  // namespace nw
