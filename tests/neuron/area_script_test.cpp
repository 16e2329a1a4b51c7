#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <random>

#include "neuron/area_pull_internal.hpp"
#include "neuron/vector_math.hpp"
#include "neuron_fixture.hpp"
#include "platform/random.hpp"

namespace nw::test {
namespace {

using Area = NeuronWorld;

// The gathered entries the direction computation sums, in order: the list's entries with the
// holes of neurons that left it dropped. An entry naming no object reads like a hole and adds
// nothing either way, so it is dropped from both sides.
std::vector<ObjectRef> gatheredRefs(const AreaScript& a) {
    std::vector<ObjectRef> out;
    for (const AreaScript::ActiveNeiron& e : a.activeNeirons())
        if (e.neuron != ObjectRef{}) out.push_back(e.neuron);
    return out;
}

// The pull on P summed the plain way over a plain list: each entry naming a neuron other than
// `self`, in order, with the neuron's position and charge as they are now.
Vec3 plainPull(World& w, const std::vector<ObjectRef>& list, ObjectRef self, Vec3 P) {
    Vec3 sum(0);
    for (ObjectRef r : list) {
        const NeironScript* n = w.get<NeironScript>(r);
        if (!n || r == self) continue;
        sum += n->Charge() * directionOf(r.position() - P);
    }
    return sum;
}

std::vector<ObjectRef> namedRefs(const std::vector<ObjectRef>& list) {
    std::vector<ObjectRef> out;
    for (ObjectRef r : list)
        if (r != ObjectRef{}) out.push_back(r);
    return out;
}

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
        n.back()->Charge() = static_cast<float>(i + 1);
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
             n[0]->Charge() = -0.5f;
             n[3]->Charge() = 0;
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
             n[3]->Charge() = 2.5f;
         }},
        {"an entry rewritten", [&] { a.NeironActionList[1] = n[3]->gameObject(); }},
        // A single read resolves the rewritten entry first: the walk after it must still
        // give the new neuron's place and charge, not those of the neuron it replaced.
        {"an entry rewritten and read alone before the walk",
         [&] {
             a.NeironActionList[0] = n[2]->gameObject();
             EXPECT_EQ(a.activeNeiron(0), n[2]);
         }},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.name);
        e.apply();
        for (int pass = 0; pass < 2; ++pass) {
            const auto gathered = a.activeNeirons();
            ASSERT_EQ(gathered.size(), a.NeironActionList.size()) << "no neuron left the list";
            for (std::size_t i = 0; i < gathered.size(); ++i) {
                const ObjectRef ref = a.NeironActionList[i];
                const NeironScript* fresh = w.get<NeironScript>(ref);
                EXPECT_EQ(gathered[i].neuron, ref) << "entry " << i << ", pass " << pass;
                EXPECT_EQ(gathered[i].script, fresh) << "entry " << i << ", pass " << pass;
                if (!fresh) continue;
                EXPECT_EQ(gathered[i].position, ref.position())
                    << "entry " << i << ", pass " << pass;
                EXPECT_EQ(gathered[i].charge, fresh->Charge())
                    << "entry " << i << ", pass " << pass;
            }
        }
    }
}

// Responses that start and end with no read in between, by the one and by the hundred (more
// than the list keeps waiting), some of them of neurons destroyed before the next read, and
// once followed by a whole new sequence: what a read then shows is what the edits, made one
// by one, would have left.
TEST_F(Area, EditsBetweenReadsLeaveWhatEditsOneByOneWould) {
    AreaScript& a = area();
    std::vector<NeironScript*> n;
    RandomSource rng(11);
    for (int i = 0; i < 120; ++i) {
        n.push_back(&neuron(2, a.gameObject(), Vec3(float(i % 11), float(i / 11), 0.25f * i)));
        n.back()->Charge() = rng.range(-1.0f, 2.0f);
    }
    std::vector<ObjectRef> model;
    for (const int run : {1, 3, 40, 150, 7, 300, 2, 90}) {
        SCOPED_TRACE(run);
        for (int k = 0; k < run; ++k) {
            NeironScript& m = *n[rng.nextU32() % n.size()];
            const ObjectRef r = m.gameObject();
            const auto it = std::find(model.begin(), model.end(), r);
            if (rng.nextU32() % 2) {
                m.ActionN(true);
                if (it == model.end()) model.push_back(r);
            } else {
                m.ActionN(false);
                if (it != model.end()) model.erase(it);
            }
        }
        if (run == 40) {
            // The sequence given whole replaces what the edits before would have left.
            std::reverse(model.begin(), model.end());
            a.NeironActionList = model;
        }
        if (run == 7) {
            // One joins and is destroyed before anything reads the list.
            const std::size_t k = rng.nextU32() % n.size();
            n[k]->ActionN(true);
            if (std::find(model.begin(), model.end(), n[k]->gameObject()) == model.end())
                model.push_back(n[k]->gameObject());
            w.destroy(n[k]->gameObject());
            step();
            n[k] = &neuron(2, a.gameObject(), Vec3(float(k), 2, 1));
        }
        const ObjectRef self = n[rng.nextU32() % n.size()]->gameObject();
        const Vec3 P(1, -2, 3);
        ASSERT_EQ(a.pullOn(self, P), plainPull(w, model, self, P));
        ASSERT_EQ(a.NeironActionList, model);
        ASSERT_EQ(gatheredRefs(a), model);
        for (const AreaScript::ActiveNeiron& e : a.activeNeirons())
            ASSERT_EQ(e.script, w.get<NeironScript>(e.neuron));
    }
}

