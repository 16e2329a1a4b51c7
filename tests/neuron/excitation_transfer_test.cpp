// A transmission remembers what it resolved for each synapse and target. These cases edit the
// network between two transmissions the ways the editor, the loader, growth and script rules
// do, and check that the second transmission delivers exactly what a fresh look-up would.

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

}  // namespace
}  // namespace nw::test
