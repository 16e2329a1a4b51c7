#include <functional>

#include "neuron_fixture.hpp"

namespace nw::test {
namespace {

using Area = NeuronWorld;

TEST_F(Area, NoveltyLevelIsTheMeanOfMessagesAliveFor51Steps) {
    AreaScript& a = area();
    step();
    EXPECT_FLOAT_EQ(a.LevelOriginality, 0);

    send(a, "MessageOriginality", 0.5f);
    for (int i = 1; i <= 51; ++i) {
        step();
        ASSERT_FLOAT_EQ(a.LevelOriginality, 50) << "step " << i;
    }
    EXPECT_TRUE(a.MessageList.empty()) << "gone after the step it expired in";
    step();
    EXPECT_FLOAT_EQ(a.LevelOriginality, 0);

    send(a, "MessageOriginality", 1.0f);
    send(a, "MessageOriginality", 0.0f);
    step();
    EXPECT_FLOAT_EQ(a.LevelOriginality, 50);
    send(a, "MessageOriginality", 0.5f);
    step(50);
    EXPECT_FLOAT_EQ(a.LevelOriginality, 50);
    EXPECT_EQ(a.MessageList.size(), 1u) << "the first two expired one step earlier";
    step();
    EXPECT_TRUE(a.MessageList.empty());
}

TEST_F(Area, StartUpColoursTheVolumeExceptForTheGlobalArea) {
    AreaScript& box = area("box");
    box.ColorR = 1;
    box.ColorG = 0;
    box.ColorB = 0;
    AreaScript& global = area("global");
    global.Global = true;
    global.get<MeshRenderer>()->color = RgbaF{0.1f, 0.2f, 0.3f, 1};
    step();
    EXPECT_EQ(box.get<MeshRenderer>()->color, (RgbaF{1, 0, 0, 0.25f}));
    EXPECT_EQ(global.get<MeshRenderer>()->color, (RgbaF{0.1f, 0.2f, 0.3f, 1}));

    box.ColorG = 1;
    send(box, "ApplyAreaColor");
    EXPECT_EQ(box.get<MeshRenderer>()->color, (RgbaF{1, 1, 0, 0.25f}));
}

// The active list is public: responses keep it through ActionN, while loaders, generators and
// script rules may rewrite it. After every kind of edit each entry must resolve to what a fresh
// look-up of its object finds.
TEST_F(Area, ActiveEntriesResolveAsAFreshLookUpAfterEveryEdit) {
    AreaScript& a = area();
    std::vector<NeironScript*> n;
    for (int i = 0; i < 4; ++i)
        n.push_back(&neuron(2, a.gameObject()));
    const ObjectRef plain = w.create("NotANeuron");
    struct Edit {
        const char* name;
        std::function<void()> apply;
    };
    const Edit edits[] = {
        {"responses start",
         [&] {
             for (int i = 0; i < 3; ++i)
                 n[std::size_t(i)]->ActionN(true);
         }},
        {"a response in the middle ends", [&] { n[1]->ActionN(false); }},
        {"listed twice is listed once", [&] { n[0]->ActionN(true); }},
        {"an entry rewritten", [&] { a.NeironActionList[0] = n[3]->gameObject(); }},
        {"the list reassigned in another order",
         [&] {
             a.NeironActionList = {n[2]->gameObject(), plain, n[0]->gameObject()};
         }},
        {"a response after the rewrite", [&] { n[1]->ActionN(true); }},
        {"a listed neuron destroyed and its slots taken again",
         [&] {
             w.destroy(n[2]->gameObject());
             step();
             n[2] = &neuron(2, a.gameObject());
         }},
        {"the list emptied", [&] { a.NeironActionList.clear(); }},
        {"a response into the emptied list", [&] { n[3]->ActionN(true); }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        e.apply();
        for (std::size_t i = 0; i < a.NeironActionList.size(); ++i) {
            const NeironScript* fresh = w.get<NeironScript>(a.NeironActionList[i]);
            EXPECT_EQ(a.activeNeiron(i), fresh) << "entry " << i;
            EXPECT_EQ(a.activeNeiron(i), fresh) << "entry " << i << ", asked again";
        }
    }
    EXPECT_EQ(a.NeironActionList, (std::vector<ObjectRef>{n[3]->gameObject()}));
}

// The direction computation reads every active neuron's position and charge through the area.
// Whatever moved, recharged, reparented or destroyed a listed neuron since the last read, the
// next read must give what the neuron says now, walked either way.
TEST_F(Area, GatheredEntriesGivePositionAndChargeAsTheyAreNow) {
    AreaScript& a = area();
    std::vector<NeironScript*> n;
    for (int i = 0; i < 4; ++i) {
        n.push_back(&neuron(2, a.gameObject(), Vec3(static_cast<float>(i), 0, 0)));
        n.back()->Charge = static_cast<float>(i + 1);
        n.back()->ActionN(true);
    }
    const ObjectRef holder = w.create("Holder");
    struct Edit {
        const char* name;
        std::function<void()> apply;
    };
    const Edit edits[] = {
        {"nothing changed", [] {}},
        {"a neuron moved", [&] { n[1]->gameObject().setPosition(Vec3(5, 6, 7)); }},
        {"charges played",
         [&] {
             n[0]->Charge = -0.5f;
             n[3]->Charge = 0;
         }},
        {"a neuron put under a moved object",
         [&] {
             holder.setPosition(Vec3(1, 1, 1));
             n[2]->gameObject().setParent(holder);
             holder.setPosition(Vec3(-3, 2, 8));
         }},
        {"the holder turned", [&] { holder.setRotation(glm::angleAxis(1.0f, Vec3(0, 1, 0))); }},
        {"the neuron back at the root and moved",
         [&] {
             n[2]->gameObject().setParent({});
             n[2]->gameObject().setPosition(Vec3(9, 9, 9));
         }},
        {"a listed neuron destroyed", [&] { w.destroy(n[3]->gameObject()); }},
        {"its slots taken again",
         [&] {
             step();
             n[3] = &neuron(2, a.gameObject(), Vec3(4, 4, 4));
             n[3]->Charge = 2.5f;
         }},
        {"an entry rewritten", [&] { a.NeironActionList[1] = n[3]->gameObject(); }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        e.apply();
        for (int pass = 0; pass < 2; ++pass) {
            const auto& gathered = a.activeNeirons();
            ASSERT_EQ(gathered.size(), a.NeironActionList.size());
            for (std::size_t i = 0; i < gathered.size(); ++i) {
                const ObjectRef ref = a.NeironActionList[i];
                const NeironScript* fresh = w.get<NeironScript>(ref);
                EXPECT_EQ(gathered[i].neuron, ref) << "entry " << i << ", pass " << pass;
                EXPECT_EQ(gathered[i].script, fresh) << "entry " << i << ", pass " << pass;
                if (!fresh) continue;
                EXPECT_EQ(gathered[i].position, ref.position())
                    << "entry " << i << ", pass " << pass;
                EXPECT_EQ(gathered[i].charge, fresh->Charge) << "entry " << i << ", pass " << pass;
            }
        }
    }
}

}  // namespace
}  // namespace nw::test