// The list against a plain vector edited the simple way (appended unless present, the first
// match erased), through long runs of responses starting and ending, with rewrites from
// outside that leave an object listed twice or entries naming nothing, destroyed neurons
// whose slots are taken again, moves, recharges and a copy of the area. Reads that show the
// whole sequence are spaced out so that holes pile up between them; the gathered entries, and
// the pull summed over them, are checked in between, holes and all. The pull must equal the
// plain sum bit for bit, in every lane of every group of four and at any hole or learner.
TEST_F(Area, ActiveListEditsMatchAPlainListInOrder) {
    AreaScript& a = area();
    std::vector<NeironScript*> n;
    RandomSource rng(7);
    auto charge = [&] { return rng.range(-1.5f, 2.5f); };
    for (int i = 0; i < 90; ++i) {
        n.push_back(&neuron(2, a.gameObject(), Vec3(float(i % 9), float(i / 9), 0.5f * i)));
        n.back()->Charge() = charge();
    }
    const ObjectRef plain = w.create("NotANeuron");
    std::vector<ObjectRef> model;
    auto pick = [&] { return std::size_t(rng.nextU32() % n.size()); };
    auto on = [&](std::size_t k) {
        const ObjectRef r = n[k]->gameObject();
        n[k]->ActionN(true);
        if (std::find(model.begin(), model.end(), r) == model.end()) model.push_back(r);
    };
    auto off = [&](std::size_t k) {
        const ObjectRef r = n[k]->gameObject();
        n[k]->ActionN(false);
        const auto it = std::find(model.begin(), model.end(), r);
        if (it != model.end()) model.erase(it);
    };
    for (int op = 1; op <= 6000; ++op) {
        const std::uint32_t roll = rng.nextU32() % 1000;
        if (roll < 520) {
            on(pick());
        } else if (roll < 990) {
            off(pick());
        } else if (roll < 993) {
            // An entry rewritten, often to a neuron listed elsewhere.
            if (!model.empty()) {
                const std::size_t at = rng.nextU32() % model.size();
                model[at] = n[pick()]->gameObject();
                a.NeironActionList[at] = model[at];
            }
        } else if (roll < 995) {
            // Reassigned reversed, with a non-neuron, an entry naming nothing and a repeat.
            std::reverse(model.begin(), model.end());
            model.push_back(plain);
            model.push_back(ObjectRef{});
            model.push_back(model.front());
            a.NeironActionList = model;
        } else if (roll < 996) {
            model.clear();
            a.NeironActionList.clear();
        } else if (roll < 998) {
            // A curve played on, or a neuron moved.
            n[pick()]->Charge() = charge();
            n[pick()]->gameObject().setPosition(
                Vec3(rng.range(-9.0f, 9.0f), rng.range(-9.0f, 9.0f), 3));
        } else {
            // A neuron destroyed, listed or not; its slots go to the next one made. The list
            // holds neurons only and was walked just before, so that nothing but the loss
            // tells the next walk what changed.
            std::erase_if(model, [&](ObjectRef r) { return !w.get<NeironScript>(r); });
            a.NeironActionList = model;
            const std::size_t k = pick();
            const ObjectRef learner = n[(k + 1) % n.size()]->gameObject();
            const Vec3 P(2, 3, 4);
            ASSERT_EQ(a.pullOn(learner, P), plainPull(w, model, learner, P)) << "op " << op;
            w.destroy(n[k]->gameObject());
            step();
            ASSERT_EQ(a.pullOn(learner, P), plainPull(w, model, learner, P))
                << "op " << op << ", a neuron gone";
            n[k] = &neuron(2, a.gameObject(), Vec3(float(k), 1, 0));
            n[k]->Charge() = charge();
        }
        ASSERT_EQ(a.NeironActionList.size(), model.size()) << "op " << op;
        if (op % 41 == 0) {
            ASSERT_EQ(gatheredRefs(a), namedRefs(model)) << "op " << op;
        }
        if (op % 13 == 0) {
            // From a listed neuron or from elsewhere, with entries joined since the last walk.
            const ObjectRef self = model.empty() || op % 2 ? n[pick()]->gameObject()
                                                           : model[rng.nextU32() % model.size()];
            const Vec3 P = self.position() + Vec3(0.25f, -0.5f, 0.125f) * float(op % 3);
            const Vec3 pull = a.pullOn(self, P);
            ASSERT_EQ(pull, plainPull(w, model, self, P)) << "op " << op;
        }
        if (op % 211 == 0) {
            ASSERT_EQ(a.NeironActionList, model) << "op " << op;
        }
    }
    // A copy shows the same sequence and gathers its entries afresh.
    for (int i = 0; i < 40; ++i)
        off(pick());
    const ObjectRef copy = w.clone(a.gameObject());
    const AreaScript& c = *copy.get<AreaScript>();
    EXPECT_EQ(c.NeironActionList, model);
    EXPECT_EQ(c.pullOn(n[0]->gameObject(), Vec3(1, 2, 3)),
              plainPull(w, model, n[0]->gameObject(), Vec3(1, 2, 3)));
    EXPECT_EQ(gatheredRefs(c), namedRefs(model));
    for (const AreaScript::ActiveNeiron& e : c.activeNeirons()) {
        EXPECT_EQ(e.script, w.get<NeironScript>(e.neuron));
        if (e.script) {
            EXPECT_EQ(e.position, e.neuron.position());
        }
    }
    EXPECT_EQ(a.NeironActionList, model);
}

