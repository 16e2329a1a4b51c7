#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "app/network_scenes.hpp"
#include "editor/manager_area.hpp"
#include "neuron/area_script.hpp"
#include "neuron/manager_script.hpp"
#include "neuron/neiron_script.hpp"
#include "neuron/neuron_templates.hpp"
#include "neuron/sinaps_script.hpp"
#include "platform/collider.hpp"
#include "platform/input.hpp"
#include "platform/physics_scene.hpp"
#include "platform/random.hpp"
#include "platform/world.hpp"
#include "scene/target_cam_script.hpp"

namespace nw {
namespace {

constexpr std::int32_t kFirstIndex = 100;  // the counter before a run
// A candidate is blocked by a neuron whose collider (radius 0.5) reaches into its sphere of 3;
// a summator is fed by every neuron whose collider reaches into its sphere of 15.
constexpr float kBlockReach = 3.5f;
constexpr float kFeedReach = 15.5f;

std::vector<int> steps(int from, int to, int step) {
    std::vector<int> v;
    for (int i = from; i <= to; i += step)
        v.push_back(i);
    return v;
}

// What a run must make, worked out independently: the grid places are given by the caller, each
// place takes three draws in the order x, y, z from a copy of the seeded source, and it is kept
// when nothing made before (the blockers and the places kept so far) is within reach.
std::vector<Vec3> plannedLayer(RandomSource& r, Vec3 A, const std::vector<int>& columns,
                               const std::vector<int>& rows, std::vector<Vec3> blockers) {
    std::vector<Vec3> kept;
    for (int x : columns) {
        for (int y : rows) {
            const float rx = r.range(-1, 1);
            const float ry = r.range(-1, 1);
            const float rz = r.range(-1.5f, 1.5f);
            const Vec3 p = A + Vec3(static_cast<float>(x) + rx, static_cast<float>(y) + ry, rz);
            const bool blocked = std::any_of(blockers.begin(), blockers.end(), [&](Vec3 b) {
                return glm::length(b - p) < kBlockReach;
            });
            if (blocked) continue;
            kept.push_back(p);
            blockers.push_back(p);
        }
    }
    return kept;
}

void expectNear(Vec3 got, Vec3 want, const char* what, std::size_t i) {
    EXPECT_NEAR(got.x, want.x, 1e-4f) << what << " " << i;
    EXPECT_NEAR(got.y, want.y, 1e-4f) << what << " " << i;
    EXPECT_NEAR(got.z, want.z, 1e-4f) << what << " " << i;
}

// A network scene as the generator meets it: the editor object with its counter and area list,
// the templates, and the camera target whose box volume is on the layer of area volumes.
class GeneratorScene {
  public:
    explicit GeneratorScene(Vec3 scale = {40, 30, 10}, Vec3 at = {100, 50, -30}) {
        w.makeCurrent();
        input() = Input{};
        t = createNeuronTemplates();
        manager = w.create("Manager");
        editor = &manager.add<ManagerScript>();
        editor->EndIndexNeiron = kFirstIndex;
        areas = &manager.add<ManagerArea>();
        target = w.create("Target");
        target.setPosition(at);
        target.setLocalScale(scale);
        target.setLayer(layers::kVolumes);
        Collider& box = target.add<Collider>();
        box.shape = Collider::Shape::Box;
        gen = &target.add<TargetCamScript>();
        gen->templateNeiron = t.neiron;
        gen->templateSinaps = t.sinaps;
        gen->templateAreaBox = t.boxArea;
    }

    // A neuron that was there before the run, in `area`, counted there.
    ObjectRef existingNeuron(Vec3 p, ObjectRef area) {
        const ObjectRef o = w.clone(t.neiron, p, Quat(1, 0, 0, 0));
        o.get<NeironScript>()->Area = area;
        if (AreaScript* a = area.get<AreaScript>()) a->amount += 1;
        return o;
    }

    // The neurons the generator numbered, in the order of their indexes.
    std::vector<ObjectRef> made(int kind) const {
        std::vector<ObjectRef> out;
        for (ObjectRef o : w.findAllWithTag(Atom("Neiron"))) {
            const NeironScript* n = o.get<NeironScript>();
            if (n->IndexNeiron > kFirstIndex && n->TypeIndexNeiron() == kind) out.push_back(o);
        }
        std::sort(out.begin(), out.end(), [](ObjectRef a, ObjectRef b) {
            return a.get<NeironScript>()->IndexNeiron < b.get<NeironScript>()->IndexNeiron;
        });
        return out;
    }

