// A transmission remembers what it resolved for each synapse and target. These cases edit the
// network between two transmissions the ways the editor, the loader, growth and script rules
// do, and check that the second transmission delivers exactly what a fresh look-up would.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "neuron_fixture.hpp"

namespace nw::test {
namespace {

using Transfer = NeuronWorld;

struct Listener : Component {
    std::vector<std::string> heard;
    static void registerMessages(MessageTable<Listener>& t) {
        t.template on<&Listener::summator>("AddSummator");
    }
    void summator(float v) { heard.push_back("AddSummator " + std::to_string(v)); }
};

// On its first message, adds a listener to another object: a handler that runs in the middle
// of a transmission and changes what the rest of it must reach.
struct Recruiter : Component {
    ObjectRef other;
    static void registerMessages(MessageTable<Recruiter>& t) {
        t.template on<&Recruiter::summator>("AddSummator");
    }
    void summator(float) {
        if (!other) return;
        other.add<Listener>();
        other = {};
    }
};

struct Net {
    NeironScript* source;
    NeironScript* a;  // the synapse's first target
    NeironScript* b;
    SinapsScript* s;  // source -> a, kind A, force 0.25
};

// What must not be reached: objects that took over the slots of destroyed ones.
struct Bystanders {
    NeironScript* neuron = nullptr;
    SinapsScript* sinaps = nullptr;
};

struct Case {
    const char* name;
    std::function<Bystanders(Net&)> edit;
    float aAdder, bAdder, aBonus;
    bool aResponds;
    bool pulses;  // the original synapse restarts its pulse
};

TEST_F(Transfer, EditsBetweenTransmissionsAreSeenByTheNext) {
    const Case cases[] = {
        {"unchanged", [](Net&) { return Bystanders{}; }, 0.25f, 0, 0, false, true},
        {"target changed",
         [](Net& n) {
             n.s->NeironTarget(n.b->gameObject());
             return Bystanders{};
         },
         0, 0.25f, 0, false, true},
        {"kind and force changed",
         [](Net& n) {
             n.s->TypeSinaps(1);
             n.s->Force(0.5f);
             return Bystanders{};
         },
         0, 0, 0.5f, false, true},
        {"kind C",
         [](Net& n) {
             n.s->TypeSinaps(2);
             return Bystanders{};
         },
         0, 0, 0, true, true},
        {"list entry replaced",
         [this](Net& n) {
             SinapsScript& other = link(*n.source, n.b->gameObject(), 0, 0.5f);
             n.source->hitSinaps.pop_back();
             n.source->hitSinaps[0] = other.gameObject();
             return Bystanders{};
         },
         0, 0.5f, 0, false, false},
        {"synapse destroyed and its slots taken again",
         [this](Net& n) {
             w.destroy(n.s->gameObject());
             step();
             SinapsScript& other = link(*n.source, n.b->gameObject(), 0, 0.5f);
             n.source->hitSinaps.pop_back();  // the list still names the destroyed one
             EXPECT_EQ(&other, n.s) << "the component slot is reused";
             n.s = nullptr;
             return Bystanders{nullptr, &other};
         },
         0, 0, 0, false, false},
        {"synapse destroyed, its slots not yet taken again",
         [this](Net& n) {
             w.destroy(n.s->gameObject());  // still listed, and its component not yet freed
             return Bystanders{};
         },
         0.0f, 0, 0, false, false},
        {"a second synapse component on a listed object",
         [this](Net& n) {
             // The list becomes [y, s]: the slot after y's holds s's object's second synapse
             // component, which a look-up of s's object does not find.
             SinapsScript& y = link(*n.source, n.b->gameObject(), 0, 0.5f);
             SinapsScript& second = n.s->gameObject().add<SinapsScript>();
             EXPECT_EQ(second.key().slot, y.key().slot + 1);
             second.NeironTarget(n.b->gameObject());
             second.Force(1);
             n.source->hitSinaps = {y.gameObject(), n.s->gameObject()};
             return Bystanders{};
         },
         0.25f, 0.5f, 0, false, true},
        {"target destroyed and its slots taken again",
         [this](Net& n) {
             w.destroy(n.a->gameObject());
             step();
             NeironScript& other = neuron(1);
             EXPECT_EQ(&other, n.a) << "the component slot is reused";
             n.a = nullptr;
             return Bystanders{&other, nullptr};
         },
         0, 0, 0, false, true},
        {"target inactive",
         [](Net& n) {
             n.a->gameObject().setActive(false);
             return Bystanders{};
         },
         0, 0, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Net n{&neuron(0), &neuron(1), &neuron(1), nullptr};
        n.s = &link(*n.source, n.a->gameObject(), 0, 0.25f);
        step();
        n.source->ExcitationTransfer();
        ASSERT_FLOAT_EQ(n.a->Adder(), 0.25f);
        step();  // damping clears the sum, the pulse consumes the transmission
        ASSERT_EQ(n.a->Adder(), 0);

        const Bystanders by = c.edit(n);
        n.source->ExcitationTransfer();
        if (n.a) {
            EXPECT_FLOAT_EQ(n.a->Adder(), c.aAdder);
            EXPECT_FLOAT_EQ(n.a->bonusThreshold(), c.aBonus);
            EXPECT_EQ(n.a->ActionN(), c.aResponds);
        }
        EXPECT_FLOAT_EQ(n.b->Adder(), c.bAdder);
        if (n.s) {
            EXPECT_EQ(n.s->GoAction(), c.pulses);
        }
        if (by.neuron) {
            EXPECT_EQ(by.neuron->Adder(), 0);
        }
        if (by.sinaps) {
            EXPECT_FALSE(by.sinaps->GoAction());
        }
        step(30);  // let every response end before the next case
    }
}

// Synapses made for two neurons in turn, then one grown later, do not lie one after the other
// in their pool; the list is then reversed. Every transmission reaches each target once.
TEST_F(Transfer, SynapsesAnywhereInTheirPoolAreEachReachedOnce) {
    NeironScript& one = neuron(0);
    NeironScript& two = neuron(0);
    std::vector<NeironScript*> targets;
    for (int i = 0; i < 4; ++i) {
        targets.push_back(&neuron(1));
        link(i % 2 ? two : one, targets.back()->gameObject(), 0, 0.125f * float(i + 1));
    }
    targets.push_back(&neuron(1));
    link(one, targets.back()->gameObject(), 0, 1);
    const auto transmitted = [&](std::vector<float> want) {
        for (std::size_t i = 0; i < targets.size(); ++i) {
            EXPECT_FLOAT_EQ(targets[i]->Adder(), want[i]) << "target " << i;
            targets[i]->Adder() = 0;
        }
    };
    step();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        one.ExcitationTransfer();
        transmitted({0.125f, 0, 0.375f, 0, 1});
        two.ExcitationTransfer();
        transmitted({0, 0.25f, 0, 0.5f, 0});
        if (round == 1) std::reverse(one.hitSinaps.begin(), one.hitSinaps.end());
    }
}

TEST_F(Transfer, AHandlerAddedToATargetHearsEveryLaterTransmission) {
    NeironScript& source = neuron(0);
    NeironScript& target = neuron(1);
    link(source, target.gameObject(), 0, 0.25f);
    step();
    source.ExcitationTransfer();
    step();
    Listener& listener = target.gameObject().add<Listener>();
    source.ExcitationTransfer();
    EXPECT_FLOAT_EQ(target.Adder(), 0.25f) << "the neuron still hears it";
    ASSERT_EQ(listener.heard.size(), 1u);
    source.ExcitationTransfer();
    EXPECT_EQ(listener.heard.size(), 2u);
}

TEST_F(Transfer, AHandlerAddedDuringATransmissionHearsTheRestOfIt) {
    NeironScript& source = neuron(0);
    NeironScript& first = neuron(1);
    NeironScript& second = neuron(1);
    link(source, first.gameObject(), 0, 0.25f);
    link(source, second.gameObject(), 0, 0.25f);
    Recruiter& recruiter = first.gameObject().add<Recruiter>();
    step();
    source.ExcitationTransfer();  // resolved with the recruiter in place, but not yet armed
    step();
    recruiter.other = second.gameObject();
    source.ExcitationTransfer();
    const Listener* listener = second.get<Listener>();
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(listener->heard.size(), 1u) << "added by the delivery along the first synapse";
    EXPECT_FLOAT_EQ(second.Adder(), 0.25f);
}

// A response transmits from its routine once its answer wait is over, by every kind in list
// order, and kind C targets respond within it: several in a row, one blocked, and one reached
// twice.
TEST_F(Transfer, AResponseTransmitsOnceAfterItsAnswerWait) {
    for (const int kind : {0, 1, 3}) {
        SCOPED_TRACE(kind);
        NeironScript& source = neuron(kind);
        NeironScript& sum = neuron(0);
        sum.thresholdTop() = 1000;
        sum.DampferAdder() = 0;
        NeironScript& shift = neuron(1);
        shift.DempferBonusThreshold() = 0;
        NeironScript* called[3] = {&neuron(1), &neuron(1), &neuron(1)};
        NeironScript& blocked = neuron(1);
        blocked.IgnoreInput() = true;
        link(source, sum.gameObject(), 0, 0.25f);
        link(source, called[0]->gameObject(), 2, 0);
        link(source, called[1]->gameObject(), 2, 0);
        link(source, shift.gameObject(), 1, 0.5f);
        link(source, blocked.gameObject(), 2, 0);
        link(source, called[2]->gameObject(), 2, 0);
        link(source, sum.gameObject(), 3, 0.125f);
        link(source, called[0]->gameObject(), 2, 0);
        send(source, "ActiveNeiron");
        step(3);  // within the answer wait of 0.1 s
        EXPECT_EQ(sum.Adder(), 0);
        EXPECT_FALSE(called[0]->ActionN());
        step(4);
        EXPECT_FLOAT_EQ(sum.Adder(), 0.375f);
        EXPECT_FLOAT_EQ(shift.bonusThreshold(), 0.5f);
        for (const NeironScript* n : called) {
            EXPECT_TRUE(n->ActionN());
            EXPECT_TRUE(n->isRoutineRunning(Atom("StartModule")));
        }
        EXPECT_FALSE(blocked.ActionN());
        step(40);
        EXPECT_FLOAT_EQ(sum.Adder(), 0.375f) << "one transmission per response";
        EXPECT_FLOAT_EQ(shift.bonusThreshold(), 0.5f);
    }
}

}  // namespace
}  // namespace nw::test