// The learner is left out of its area's pull wherever the list holds it: listed once through a
// response, listed twice or written in from outside (where the list's index cannot tell the
// place), at either end, or not at all, whatever its charge. Each case is read twice, the second
// time from what the first read confirmed.
TEST_F(Area, PullLeavesOutTheLearnerWhereverItIsListed) {
    AreaScript& a = area();
    std::vector<NeironScript*> n;
    RandomSource rng(5);
    for (int i = 0; i < 11; ++i) {
        n.push_back(&neuron(2, a.gameObject(), Vec3(rng.range(-4.0f, 4.0f), float(i), 1)));
        n.back()->Charge() = rng.range(-1.0f, 2.0f);
    }
    const ObjectRef self = n[4]->gameObject();
    auto refs = [&](std::initializer_list<int> at) {
        std::vector<ObjectRef> out;
        for (const int k : at)
            out.push_back(n[std::size_t(k)]->gameObject());
        return out;
    };
    struct Case {
        const char* name;
        std::function<void()> list;
    };
    const Case cases[] = {
        {"listed once by a response",
         [&] {
             for (const int k : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9})
                 n[std::size_t(k)]->ActionN(true);
         }},
        {"listed twice",
         [&] {
             a.NeironActionList = refs({4, 0, 1, 2, 3, 4, 5, 6, 7, 8});
             // An edit that changes nothing has the list index its members again.
             n[10]->ActionN(false);
         }},
        {"written in from outside",
         [&] {
             a.NeironActionList = refs({0, 1, 2, 3, 5, 6, 7, 8, 9});
             a.NeironActionList[6] = self;
         }},
        {"at the front",
         [&] {
             a.NeironActionList = refs({4, 1, 2, 3, 5, 6, 7, 8, 9});
         }},
        {"at the back",
         [&] {
             a.NeironActionList = refs({1, 2, 3, 5, 6, 7, 8, 9, 10, 4});
         }},
        {"not listed",
         [&] {
             a.NeironActionList = refs({0, 1, 2, 3, 5, 6, 7, 8});
         }},
        // Its own pull from its own place would be a zero if its charge were a number.
        {"listed with a charge that is not a number",
         [&] {
             n[4]->Charge() = std::numeric_limits<float>::quiet_NaN();
             a.NeironActionList = refs({0, 1, 4, 5});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        a.NeironActionList.clear();
        c.list();
        const std::vector<ObjectRef> model(a.NeironActionList.begin(), a.NeironActionList.end());
        for (int pass = 0; pass < 2; ++pass) {
            // From the learner's own place, where its direction is none, and from beside it.
            for (const Vec3 P : {self.position(), self.position() + Vec3(0.5f, -1, 0.25f)}) {
                ASSERT_EQ(a.pullOn(self, P), plainPull(w, model, self, P)) << "pass " << pass;
            }
        }
    }
}

// A neuron that left the list adds nothing to the pull, wherever it stood and from wherever the
// pull is taken, even at or from a point at infinity, where a direction is not a number.
TEST_F(Area, ANeuronThatLeftAddsNothingFromAnyPoint) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        Vec3 leaverAt;
        Vec3 P;
        bool othersListed;
    };
    const Case cases[] = {
        {"left from infinity", Vec3(inf, 0, 0), Vec3(1, 2, 3), true},
        // Any other neuron listed would pull with no direction from there.
        {"pulled from infinity", Vec3(2, 0, 0), Vec3(0, -inf, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AreaScript& a = area();
        NeironScript& self = neuron(2, a.gameObject(), Vec3(0, 1, 0));
        NeironScript& leaver = neuron(2, a.gameObject(), c.leaverAt);
        NeironScript& other = neuron(2, a.gameObject(), Vec3(1, 1, 5));
        self.Charge() = 2;
        leaver.Charge() = 1.5f;
        other.Charge() = 0.75f;
        std::vector<ObjectRef> model{self.gameObject()};
        self.ActionN(true);
        leaver.ActionN(true);
        if (c.othersListed) {
            other.ActionN(true);
            model.push_back(other.gameObject());
        }
        a.pullOn(self.gameObject(), c.P);
        leaver.ActionN(false);
        for (int pass = 0; pass < 2; ++pass) {
            EXPECT_EQ(a.pullOn(self.gameObject(), c.P), plainPull(w, model, self.gameObject(), c.P))
                << "pass " << pass;
        }
    }
}

// Every width the processor offers sums the same lists to the same bits as the plain sum, one
// place after another: places beside P and at it, charges of either sign and zero, holes (a
// zero charge at the origin), and lengths that end inside and past each group of lanes.
TEST(AreaPull, EveryWidthSumsAsThePlainLoop) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> coordinate(-6.0f, 6.0f);
    std::uniform_real_distribution<float> charge(-1.5f, 2.5f);
    const float zero = 0;
    const Vec3 P(0.5f, -1.25f, 2);
    int compared = 0;
    for (const std::size_t count : {0u, 1u, 3u, 4u, 7u, 8u, 9u, 15u, 33u, 500u}) {
        SCOPED_TRACE(count);
        std::vector<float> xs(count), ys(count), zs(count), charges(count);
        std::vector<const float*> at(count);
        for (std::size_t i = 0; i < count; ++i) {
            Vec3 p(coordinate(rng), coordinate(rng), coordinate(rng));
            const std::uint32_t kind = rng() % 8;
            if (kind == 0) p = P;                           // at P: no direction
            if (kind == 1) p = P + Vec3(4e-6f, 0, -4e-6f);  // too close to have one
            if (kind == 2) p = P + Vec3(0, 1e-5f, 0);       // just far enough
            charges[i] = kind == 3 ? 0.0f : kind == 4 ? -0.0f : charge(rng);
            at[i] = &charges[i];
            if (kind == 5) {
                p = Vec3(0);
                at[i] = &zero;
            }
            xs[i] = p.x;
            ys[i] = p.y;
            zs[i] = p.z;
        }
        Vec3 plain(0);
        for (std::size_t i = 0; i < count; ++i)
            plain += *at[i] * directionOf(Vec3(xs[i], ys[i], zs[i]) - P);
        const detail::PullColumns columns{xs.data(),
                                          ys.data(),
                                          zs.data(),
                                          reinterpret_cast<const unsigned char*>(at.data()),
                                          sizeof(const float*),
                                          count};
        for (const unsigned lanes : {4u, 8u}) {
            SCOPED_TRACE(lanes);
            if (!detail::pullWidthSupported(lanes)) continue;
            ++compared;
            const Vec3 sum = detail::pullAtWidth(columns, P, lanes);
            EXPECT_EQ(std::memcmp(&sum, &plain, sizeof sum), 0)
                << sum.x << " " << sum.y << " " << sum.z << " against " << plain.x << " " << plain.y
                << " " << plain.z;
        }
    }
    EXPECT_GE(compared, 10) << "the four-lane sum runs everywhere";
}

}  // namespace
}  // namespace nw::test
