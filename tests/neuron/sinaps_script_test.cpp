#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>

#include "neuron/sinaps_pulse_internal.hpp"
#include "neuron_fixture.hpp"
#include "platform/scene_view.hpp"

namespace nw::test {
namespace {

using Synapse = NeuronWorld;

// Records, in one shared log, the messages that reach its object.
struct MessageLog : Component {
    std::vector<std::string>* log = nullptr;
    std::string who;
    static void registerMessages(MessageTable<MessageLog>& t) {
        t.template on<&MessageLog::active>("ActiveNeiron");
        t.template on<&MessageLog::summator>("AddSummator");
        t.template on<&MessageLog::threshold>("AddTActual");
    }
    void active() { log->push_back(who + " ActiveNeiron"); }
    void summator(float v) { log->push_back(who + " AddSummator " + std::to_string(int(v))); }
    void threshold(float v) { log->push_back(who + " AddTActual " + std::to_string(int(v))); }
};

struct Pulse {
    int step;
    int bStart, bEnd, alpha;
    float width;
};

void expectPulse(const SinapsScript& s, const Pulse& p) {
    EXPECT_EQ(s.BStart(), p.bStart) << "step " << p.step;
    EXPECT_EQ(s.BEnd(), p.bEnd) << "step " << p.step;
    EXPECT_EQ(s.BA(), p.alpha) << "step " << p.step;
    EXPECT_FLOAT_EQ(s.BH(), p.width) << "step " << p.step;
    // What the renderer draws.
    const LineStyle line = s.get<LineRenderer>()->style();
    EXPECT_EQ(line.startColor, (Rgba8{221, 221, s.BStart(), s.BA()})) << "step " << p.step;
    EXPECT_EQ(line.endColor, (Rgba8{221, 221, s.BEnd(), s.BA()})) << "step " << p.step;
    EXPECT_FLOAT_EQ(line.startWidth, p.width);
    EXPECT_FLOAT_EQ(line.endWidth, p.width);
}

TEST_F(Synapse, TransmissionSendsByKindInListOrderAndStartsEveryPulse) {
    std::vector<std::string> log;
    NeironScript& source = neuron(0);
    const char* names[] = {"a", "b", "c", "d", "e"};
    std::vector<SinapsScript*> synapses;
    const int kinds[] = {0, 1, 2, 3, 5};
    for (int i = 0; i < 5; ++i) {
        NeironScript& target = neuron(1);
        MessageLog& l = target.gameObject().add<MessageLog>();
        l.log = &log;
        l.who = names[i];
        synapses.push_back(&link(source, target.gameObject(), kinds[i], float(i + 2)));
    }
    // A synapse whose target is gone is skipped, but still pulses.
    NeironScript& gone = neuron(0);
    synapses.push_back(&link(source, gone.gameObject(), 0, 1));
    w.destroy(gone.gameObject());

    send(source, "ActiveNeiron");
    step(4);
    EXPECT_TRUE(log.empty()) << "transmission waits for the answer time";
    step();
    EXPECT_EQ(log, (std::vector<std::string>{"a AddSummator 2", "b AddTActual 3", "c ActiveNeiron",
                                             "d AddSummator 5"}));
    for (SinapsScript* s : synapses)
        EXPECT_TRUE(s->GoAction());
    // The kind C target responded inside the loop.
    EXPECT_TRUE(synapses[2]->NeironTarget().get<NeironScript>()->ActionN());
    step();
    for (SinapsScript* s : synapses) {
        EXPECT_FALSE(s->GoAction());
        EXPECT_EQ(s->BStart(), 1);
        EXPECT_EQ(s->BA(), 254);
    }
}

TEST_F(Synapse, PulseFollowsItsCourseFromRest) {
    NeironScript& source = neuron(0);
    NeironScript& target = neuron(0, {}, Vec3(3, 0, 0));
    SinapsScript& s = link(source, target.gameObject(), 0, 0);
    step();
    s.BStart(222);
    s.BEnd(222);
    s.Up(false);
    s.BA(109);
    s.BH(0.2f);
    source.ExcitationTransfer();
    const Pulse course[] = {
        {1, 1, 222, 254, 0.4f},    {111, 111, 222, 144, 0.4f}, {112, 112, 110, 143, 0.4f},
        {146, 146, 76, 109, 0.4f}, {147, 147, 75, 109, 0.2f},  {222, 222, 0, 109, 0.2f},
        {223, 222, 1, 109, 0.2f},  {444, 222, 222, 109, 0.2f}, {600, 222, 222, 109, 0.2f},
    };
    int at = 0;
    for (const Pulse& p : course) {
        step(p.step - at);
        at = p.step;
        expectPulse(s, p);
    }
}

// The render list keeps the lines' looks between frames and asks the pulse again only where it
// says a look moved: the line drawn must follow the pulse through its whole course, and once
// the pulse rests, the frames must change nothing.
TEST_F(Synapse, TheDrawnLineFollowsThePulseAndRestsWithIt) {
    NeironScript& source = neuron(0);
    NeironScript& target = neuron(0, {}, Vec3(3, 0, 0));
    SinapsScript& s = link(source, target.gameObject(), 0, 0);
    // A neighbour in the same block of the pulse that stays at rest.
    SinapsScript& quiet = link(target, source.gameObject(), 0, 0);
    step();
    for (SinapsScript* at : {&s, &quiet}) {
        at->BStart(222);
        at->BEnd(222);
        at->Up(false);
        at->BA(109);
        at->BH(0.2f);
    }
    RenderList list;
    UploadedState gpu, places;
    UploadedBytesState gpuBytes;
    // Whether the renderer would send anything of the looks: the lines' own, or the pulse's bytes.
    const auto frame = [&] {
        collectRenderList(w, list, 1280, 720);
        // The places never move here: the looks tell what changed.
        EXPECT_EQ(list.lines.planUpload(places).kind,
                  places.batch == 0 ? UploadPlan::Kind::All : UploadPlan::Kind::None);
        places = list.lines.uploadedNow();
        const bool looks = list.lineLooks.planUpload(gpu).kind != UploadPlan::Kind::None ||
                           list.lookBytes.bytesToUpload(gpuBytes) > 0;
        gpu = list.lineLooks.uploadedNow();
        gpuBytes = list.lookBytes.uploadedNow();
        list.clearChanges();
        return looks;
    };
    // A gather from nothing reads every line: the list kept between frames must match it. (It
    // also takes the lines' change marks, after which the kept list reads every line once.)
    const auto matchesFresh = [&] {
        RenderList fresh;
        collectRenderList(w, fresh, 1280, 720);
        const auto bitwise = [](const auto& x, const auto& y) {
            return std::memcmp(&x, &y, sizeof x) == 0;
        };
        // Of a line not shown (a trend line), only that it is not.
        if (list.lineLayers.items != fresh.lineLayers.items) return false;
        for (std::size_t i = 0; i < list.lines.items.size(); ++i) {
            if (list.lineLayers.items[i] == kNoLayer) continue;
            const LineLook a = drawnLineLook(list, i), b = drawnLineLook(fresh, i);
            if (!bitwise(list.lines.items[i], fresh.lines.items[i]) || !bitwise(a, b)) return false;
        }
        return true;
    };
    frame();
    const std::uint32_t slot = s.get<LineRenderer>()->key().slot;
    const auto drawn = [&] { return drawnLineLook(list, slot); };
    EXPECT_FALSE(frame()) << "at rest";

    source.ExcitationTransfer();
    int changedFrames = 0;
    for (int i = 0; i < 450; ++i) {
        step();
        changedFrames += frame();
        const LineStyle st = s.get<LineRenderer>()->style();
        ASSERT_EQ(drawn().colorA, st.startColor) << "step " << i;
        ASSERT_EQ(drawn().colorB, st.endColor) << "step " << i;
        ASSERT_EQ(drawn().widthA, st.startWidth) << "step " << i;
    }
    EXPECT_GT(changedFrames, 400) << "the pulse changes the line nearly every step";
    EXPECT_TRUE(matchesFresh());
    step();
    EXPECT_FALSE(frame()) << "the pulse ended";

    // A pulse state written from outside the step (a document read) shows as well.
    s.BStart(50);
    EXPECT_TRUE(frame());
    EXPECT_EQ(drawn().colorA.b, 50);
    EXPECT_TRUE(matchesFresh());
}

TEST_F(Synapse, NewSynapseRisesAtBothEndsAndARepeatedTransmissionKeepsTheTargetRamp) {
    NeironScript& source = neuron(0);
    NeironScript& target = neuron(0, {}, Vec3(0, 2, 0));
    SinapsScript& s = link(source, target.gameObject(), 0, 0);
    step();
    expectPulse(s, {1, 1, 1, 254, 0.6f});
    step(110);
    expectPulse(s, {111, 111, 111, 144, 0.6f});
    step();
    expectPulse(s, {112, 112, 110, 143, 0.6f});
    step(35);
    expectPulse(s, {147, 147, 75, 109, 0.2f});

    source.ExcitationTransfer();
    step(50);
    const int endBefore = s.BEnd();
    source.ExcitationTransfer();
    step();
    EXPECT_EQ(s.BStart(), 1);
    EXPECT_EQ(s.BA(), 254);
    EXPECT_FLOAT_EQ(s.BH(), 0.4f);
    EXPECT_EQ(s.BEnd(), endBefore - 1) << "the target-end ramp goes on";
}

TEST_F(Synapse, StartUpDrawsFromSourceToTargetOnce) {
    NeironScript& source = neuron(0, {}, Vec3(1, 2, 3));
    NeironScript& target = neuron(0, {}, Vec3(4, 5, 6));
    SinapsScript& linked = link(source, target.gameObject(), 0, 0);
    SinapsScript& loose = link(source, {}, 0, 0);
    loose.get<LineRenderer>()->setPoint(1, Vec3(9));
    step();
    EXPECT_EQ(linked.get<LineRenderer>()->points()[0], Vec3(1, 2, 3));
    EXPECT_EQ(linked.get<LineRenderer>()->points()[1], Vec3(4, 5, 6));
    EXPECT_EQ(loose.get<LineRenderer>()->points()[0], Vec3(1, 2, 3));
    EXPECT_EQ(loose.get<LineRenderer>()->points()[1], Vec3(9)) << "left as it was";
    loose.NeironTarget(target.gameObject());
    step();
    EXPECT_EQ(loose.get<LineRenderer>()->points()[1], Vec3(9));
}

TEST_F(Synapse, ClonedSynapseAnimatesItsOwnLine) {
    NeironScript& source = neuron(0);
    NeironScript& target = neuron(0, {}, Vec3(2, 0, 0));
    SinapsScript& original = link(source, target.gameObject(), 0, 0);
    step(10);
    ObjectRef copy = w.clone(original.gameObject());
    SinapsScript& twin = *copy.get<SinapsScript>();
    step();
    EXPECT_EQ(twin.BStart(), 11);
    EXPECT_EQ(copy.get<LineRenderer>()->style().startColor.b, 11);
    EXPECT_EQ(original.get<LineRenderer>()->style().startColor.b, 11);
    EXPECT_NE(copy.get<LineRenderer>(), original.get<LineRenderer>());
}

// The pulse runs sixteen synapses at a time: a synapse that is not running (disabled, or on an
// inactive object) keeps its pulse, whatever its neighbours in the same lanes do, and the last
// lanes of a pool that does not fill them pulse like the others.
TEST_F(Synapse, OnlyRunningSynapsesPulseWhereverTheyStandInThePool) {
    NeironScript& source = neuron(0);
    NeironScript& target = neuron(0, {}, Vec3(2, 0, 0));
    std::vector<SinapsScript*> all;
    for (int i = 0; i < 37; ++i)
        all.push_back(&link(source, target.gameObject(), 0, 0));
    step();
    all[3]->setEnabled(false);
    all[20]->gameObject().setActive(false);
    all[36]->setEnabled(false);
    step(4);
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(i);
        const bool stopped = i == 3 || i == 20 || i == 36;
        EXPECT_EQ(all[i]->BStart(), stopped ? 1 : 5);
        EXPECT_EQ(all[i]->BA(), stopped ? 254 : 250);
    }
    all[36]->setEnabled(true);
    step();
    EXPECT_EQ(all[36]->BStart(), 2) << "it goes on from where it stopped";
    EXPECT_EQ(all[35]->BStart(), 6);
}

// Any kind value is kept as set: through a new target, a transmission after the world's
// components changed, and a clone. Only 0 to 3 send; a kind set back to 0 sends again.
// The walk takes 16, 32 or 64 synapses at a time by what the processor has. From the same
// states, including the stop and middle values, every width this processor runs must leave the
// same pulses, the same bits beside them and the same answer to whether a look changed, over a
// count that ends inside a group and with stopped synapses among running ones.
TEST(SynapsePulseWidths, EveryWidthStepsThePulsesAlike) {
    using Block = SinapsScript::HotBlock;
    constexpr std::uint32_t kCount = Block::N - 45;
    std::mt19937 rng(7);
    const std::uint8_t special[] = {0, 1, 109, 110, 111, 112, 221, 222, 223, 255};
    const auto value = [&] {
        return rng() % 3 ? special[rng() % std::size(special)] : std::uint8_t(rng());
    };
    auto start = std::make_unique<Block>();
    std::vector<std::uint8_t> flags(Block::N);
    for (std::uint32_t i = 0; i < Block::N; ++i) {
        start->BStart[i] = value();
        start->BEnd[i] = value();
        start->BA[i] = value();
        start->width[i] = value();
        start->bits[i] = std::uint8_t(rng());
        flags[i] = std::uint8_t(rng() % 5 ? kSlotRunnable : kSlotRunnable & ~kSlotEnabled);
    }
    const auto stepped = [&](unsigned lanes, bool& changed) {
        auto b = std::make_unique<Block>(*start);
        changed = detail::pulseBlockAtWidth(*b, flags.data(), kCount, lanes);
        return b;
    };
    bool changed16 = false;
    const auto narrow = stepped(16, changed16);
    EXPECT_TRUE(changed16);
    for (const std::uint32_t past : {kCount, Block::N - 1})
        EXPECT_EQ(narrow->BStart[past], start->BStart[past]) << "past the count nothing moves";
    int compared = 0;
    for (const unsigned lanes : {32u, 64u}) {
        SCOPED_TRACE(lanes);
        if (!detail::pulseWidthSupported(lanes)) continue;
        ++compared;
        bool changed = false;
        const auto wide = stepped(lanes, changed);
        EXPECT_EQ(changed, changed16);
        for (std::uint32_t i = 0; i < Block::N; ++i) {
            if (wide->BStart[i] != narrow->BStart[i] || wide->BEnd[i] != narrow->BEnd[i] ||
                wide->BA[i] != narrow->BA[i] || wide->width[i] != narrow->width[i] ||
                wide->bits[i] != narrow->bits[i]) {
                ADD_FAILURE() << "synapse " << i << " differs";
                break;
            }
        }
    }
    if (compared == 0) GTEST_SKIP() << "this processor runs the narrow walk only";
}

TEST_F(Synapse, EveryKindValueIsKeptAndOnlyZeroToThreeSend) {
    const std::int32_t kinds[] = {0,
                                  3,
                                  4,
                                  5,
                                  -1,
                                  255,
                                  std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max()};
    for (const std::int32_t kind : kinds) {
        SCOPED_TRACE(kind);
        NeironScript& source = neuron(0);
        NeironScript& first = neuron(0);
        NeironScript& second = neuron(0);
        SinapsScript& s = link(source, first.gameObject(), kind, 0.5f);
        // A kind A synapse beside it, whose delivery finds that the world's counts moved.
        NeironScript& third = neuron(0);
        link(source, third.gameObject(), 0, 0.25f);
        step();
        source.ExcitationTransfer();  // the target's slot, if any, is remembered here
        s.NeironTarget(second.gameObject());
        w.destroy(neuron(0).gameObject());  // the world's counts move
        source.ExcitationTransfer();
        EXPECT_EQ(s.TypeSinaps(), kind);
        const bool sends = kind == 0 || kind == 3;
        EXPECT_FLOAT_EQ(first.Adder(), sends ? 0.5f : 0);
        EXPECT_FLOAT_EQ(second.Adder(), sends ? 0.5f : 0);
        EXPECT_FLOAT_EQ(third.Adder(), 0.5f);
        EXPECT_EQ(w.clone(s.gameObject()).get<SinapsScript>()->TypeSinaps(), kind);

        s.TypeSinaps(0);
        source.ExcitationTransfer();
        EXPECT_FLOAT_EQ(second.Adder(), sends ? 1.0f : 0.5f);
        step(30);
    }
}

// Setting target, kind and force at once leaves the synapse as the three setters do: a target
// slot remembered for the old target is forgotten, and only kinds 0 to 3 send.
TEST_F(Synapse, LinkingAtOnceActsAsTheThreeSetters) {
    const std::int32_t kinds[] = {0, 1, 3, 4, -1, std::numeric_limits<std::int32_t>::max()};
    for (const std::int32_t kind : kinds) {
        SCOPED_TRACE(kind);
        NeironScript& source = neuron(0);
        NeironScript& first = neuron(0);
        NeironScript& second = neuron(0);
        SinapsScript& s = link(source, first.gameObject(), 0, 0.5f);
        step();
        source.ExcitationTransfer();  // first's slot is remembered here
        s.setLink(second.gameObject(), kind, 0.25f);
        EXPECT_EQ(s.NeironTarget(), second.gameObject());
        EXPECT_EQ(s.TypeSinaps(), kind);
        EXPECT_FLOAT_EQ(s.Force(), 0.25f);
        source.ExcitationTransfer();
        const bool adds = kind == 0 || kind == 3;
        EXPECT_FLOAT_EQ(first.Adder(), 0.5f);
        EXPECT_FLOAT_EQ(second.Adder(), adds ? 0.25f : 0);
        EXPECT_FLOAT_EQ(second.bonusThreshold(), kind == 1 ? 0.25f : 0);
        step(30);
    }
}

// A clone starts with the source's target, force and kind, and from then on they are its own:
// a transmission along both delivers each one's force.
TEST_F(Synapse, ACloneKeepsTheTargetForceAndKindAndTransmitsItsOwn) {
    NeironScript& source = neuron(0);
    NeironScript& target = neuron(0, {}, Vec3(2, 0, 0));
    SinapsScript& original = link(source, target.gameObject(), 1, 0.25f);
    step();
    const ObjectRef copy = w.clone(original.gameObject());
    SinapsScript& twin = *copy.get<SinapsScript>();
    EXPECT_EQ(twin.NeironTarget(), target.gameObject());
    EXPECT_FLOAT_EQ(twin.Force(), 0.25f);
    EXPECT_EQ(twin.TypeSinaps(), 1);

    twin.Force(0.5f);
    EXPECT_FLOAT_EQ(original.Force(), 0.25f);
    source.hitSinaps.push_back(copy);
    source.ExcitationTransfer();
    EXPECT_FLOAT_EQ(target.bonusThreshold(), 0.75f);
    EXPECT_TRUE(twin.GoAction());
    EXPECT_TRUE(original.GoAction());
}

// A synapse made in the slot of a destroyed one has none of its values, whether it is new or
// a clone, and a transmission along the old list entry reaches nothing.
TEST_F(Synapse, ASlotTakenAgainStartsFromTheNewSynapsesValues) {
    NeironScript& source = neuron(0);
    NeironScript& target = neuron(0, {}, Vec3(2, 0, 0));
    SinapsScript& doomed = link(source, target.gameObject(), 1, 0.75f);
    step();
    source.ExcitationTransfer();
    ASSERT_FLOAT_EQ(target.bonusThreshold(), 0.75f);
    step(20);
    const float before = target.bonusThreshold();

    w.destroy(doomed.gameObject());
    step();
    const ObjectRef fresh = w.create("Sinaps");
    SinapsScript& reused = fresh.add<SinapsScript>();
    ASSERT_EQ(&reused, &doomed) << "the component slot is reused";
    EXPECT_FALSE(reused.NeironTarget());
    EXPECT_EQ(reused.Force(), 0);
    EXPECT_EQ(reused.TypeSinaps(), 0);
    EXPECT_EQ(reused.BA(), 255) << "the pulse is at rest";
    source.ExcitationTransfer();
    EXPECT_EQ(target.bonusThreshold(), before) << "the old list entry names a destroyed object";
    EXPECT_FALSE(reused.GoAction());

    SinapsScript& kept = link(source, target.gameObject(), 3, 0.5f);
    w.destroy(fresh);
    step();
    const ObjectRef copy = w.clone(kept.gameObject());
    SinapsScript& twin = *copy.get<SinapsScript>();
    ASSERT_EQ(&twin, &doomed);
    EXPECT_EQ(twin.NeironTarget(), target.gameObject());
    EXPECT_FLOAT_EQ(twin.Force(), 0.5f);
    EXPECT_EQ(twin.TypeSinaps(), 3);
}

// Destroys its object when made on a clone, before the components after it are made.
struct DestroyedWhenCloned : Component {
    static inline bool armed = false;
    void onCreate() {
        if (armed) world().destroy(gameObject());
    }
};

// A synapse made on a clone that an earlier component of it destroyed names the clone, not
// the object that takes the clone's slot afterwards: a transmission along that object's list
// entry uses the object's own synapse, even where its slot is the guess.
TEST_F(Synapse, ASynapseOfAClonesDestroyedObjectNamesNoLaterOne) {
    NeironScript& source = neuron(0);
    NeironScript& target = neuron(0, {}, Vec3(2, 0, 0));
    const ObjectRef tmpl = w.createTemplate("Sinaps");
    tmpl.add<DestroyedWhenCloned>();
    SinapsScript& model = tmpl.add<SinapsScript>();
    model.NeironTarget(target.gameObject());
    model.TypeSinaps(1);
    model.Force(0.75f);
    SinapsScript& first = link(source, target.gameObject(), 1, 0.25f);
    step();

    DestroyedWhenCloned::armed = true;
    const ObjectRef gone = w.clone(tmpl);
    DestroyedWhenCloned::armed = false;
    EXPECT_FALSE(gone);
    step();
    // The clone's slot is taken again; its synapse component lies right after the first one.
    const ObjectRef later = w.create("Sinaps", source.gameObject());
    ASSERT_EQ(later.index(), gone.index());
    SinapsScript& own = later.add<SinapsScript>();
    ASSERT_EQ(own.key().slot, first.key().slot + 2) << "the lost synapse lies between them";
    source.hitSinaps.push_back(later);
    source.ExcitationTransfer();
    EXPECT_FLOAT_EQ(target.bonusThreshold(), 0.25f) << "only the first synapse sends";
}

// A tool may build a network in a world of its own while another is current: the synapses of
// each keep their own values.
TEST_F(Synapse, ASynapseOfAWorldThatIsNotCurrentKeepsItsValues) {
    SinapsScript& here = link(neuron(0), {}, 2, 0.5f);
    World other;
    other.makeCurrent();
    const ObjectRef o = other.create("Sinaps");
    SinapsScript& there = o.add<SinapsScript>();
    there.Force(4);
    there.TypeSinaps(1);
    ASSERT_EQ(here.key().slot, there.key().slot) << "both take the first slot of their pool";
    w.makeCurrent();
    EXPECT_FLOAT_EQ(here.Force(), 0.5f);
    EXPECT_EQ(here.TypeSinaps(), 2);
    EXPECT_FLOAT_EQ(there.Force(), 4);
    there.Force(5);
    EXPECT_FLOAT_EQ(here.Force(), 0.5f);
    other.makeCurrent();
    EXPECT_FLOAT_EQ(there.Force(), 5);
    EXPECT_EQ(there.TypeSinaps(), 1);
    w.makeCurrent();
}

}  // namespace
}  // namespace nw::test