    // The synapses whose target is `summator`, by source neuron.
    static std::vector<ObjectRef> feeders(const std::vector<ObjectRef>& sources,
                                          ObjectRef summator) {
        std::vector<ObjectRef> out;
        for (ObjectRef s : sources) {
            for (ObjectRef syn : s.get<NeironScript>()->hitSinaps)
                if (syn.get<SinapsScript>()->NeironTarget() == summator) out.push_back(s);
        }
        return out;
    }

    World w;
    NeuronTemplates t;
    ObjectRef manager, target;
    ManagerScript* editor = nullptr;
    ManagerArea* areas = nullptr;
    TargetCamScript* gen = nullptr;
};

// The distinct grid columns of the layer, each neuron put back on the column it was jittered
// from (within 1 of it); a neuron off every column is reported.
std::set<int> layerColumns(const std::vector<ObjectRef>& layer, float ax,
                           const std::vector<int>& columns) {
    std::set<int> hit;
    for (ObjectRef o : layer) {
        const float dx = o.position().x - ax;
        bool found = false;
        for (int c : columns) {
            if (std::abs(dx - static_cast<float>(c)) <= 1.0f) {
                hit.insert(c);
                found = true;
            }
        }
        EXPECT_TRUE(found) << "layer neuron at x offset " << dx;
    }
    return hit;
}

TEST(LayeredArea, WorkedExampleBuildsTheAreaTheLayerAndTheWiredSummators) {
    GeneratorScene s;
    // A turned target: the area takes the turn, the grids stay in world axes.
    const Quat turn = glm::angleAxis(glm::radians(30.0f), Vec3(0, 0, 1));
    s.target.setRotation(turn);
    const Vec3 A = s.target.position();
    seedRandom(1234);
    RandomSource replay(1234);

    s.gen->RunNewArea();

    // The area.
    const ObjectRef area = s.gen->cloneArea;
    ASSERT_TRUE(area);
    EXPECT_EQ(area.name().str(), "Area(layer)");
    EXPECT_EQ(area.tag().str(), "Area");
    EXPECT_EQ(area.localScale(), Vec3(40, 30, 10));
    EXPECT_NEAR(std::abs(glm::dot(area.rotation(), turn)), 1, 1e-6);
    expectNear(area.position(), A, "area", 0);
    const AreaScript& as = *area.get<AreaScript>();
    EXPECT_EQ(as.Name, "layer");
    EXPECT_FLOAT_EQ(as.S, 40);
    EXPECT_FLOAT_EQ(as.H, 30);
    EXPECT_FLOAT_EQ(as.L, 10);
    EXPECT_EQ(s.areas->hitArea, std::vector<ObjectRef>{area});
    EXPECT_EQ(s.gen->ManagerGame, s.manager);

    // The layer: exactly the places the replayed draws keep, in that order, numbered first.
    const std::vector<Vec3> planned =
        plannedLayer(replay, A, steps(-19, 17, 4), steps(-14, 14, 4), {});
    const std::vector<ObjectRef> layer = s.made(2);
    ASSERT_EQ(layer.size(), planned.size());
    EXPECT_LE(layer.size(), 80u);
    EXPECT_GT(layer.size(), 40u);  // most places kept, so the wiring has sources
    for (std::size_t i = 0; i < layer.size(); ++i) {
        expectNear(layer[i].position(), planned[i], "layer", i);
        const NeironScript& n = *layer[i].get<NeironScript>();
        const std::int32_t index = kFirstIndex + 1 + static_cast<std::int32_t>(i);
        EXPECT_EQ(n.IndexNeiron, index);
        EXPECT_EQ(layer[i].name().str(), "Neiron" + std::to_string(index));
        EXPECT_EQ(n.Area, area);
    }
    EXPECT_EQ(as.amount, static_cast<std::int32_t>(layer.size()));
    EXPECT_EQ(layerColumns(layer, A.x, steps(-19, 17, 4)).size(), 10u);

    // The summators: column by column, bottom row first, 20 in front, after the layer.
    const std::vector<ObjectRef> sums = s.made(0);
    ASSERT_EQ(sums.size(), 12u);
    std::size_t i = 0;
    for (int x : {-17, -7, 3, 13}) {
        for (int y : {-12, -2, 8}) {
            const ObjectRef o = sums[i];
            const NeironScript& n = *o.get<NeironScript>();
            expectNear(o.position(), A + Vec3(x, y, 20), "summator", i);
            EXPECT_EQ(n.IndexNeiron, kFirstIndex + static_cast<std::int32_t>(layer.size() + 1 + i));
            EXPECT_FLOAT_EQ(n.thresholdTop(), 3);
            EXPECT_FALSE(n.Area);
            EXPECT_TRUE(n.hitSinaps.empty());  // only incoming synapses

            std::vector<ObjectRef> expected;
            for (ObjectRef l : layer)
                if (glm::length(l.position() - (A + Vec3(x, y, 0))) < kFeedReach)
                    expected.push_back(l);
            EXPECT_FALSE(expected.empty());
            EXPECT_EQ(GeneratorScene::feeders(layer, o), expected) << "summator " << i;
            ++i;
        }
    }
    EXPECT_EQ(s.editor->EndIndexNeiron,
              kFirstIndex + static_cast<std::int32_t>(layer.size() + sums.size()));

    // Every synapse: kind D, force 1, a child of its source at its place, turned as the target.
    for (ObjectRef l : layer) {
        for (ObjectRef syn : l.get<NeironScript>()->hitSinaps) {
            const SinapsScript& sp = *syn.get<SinapsScript>();
            EXPECT_EQ(sp.TypeSinaps(), 3);
            EXPECT_FLOAT_EQ(sp.Force(), 1);
            EXPECT_EQ(syn.parent(), l);
            expectNear(syn.position(), l.position(), "synapse", 0);
            EXPECT_NEAR(std::abs(glm::dot(syn.rotation(), turn)), 1, 1e-6);
        }
    }
}

TEST(LayeredArea, GridColumnsFollowTheWidth) {
    const struct {
        float width;
        std::vector<int> layer;      // columns offered by the grid
        std::vector<int> summators;  // summator columns
    } cases[] = {
        {20, {-9, -5, -1, 3, 7}, {-7, 3}},
        {5, {-1}, {0}},
        {2.5f, {0}, {}},
        {3, {0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        GeneratorScene s({c.width, 30, 10});
        seedRandom(99);
        RandomSource replay(99);
        const Vec3 A = s.target.position();
        s.gen->RunNewArea();

        const std::vector<ObjectRef> layer = s.made(2);
        const std::vector<Vec3> planned = plannedLayer(replay, A, c.layer, steps(-14, 14, 4), {});
        ASSERT_EQ(layer.size(), planned.size());
        for (std::size_t i = 0; i < layer.size(); ++i)
            expectNear(layer[i].position(), planned[i], "layer", i);
        EXPECT_EQ(layerColumns(layer, A.x, c.layer), std::set<int>(c.layer.begin(), c.layer.end()));

        std::set<int> sumColumns;
        for (ObjectRef o : s.made(0))
            sumColumns.insert(static_cast<int>(std::lround(o.position().x - A.x)));
        EXPECT_EQ(sumColumns, std::set<int>(c.summators.begin(), c.summators.end()));
        EXPECT_EQ(s.made(0).size(), c.summators.size() * 3);  // rows -12, -2, 8
    }
}

TEST(LayeredArea, NeuronsInsideTheBoundsJoinTheNewAreaAndLeaveTheirOldOne) {
    GeneratorScene s;
    const Vec3 A = s.target.position();
    const ObjectRef old = s.w.clone(s.t.boxArea, A + Vec3(0, 0, 100), Quat(1, 0, 0, 0));
    AreaScript& oldArea = *old.get<AreaScript>();
    const ObjectRef inside = s.existingNeuron(A + Vec3(1, 1, 4), old);
    const ObjectRef outside = s.existingNeuron(A + Vec3(21, 0, 0), old);  // past the half-width 20
    inside.get<NeironScript>()->ActionN(true);
    ASSERT_EQ(oldArea.amount, 2);
    ASSERT_EQ(oldArea.NeironActionList.size(), 1u);

    seedRandom(5);
    s.gen->RunNewArea();

    const ObjectRef area = s.gen->cloneArea;
    const AreaScript& as = *area.get<AreaScript>();
    EXPECT_EQ(inside.get<NeironScript>()->Area, area);
    EXPECT_EQ(outside.get<NeironScript>()->Area, old);
    EXPECT_EQ(oldArea.amount, 1);
    EXPECT_EQ(as.amount, static_cast<std::int32_t>(s.made(2).size()) + 1);
    // An active neuron moves its entry in the active list with it.
    EXPECT_TRUE(oldArea.NeironActionList.empty());
    EXPECT_EQ(as.NeironActionList, std::vector<ObjectRef>{inside});
    EXPECT_TRUE(inside.get<NeironScript>()->ActionN());
    // The moved neuron keeps its index and blocks the layer places around it.
    EXPECT_EQ(inside.get<NeironScript>()->IndexNeiron, 0);
    for (ObjectRef l : s.made(2))
        EXPECT_GE(glm::length(l.position() - inside.position()), kBlockReach);
}

TEST(LayeredArea, TargetsOfTheSelectedNeuronAreNeitherTakenNorWired) {
    GeneratorScene s;
    const Vec3 A = s.target.position();
    // Under the first summator's facing point, and inside the new bounds.
    const ObjectRef held = s.existingNeuron(A + Vec3(-17, -12, 0), s.t.globalArea);
    held.setTag("SelectSinaps");
    const ObjectRef plain = s.existingNeuron(A + Vec3(-13, -12, 0), s.t.globalArea);

    seedRandom(11);
    s.gen->RunNewArea();

    EXPECT_EQ(held.get<NeironScript>()->Area, s.t.globalArea);
    EXPECT_TRUE(held.get<NeironScript>()->hitSinaps.empty());
    EXPECT_EQ(plain.get<NeironScript>()->Area, s.gen->cloneArea);
    const ObjectRef first = s.made(0).front();
    EXPECT_EQ(GeneratorScene::feeders({plain}, first), std::vector<ObjectRef>{plain});
    EXPECT_EQ(s.t.globalArea.get<AreaScript>()->amount, 1);  // two placed, one taken
}

TEST(LayeredArea, SecondRunAtTheSamePlaceSkipsOccupiedPlacesAndWiresBothLayers) {
    GeneratorScene s;
    const Vec3 A = s.target.position();
    seedRandom(42);
    RandomSource replay(42);
    s.gen->RunNewArea();
    const ObjectRef first = s.gen->cloneArea;
    const std::vector<ObjectRef> layer1 = s.made(2);
    const std::vector<Vec3> planned1 =
        plannedLayer(replay, A, steps(-19, 17, 4), steps(-14, 14, 4), {});
    ASSERT_EQ(layer1.size(), planned1.size());

    s.gen->RunNewArea();
    const ObjectRef second = s.gen->cloneArea;
    ASSERT_NE(first, second);
    EXPECT_EQ(s.areas->hitArea, (std::vector<ObjectRef>{first, second}));

    std::vector<ObjectRef> layer2;
    for (ObjectRef o : s.made(2))
        if (std::find(layer1.begin(), layer1.end(), o) == layer1.end()) layer2.push_back(o);
    const std::vector<Vec3> planned2 =
        plannedLayer(replay, A, steps(-19, 17, 4), steps(-14, 14, 4), planned1);
    ASSERT_EQ(layer2.size(), planned2.size());
    for (std::size_t i = 0; i < layer2.size(); ++i)
        expectNear(layer2[i].position(), planned2[i], "second layer", i);
    EXPECT_LT(layer2.size(), layer1.size() / 2);  // mostly occupied

    // The first layer lies inside the second area's bounds: all of it moves over.
    EXPECT_EQ(first.get<AreaScript>()->amount, 0);
    EXPECT_EQ(second.get<AreaScript>()->amount,
              static_cast<std::int32_t>(layer1.size() + layer2.size()));
    for (ObjectRef o : s.made(2))
        EXPECT_EQ(o.get<NeironScript>()->Area, second);

    // Summators are made again in any case, each fed by both layers within reach.
    const std::vector<ObjectRef> sums = s.made(0);
    ASSERT_EQ(sums.size(), 24u);
    const std::vector<ObjectRef> all = s.made(2);
    for (std::size_t i = 12; i < 24; ++i) {
        std::vector<ObjectRef> expected;
        const Vec3 facing = sums[i].position() - Vec3(0, 0, 20);
        for (ObjectRef l : all)
            if (glm::length(l.position() - facing) < kFeedReach) expected.push_back(l);
        std::vector<ObjectRef> got = GeneratorScene::feeders(all, sums[i]);
        // Sources come in the order the query returns them; compare as sets.
        auto bySlot = [](ObjectRef a, ObjectRef b) { return a.index() < b.index(); };
        std::sort(expected.begin(), expected.end(), bySlot);
        std::sort(got.begin(), got.end(), bySlot);
        EXPECT_EQ(got, expected) << "summator " << i;
    }
}

TEST(LayeredArea, SeededRunsAreReproducible) {
    auto positions = [](std::uint64_t seed) {
        GeneratorScene s;
        seedRandom(seed);
        s.gen->RunNewArea();
        std::vector<Vec3> out;
        for (ObjectRef o : s.made(2))
            out.push_back(o.position());
        return out;
    };
    const std::vector<Vec3> a = positions(2024);
    EXPECT_EQ(positions(2024), a);
    EXPECT_NE(positions(2025), a);
}

// Everything a run leaves in the world that depends on what its wiring queries returned: every
// neuron with its name, place and area, and its synapses in list order with their own slots,
// places and targets.
struct NetworkPrint {
    struct Sinaps {
        std::uint32_t slot;
        Vec3 position;
        std::string target;
        friend bool operator==(const Sinaps&, const Sinaps&) = default;
    };
    struct Neuron {
        std::uint32_t slot;
        std::string name, area;
        Vec3 position;
        std::vector<Sinaps> sinapses;
        friend bool operator==(const Neuron&, const Neuron&) = default;
    };
    std::vector<Neuron> neurons;

    explicit NetworkPrint(const World& w) {
        for (ObjectRef o : w.findAllWithTag(Atom("Neiron"))) {
            const NeironScript* n = o.get<NeironScript>();
            Neuron& out = neurons.emplace_back(
                Neuron{o.index(),
                       std::string(o.name().str()),
                       n->Area ? std::string(n->Area.name().str()) + std::to_string(n->Area.index())
                               : std::string(),
                       o.position(),
                       {}});
            for (ObjectRef syn : n->hitSinaps)
                out.sinapses.push_back(
                    {syn.index(), syn.position(),
                     std::string(syn.get<SinapsScript>()->NeironTarget().name().str())});
        }
    }
};

// The wiring queries of a run are answered from one gather of the neurons under the summators;
// the same seeded runs, with each query walking the grid instead, must leave the same network,
// also when earlier neurons of other areas and a first run's layer lie within reach.
TEST(LayeredArea, GatheredWiringMatchesPerQueryWiring) {
    const auto build = [](bool gathered) {
        GeneratorScene s({90, 70, 10});
        s.w.physics().preparedRegions = gathered;
        const ObjectRef other = s.w.clone(s.t.boxArea, {0, 0, 0}, Quat(1, 0, 0, 0));
        for (Vec3 p : {Vec3(60, 40, -30), Vec3(130, 70, -29), Vec3(101, 52, -31)})
            s.existingNeuron(p, other);
        seedRandom(7);
        s.gen->RunNewArea();
        s.target.setPosition(s.target.position() + Vec3(23, -11, 1));
        s.gen->RunNewArea();
        return NetworkPrint(s.w);
    };
    const NetworkPrint gathered = build(true);
    const NetworkPrint perQuery = build(false);
    ASSERT_EQ(gathered.neurons.size(), perQuery.neurons.size());
    std::size_t sinapses = 0;
    for (std::size_t i = 0; i < perQuery.neurons.size(); ++i) {
        EXPECT_EQ(gathered.neurons[i], perQuery.neurons[i]) << perQuery.neurons[i].name;
        sinapses += perQuery.neurons[i].sinapses.size();
    }
    // The existing neurons within reach are wired too, so the comparison covers them.
    EXPECT_GT(perQuery.neurons[0].sinapses.size() + perQuery.neurons[1].sinapses.size() +
                  perQuery.neurons[2].sinapses.size(),
              0u);
    EXPECT_GT(sinapses, 1000u);
}

// Each summator must be fed by exactly the neurons within reach of the point it faces.
void expectFeedersWithinReach(const GeneratorScene& s) {
    const std::vector<ObjectRef> layer = s.made(2);
    const std::vector<ObjectRef> sums = s.made(0);
    ASSERT_FALSE(sums.empty());
    for (std::size_t i = 0; i < sums.size(); ++i) {
        const Vec3 facing = sums[i].position() - Vec3(0, 0, 20);
        std::vector<ObjectRef> expected;
        for (ObjectRef l : layer)
            if (glm::length(l.position() - facing) < kFeedReach) expected.push_back(l);
        EXPECT_FALSE(expected.empty());
        EXPECT_EQ(GeneratorScene::feeders(layer, sums[i]), expected) << "summator " << i;
    }
}

// Objects destroyed before a run leave slots that its first neurons take again, apart from
// the run of slots the others take, near it or far below it.
TEST(LayeredArea, LayerInFreedSlotsIsWiredAsAnyOther) {
    for (int between : {10, 400}) {
        GeneratorScene s;
        std::vector<ObjectRef> gone;
        for (int i = 0; i < 30; ++i)
            gone.push_back(s.w.create("gone"));
        for (int i = 0; i < between; ++i)
            s.w.create("kept");
        // Every third one, so that the freed slots lie apart from one another too.
        for (std::size_t i = 0; i < gone.size(); i += 3)
            s.w.destroy(gone[i]);
        s.w.endFrame();
        seedRandom(99);
        s.gen->RunNewArea();
        SCOPED_TRACE(between);
        const std::vector<ObjectRef> layer = s.made(2);
        ASSERT_GT(layer.size(), 40u);
        EXPECT_LT(layer.front().index(), gone.back().index());  // in a freed slot
        expectFeedersWithinReach(s);
    }
}

TEST(LayeredArea, RunKeyBuildsAfterTheTargetKeysOfTheSameFrame) {
    GeneratorScene s({30, 30, 10});
    seedRandom(3);
    input().beginFrame();
    input().setKey(Key::RightBracket, true);  // widen by 10 first
    input().setKey(Key::G, true);
    s.w.frame(0.02);
    ASSERT_TRUE(s.gen->cloneArea);
    EXPECT_EQ(s.gen->cloneArea.localScale(), Vec3(40, 30, 10));
    EXPECT_EQ(s.made(0).size(), 12u);

    // Held, not pressed again: no second area.
    input().beginFrame();
    s.w.frame(0.02);
    EXPECT_EQ(s.areas->hitArea.size(), 1u);
}

// The program's own scenes: the target outlives every network scene, and so must what the
// generator clones; a fresh network scene (as "New" makes) gets its areas from the next run.
TEST(LayeredArea, RunKeyWorksInTheProgramScenesAlsoAfterTheNetworkSceneIsReplaced) {
    World w;
    w.makeCurrent();
    input() = Input{};
    registerNetworkScenes(w);
    w.loadSceneNow(kStartScene);
    auto pressRun = [&] {
        input().beginFrame();
        input().setKey(Key::G, true);
        w.frame(0.02);
        input().beginFrame();
        input().setKey(Key::G, false);
        w.frame(0.02);
    };
    for (int scene = 0; scene < 2; ++scene) {
        SCOPED_TRACE(scene);
        if (scene == 1) w.loadSceneNow(kNetworkScene);
        const ObjectRef target = w.find("Target");
        ASSERT_TRUE(target);
        const TargetCamScript& gen = *target.get<TargetCamScript>();
        const ManagerScript& editor = *w.find("Manager").get<ManagerScript>();
        const std::int32_t before = editor.EndIndexNeiron;
        pressRun();
        ASSERT_TRUE(gen.cloneArea);
        EXPECT_EQ(w.find("Manager").get<ManagerArea>()->hitArea.back(), gen.cloneArea);
        EXPECT_GT(editor.EndIndexNeiron, before + 12);
    }
}

}  // namespace
}  // namespace nw
