#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "platform/random.hpp"
#include "platform/world.hpp"

namespace nw {
namespace {

// Records the frame at which each stage of a routine ran.
struct Stager : Component {
    float firstWait = 0, secondWait = 0;
    std::vector<std::uint64_t> stageFrames;
    int endedEarly = 0;
    Routine TwoWaits() {
        stageFrames.push_back(world().frameCount());
        co_await wait(firstWait);
        stageFrames.push_back(world().frameCount());
        co_await wait(secondWait);
        stageFrames.push_back(world().frameCount());
    }
    Routine Forever(int* count) {
        for (;;) {
            ++*count;
            co_await wait(0);
        }
    }
    Routine StopSelf() {
        stageFrames.push_back(world().frameCount());
        stopAllRoutines();
        co_await wait(0);
        ++endedEarly;  // never reached
    }
    Routine FromPhysics() {
        stageFrames.push_back(world().frameCount());
        co_await wait(0);
        stageFrames.push_back(world().frameCount());
    }
    bool startInPhysics = false;
    void physicsStep() {
        if (startInPhysics) {
            startInPhysics = false;
            startRoutine(Atom("FromPhysics"), FromPhysics());
        }
    }
};

struct TimingCase {
    double frameDt;
    float firstWait, secondWait;
    std::vector<std::uint64_t> expected;  // frame of each stage; started before frame 1
};

TEST(Routine, StagesResumeAtTheFirstFrameAtOrAfterTheirWait) {
    const std::vector<TimingCase> cases = {
        {0.02, 0.1f, 0.0f, {0, 5, 6}},       // 0.1 s at 20 ms frames; a 0 wait takes a frame
        {0.02, 0.0f, 0.0f, {0, 1, 2}},       // waits of 0 resume at the next frame update
        {0.05, 0.01f, 0.01f, {0, 1, 2}},     // stages shorter than a frame advance once a frame
        {1.0 / 60, 0.1f, 0.5f, {0, 6, 36}},  // 0.1 s = 6 frames at 60 fps; 0.5 s = 30 more
        {0.1, 0.25f, 0.0f, {0, 3, 4}},
    };
    for (const TimingCase& tc : cases) {
        World w;
        w.makeCurrent();
        Stager& s = w.create("S").add<Stager>();
        s.firstWait = tc.firstWait;
        s.secondWait = tc.secondWait;
        s.startRoutine(Atom("TwoWaits"), s.TwoWaits());
        for (int f = 0; f < 60; ++f)
            w.frame(tc.frameDt);
        EXPECT_EQ(s.stageFrames, tc.expected)
            << "dt " << tc.frameDt << " waits " << tc.firstWait << ", " << tc.secondWait;
    }
}

TEST(Routine, StopByNameEndsEveryRunningCopyOfThatNameOnly) {
    World w;
    w.makeCurrent();
    Stager& s = w.create("S").add<Stager>();
    int a = 0, b = 0;
    s.startRoutine(Atom("A"), s.Forever(&a));
    s.startRoutine(Atom("A"), s.Forever(&a));
    s.startRoutine(Atom("B"), s.Forever(&b));
    EXPECT_EQ(a, 2);  // first stages ran inside the start calls
    EXPECT_EQ(b, 1);
    w.frame(0.02);
    EXPECT_EQ(a, 4);
    EXPECT_TRUE(s.isRoutineRunning(Atom("A")));
    s.stopRoutines(Atom("A"));
    EXPECT_FALSE(s.isRoutineRunning(Atom("A")));
    w.frame(0.02);
    EXPECT_EQ(a, 4);
    EXPECT_EQ(b, 3);
    s.stopAllRoutines();
    w.frame(0.02);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(w.routines().runningCount(), 0u);
}

// Routines of one name on several objects: ending, stopping or destroying some of them must
// leave the others stoppable and visible by that name.
TEST(Routine, ANameStaysStoppableWhileAnyObjectStillRunsIt) {
    World w;
    w.makeCurrent();
    Stager& ends = w.create("Ends").add<Stager>();
    Stager& stays = w.create("Stays").add<Stager>();
    ObjectRef doomed = w.create("Doomed");
    Stager& dies = doomed.add<Stager>();
    int n = 0;
    ends.startRoutine(Atom("A"), ends.TwoWaits());
    stays.startRoutine(Atom("A"), stays.Forever(&n));
    dies.startRoutine(Atom("A"), dies.Forever(&n));
    for (int i = 0; i < 3; ++i)
        w.frame(0.02);  // the finite one has ended by now
    EXPECT_FALSE(ends.isRoutineRunning(Atom("A")));
    w.destroy(doomed);
    w.frame(0.02);
    ASSERT_TRUE(stays.isRoutineRunning(Atom("A")));
    stays.stopRoutines(Atom("A"));
    EXPECT_FALSE(stays.isRoutineRunning(Atom("A")));
    EXPECT_EQ(w.routines().runningCount(), 0u);
    // And the name works again from nothing.
    ends.startRoutine(Atom("A"), ends.Forever(&n));
    EXPECT_TRUE(ends.isRoutineRunning(Atom("A")));
    ends.stopRoutines(Atom("A"));
    EXPECT_EQ(w.routines().runningCount(), 0u);
}

TEST(Routine, ARoutineCanStopItsOwnComponentsRoutinesWhileRunning) {
    World w;
    w.makeCurrent();
    Stager& s = w.create("S").add<Stager>();
    int a = 0;
    s.startRoutine(Atom("A"), s.Forever(&a));
    s.startRoutine(Atom("Self"), s.StopSelf());
    w.frame(0.02);
    w.frame(0.02);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(s.endedEarly, 0);
    EXPECT_EQ(w.routines().runningCount(), 0u);
}

TEST(Routine, DestroyingTheObjectEndsItsRoutines) {
    World w;
    w.makeCurrent();
    ObjectRef o = w.create("S");
    Stager& s = o.add<Stager>();
    int a = 0;
    s.startRoutine(Atom("A"), s.Forever(&a));
    w.destroy(o);
    w.frame(0.02);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(w.routines().runningCount(), 0u);
}

TEST(Routine, AZeroWaitBegunInAPhysicsStepResumesInThatFramesRoutinePass) {
    World w;
    w.makeCurrent();
    Stager& s = w.create("S").add<Stager>();
    w.frame(0.02);  // start-up
    s.startInPhysics = true;
    w.frame(0.02);
    EXPECT_EQ(s.stageFrames, (std::vector<std::uint64_t>{2, 2}));
}

// --- order of resumption ---------------------------------------------------------------------

struct Resumed {
    int id, stage;
    std::uint64_t frame;
    friend bool operator==(const Resumed&, const Resumed&) = default;
};

std::ostream& operator<<(std::ostream& os, const Resumed& r) {
    return os << "{" << r.id << " stage " << r.stage << " frame " << r.frame << "}";
}

// Runs a list of waits, logging each stage; may stop routines of another probe on the way.
struct Probe : Component {
    std::vector<Resumed>* log = nullptr;
    Routine Plan(int id, std::vector<float> waits) {
        for (int stage = 0;; ++stage) {
            log->push_back({id, stage, world().frameCount()});
            if (stage == int(waits.size())) break;
            co_await wait(waits[std::size_t(stage)]);
        }
    }
    // The same plan as paced steps, which the scheduler takes without resuming the routine:
    // the log must not tell the two apart.
    struct PlanSteps {
        Probe* probe;
        int id;
        const std::vector<float>* waits;
        float step(std::uint32_t i) {
            probe->log->push_back({id, int(i), world().frameCount()});
            return (*waits)[i];
        }
    };
    Routine PacedPlan(int id, std::vector<float> waits) {
        PlanSteps steps{this, id, &waits};
        co_await paced<&PlanSteps::step>(&steps, std::uint16_t(waits.size()));
        log->push_back({id, int(waits.size()), world().frameCount()});
    }
    // With the count fixed in the code, over the local still: the scheduler keeps a note.
    template <std::uint16_t Count>
    Routine FixedPacedPlan(int id, std::vector<float> waits) {
        PlanSteps steps{this, id, &waits};
        co_await paced<&PlanSteps::step, Count>(&steps);
        log->push_back({id, int(Count), world().frameCount()});
    }
    // Paced again, over the probe itself with the count fixed in the code, which the scheduler
    // keeps track of in the waits rather than in a note: one such loop on a probe at a time,
    // since its steps know the plan only from the probe.
    struct OwnPlan {
        int id = -1;
        const std::vector<float>* waits = nullptr;
    };
    OwnPlan ownPlan;
    struct OwnPlanHeld {
        Probe* probe;
        ~OwnPlanHeld() { probe->ownPlan = {}; }
    };
    float ownStep(std::uint32_t i) {
        log->push_back({ownPlan.id, int(i), world().frameCount()});
        return (*ownPlan.waits)[i];
    }
    template <std::uint16_t Count>
    Routine OwnPacedPlan(int id, std::vector<float> waits) {
        ownPlan = {id, &waits};
        OwnPlanHeld held{this};
        co_await paced<&Probe::ownStep, Count>(this);
        log->push_back({id, int(Count), world().frameCount()});
    }
    // The plan as a loop of `waits.size()` steps fixed in the code, over the probe or over a
    // local, when it has at most eight.
    template <std::uint16_t... Counts>
    std::optional<Routine> fixedPlan(bool own, int id, std::vector<float>& waits,
                                     std::integer_sequence<std::uint16_t, Counts...>) {
        std::optional<Routine> r;
        ((waits.size() == Counts + 1u
              ? (void)(r = own ? OwnPacedPlan<Counts + 1>(id, std::move(waits))
                               : FixedPacedPlan<Counts + 1>(id, std::move(waits)))
              : void()),
         ...);
        return r;
    }
    // The kinds in turn, so that they wait among each other.
    Routine AnyPlan(int id, std::vector<float> waits) {
        const bool own = id % 3 == 2 && ownPlan.id < 0, local = id % 6 == 4;
        if (own || local)
            if (std::optional<Routine> r =
                    fixedPlan(own, id, waits, std::make_integer_sequence<std::uint16_t, 8>()))
                return std::move(*r);
        return id % 3 == 1 ? PacedPlan(id, std::move(waits)) : Plan(id, std::move(waits));
    }
    Routine StopThenWait(Probe* other, Atom name, int id) {
        log->push_back({id, 0, world().frameCount()});
        co_await wait(0);
        other->stopRoutines(name);
        log->push_back({id, 1, world().frameCount()});
    }
    // Starts many routines in one stage, so that the scheduler's storage grows while this one
    // runs, then goes on to a stage of its own.
    struct Spawn {
        Probe* owner;
        Atom name;
        int id;
        std::vector<float> waits;
    };
    Routine Burst(int id, std::vector<Spawn> spawns) {
        log->push_back({id, 0, world().frameCount()});
        co_await wait(0);
        log->push_back({id, 1, world().frameCount()});
        for (Spawn& s : spawns)
            s.owner->startRoutine(s.name, s.owner->AnyPlan(s.id, std::move(s.waits)));
        co_await wait(0);
        log->push_back({id, 2, world().frameCount()});
    }
    // Stops a name of another probe's at each stage after the first.
    Routine StopEach(int id, std::vector<std::pair<Probe*, Atom>> stops, float every) {
        for (int stage = 0;; ++stage) {
            if (stage > 0)
                stops[std::size_t(stage - 1)].first->stopRoutines(
                    stops[std::size_t(stage - 1)].second);
            log->push_back({id, stage, world().frameCount()});
            if (stage == int(stops.size())) break;
            co_await wait(every);
        }
    }
    Routine StartThenWait(Probe* other, Atom name, std::vector<float> waits, int id, int newId) {
        log->push_back({id, 0, world().frameCount()});
        co_await wait(0);
        other->startRoutine(name, other->AnyPlan(newId, std::move(waits)));
        log->push_back({id, 1, world().frameCount()});
    }
};

// The order the scheduler promises, played out plainly: a wait begun at `now` resumes in the
// first later routine pass at or after its due time, and one pass resumes its waits by due
// time, then in the order they were begun.
struct OrderModel {
    struct Plan {
        int owner;
        Atom name;
        std::vector<float> waits;
    };
    struct Pending {
        GameTicks due;
        std::uint64_t seq;
        int id, stage;
        std::uint64_t notBefore;  // the first pass that may resume it
    };
    std::vector<Plan> plans;
    std::vector<Pending> pending, current;
    std::vector<Resumed> log;
    GameTicks now = 0;
    std::uint64_t seq = 0, frame = 0;
    // Called with each resumed stage before it files its next wait (the routine's own work).
    std::function<void(int id, int stage)> onResume;
    // Set while the frame's updates run: their waits begin within the frame that comes, and
    // wait at least for the pass after its own.
    bool inUpdates = false;

    void file(int id, int stage) {
        const std::vector<float>& w = plans[std::size_t(id)].waits;
        if (stage < int(w.size()))
            pending.push_back({now + secondsToTicks(w[std::size_t(stage)]), seq++, id, stage + 1,
                               inUpdates ? frame + 2 : 0});
    }
    // A plan that starts later, from within a routine.
    int plan(int owner, Atom name, std::vector<float> waits) {
        plans.push_back({owner, name, std::move(waits)});
        return int(plans.size()) - 1;
    }
    void launch(int id) {
        log.push_back({id, 0, inUpdates ? frame + 1 : frame});
        file(id, 0);
    }
    int start(int owner, Atom name, std::vector<float> waits) {
        const int id = plan(owner, name, std::move(waits));
        launch(id);
        return id;
    }
    void stop(int owner, const Atom* name) {
        const auto matches = [&](const Pending& p) {
            const Plan& plan = plans[std::size_t(p.id)];
            return plan.owner == owner && (!name || plan.name == *name);
        };
        std::erase_if(pending, matches);
        for (Pending& p : current)  // not yet resumed in the pass under way
            if (p.id >= 0 && matches(p)) p.id = -1;
    }
    void pass(GameTicks ticks) {
        ++frame;
        now += ticks;
        current.clear();
        std::erase_if(pending, [&](const Pending& p) {
            if (p.due > now || p.notBefore > frame) return false;
            current.push_back(p);
            return true;
        });
        std::sort(current.begin(), current.end(), [](const Pending& a, const Pending& b) {
            return std::tie(a.due, a.seq) < std::tie(b.due, b.seq);
        });
        for (std::size_t i = 0; i < current.size(); ++i) {
            const Pending p = current[i];
            if (p.id < 0) continue;
            log.push_back({p.id, p.stage, frame});
            if (onResume) onResume(p.id, p.stage);
            file(p.id, p.stage);
        }
    }
};

// Probes on a few objects, driven beside the order model: routines of random plans start and
// stop on both, and what resumed must match the model entry for entry.
struct ModelRun {
    World w;
    std::vector<Resumed> log;
    std::vector<Probe*> probes;
    OrderModel model;
    RandomSource rng;

    ModelRun(std::uint64_t seed, int objects, int probesPerObject) : rng(seed) {
        w.makeCurrent();
        for (int o = 0; o < objects; ++o) {
            ObjectRef object = w.create("P");
            for (int c = 0; c < probesPerObject; ++c) {
                Probe& p = object.add<Probe>();
                p.log = &log;
                probes.push_back(&p);
            }
        }
    }
    std::size_t pick(std::size_t n) { return std::size_t(rng.nextU32() % n); }
    int anyOwner() { return int(pick(probes.size())); }
    // One to `maxStages` waits, each drawn from the table.
    template <std::size_t N>
    std::vector<float> someWaits(const float (&table)[N], std::size_t maxStages) {
        std::vector<float> waits(1 + pick(maxStages));
        for (float& s : waits)
            s = table[pick(N)];
        return waits;
    }
    void start(int owner, Atom name, std::vector<float> waits) {
        const int id = model.start(owner, name, waits);
        Probe& p = *probes[std::size_t(owner)];
        p.startRoutine(name, p.AnyPlan(id, std::move(waits)));
    }
    void stop(int owner, Atom name) {
        probes[std::size_t(owner)]->stopRoutines(name);
        model.stop(owner, &name);
    }
    void stopAll(int owner) {
        probes[std::size_t(owner)]->stopAllRoutines();
        model.stop(owner, nullptr);
    }
    void frame(double dt) {
        w.frame(dt);
        model.pass(secondsToTicks(dt));
    }
    void expectSameLog(const std::string& context = {}) {
        for (std::size_t i = 0; i < std::min(log.size(), model.log.size()); ++i)
            ASSERT_EQ(log[i], model.log[i]) << "entry " << i << context;
        ASSERT_EQ(log.size(), model.log.size()) << context;
        EXPECT_EQ(w.routines().runningCount(), model.pending.size()) << context;
    }
};

TEST(Routine, ManyRoutinesResumeByDueTimeThenStartOrderThroughStopsAndFarWaits) {
    // Frames of 16.7 ms end inside a millisecond, waits fall inside one, several dozen wait at
    // once in one millisecond and on one object, and some wait beyond 4.1 s.
    // 17.1 and 33.6 ms end in the millisecond of a later frame but after it.
    const float kWaits[] = {0,     0.0004f, 0.001f, 0.0104f, 0.0167f, 0.0171f,
                            0.02f, 0.0336f, 0.05f,  0.3f,    4.2f,    5.0f};
    const Atom kNames[] = {Atom("A"), Atom("B"), Atom("C")};
    const double kDt = 0.0167;
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        ModelRun run(seed, 3, 2);
        auto startSome = [&](int count) {
            for (int k = 0; k < count; ++k) {
                const int owner = run.anyOwner();
                const Atom name = kNames[run.pick(3)];
                run.start(owner, name, run.someWaits(kWaits, 8));
            }
        };
        startSome(120);
        for (int f = 0; f < 400; ++f) {
            startSome(int(run.pick(6)));
            if (run.pick(3) == 0) {
                const int owner = run.anyOwner();
                run.stop(owner, kNames[run.pick(3)]);
            }
            if (run.pick(40) == 0) run.stopAll(run.anyOwner());
            // Now and then a long frame, as after a stall: far waits come due in a single pass.
            run.frame(f % 97 == 96 ? 4.5 : f % 31 == 30 ? 0.3 : kDt);
        }
        run.expectSameLog(" seed " + std::to_string(seed));
    }
}

TEST(Routine, OrderHoldsWhileTheStorageGrowsUnderARoutineAndFreedRecordsAreReused) {
    // Thousands of objects and routines, so that every store of the scheduler runs over several
    // of its blocks: a routine starts thousands more in one stage, then half the objects stop all
    // theirs at once (freeing routines everywhere in the storage, with their waits still filed)
    // and new starts take those places again. A few objects run dozens of routines each.
    const float kWaits[] = {0, 0.001f, 0.0104f, 0.0167f, 0.02f, 0.05f, 0.3f, 4.2f};
    const Atom kNames[] = {Atom("A"), Atom("B"), Atom("C")};
    const double kDt = 0.0167;
    ModelRun run(7, 9000, 1);
    OrderModel& model = run.model;
    auto pickOwner = [&] {
        return int(run.pick(10) == 0 ? run.pick(8) : run.pick(run.probes.size()));
    };
    auto startSome = [&](int count) {
        for (int k = 0; k < count; ++k) {
            const int owner = pickOwner();
            const Atom name = kNames[run.pick(3)];
            run.start(owner, name, run.someWaits(kWaits, 4));
        }
    };
    std::vector<std::vector<int>> spawnsOf;  // by plan id, for the bursts
    auto startBurst = [&](int count) {
        const int owner = pickOwner();
        const Atom name = kNames[run.pick(3)];
        const int id = model.plan(owner, name, {0, 0});
        std::vector<Probe::Spawn> spawns;
        spawnsOf.resize(model.plans.size());
        for (int k = 0; k < count; ++k) {
            const int spawnOwner = pickOwner();
            const Atom spawnName = kNames[run.pick(3)];
            std::vector<float> waits = run.someWaits(kWaits, 4);
            const int spawnId = model.plan(spawnOwner, spawnName, waits);
            spawns.push_back(
                {run.probes[std::size_t(spawnOwner)], spawnName, spawnId, std::move(waits)});
            spawnsOf[std::size_t(id)].push_back(spawnId);
        }
        model.launch(id);
        run.probes[std::size_t(owner)]->startRoutine(
            name, run.probes[std::size_t(owner)]->Burst(id, std::move(spawns)));
    };
    model.onResume = [&](int id, int stage) {
        if (stage == 1 && std::size_t(id) < spawnsOf.size())
            for (int spawn : spawnsOf[std::size_t(id)])
                model.launch(spawn);
    };

    startSome(10000);
    startBurst(6000);
    for (int f = 0; f < 80; ++f) {
        if (f == 20)
            for (int owner = 0; owner < int(run.probes.size()); owner += 2)
                run.stopAll(owner);
        if (f == 21) startSome(8000);
        if (f == 30) startBurst(4000);
        startSome(int(run.pick(50)));
        for (int k = 0; k < 5; ++k) {
            const int owner = pickOwner();
            run.stop(owner, kNames[run.pick(3)]);
        }
        run.frame(f % 37 == 36 ? 4.5 : kDt);
        ASSERT_EQ(run.w.routines().runningCount(), model.pending.size()) << "frame " << f;
    }
    run.expectSameLog();
    // Every stop by name and stopAll found its routines in the object lists.
    for (int owner = 0; owner < int(run.probes.size()); ++owner)
        run.stopAll(owner);
    EXPECT_EQ(run.w.routines().runningCount(), 0u);
}

TEST(Routine, AStopOrStartInsideAPassActsOnThatPassAsItGoes) {
    World w;
    w.makeCurrent();
    std::vector<Resumed> log;
    Probe& a = w.create("A").add<Probe>();
    Probe& b = w.create("B").add<Probe>();
    a.log = b.log = &log;
    // Started first, so resumed first in the next pass: it stops B's "X" before B's turn, and
    // starts a routine whose first stage runs at once and whose zero wait is for the next pass.
    a.startRoutine(Atom("Stop"), a.StopThenWait(&b, Atom("X"), 0));
    a.startRoutine(Atom("Start"), a.StartThenWait(&b, Atom("Y"), {0}, 1, 4));
    b.startRoutine(Atom("X"), b.Plan(2, {0, 0}));
    b.startRoutine(Atom("Z"), b.Plan(3, {0}));
    w.frame(0.02);
    w.frame(0.02);
    const std::vector<Resumed> expected = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 1},
                                           {4, 0, 1}, {1, 1, 1}, {3, 1, 1}, {4, 1, 2}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(w.routines().runningCount(), 0u);
}

// Starts a routine in its update hook, which runs before the routine pass of the same frame.
struct StartsInUpdate : Component {
    std::vector<std::uint64_t> stageFrames;
    bool startNow = false;
    void update() {
        if (!startNow) return;
        startNow = false;
        startRoutine(Atom("Late"), Late());
    }
    Routine Late() {
        stageFrames.push_back(world().frameCount());
        co_await wait(0);
        stageFrames.push_back(world().frameCount());
        co_await wait(0.001f);
        stageFrames.push_back(world().frameCount());
    }
};

TEST(Routine, AWaitBegunInAFramesUpdatesResumesNoEarlierThanTheNextFrame) {
    World w;
    w.makeCurrent();
    StartsInUpdate& s = w.create("S").add<StartsInUpdate>();
    w.frame(0.02);  // start-up
    s.startNow = true;
    for (int f = 0; f < 3; ++f)
        w.frame(0.02);
    EXPECT_EQ(s.stageFrames, (std::vector<std::uint64_t>{2, 3, 4}));
}

TEST(Routine, AStoppedRoutinesWaitLeavesItsMillisecondToTheWaitsFiledAfterIt) {
    // 1 is stopped while it waits; 2, started next, takes over its record and waits for the
    // same microsecond, between 0 and 3 that wait for it too.
    World w;
    w.makeCurrent();
    std::vector<Resumed> log;
    Probe& p = w.create("P").add<Probe>();
    p.log = &log;
    p.startRoutine(Atom("X"), p.Plan(0, {0.0105f}));
    p.startRoutine(Atom("Y"), p.Plan(1, {0.0105f}));
    p.stopRoutines(Atom("Y"));
    p.startRoutine(Atom("Y"), p.Plan(2, {0.0105f, 0.0105f}));
    p.startRoutine(Atom("X"), p.Plan(3, {0.0105f}));
    w.frame(0.011);
    w.frame(0.011);
    const std::vector<Resumed> expected = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0},
                                           {0, 1, 1}, {2, 1, 1}, {3, 1, 1}, {2, 2, 2}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(w.routines().runningCount(), 0u);
}

TEST(Routine, StopsFromInsideAPassEndWaitsDueInItAndInBucketsStillToCome) {
    // Hundreds of routines wait for the same few milliseconds; routines resumed in the passes
    // stop names of others, some due later in the same pass, most due in later ones, until
    // most of a millisecond's waits are those of stopped routines.
    const float kWaits[] = {0, 0.0167f, 0.0336f, 0.05f};
    const Atom kNames[] = {Atom("A"), Atom("B"), Atom("C")};
    const double kDt = 0.0167;
    ModelRun run(11, 4, 3);
    OrderModel& model = run.model;
    auto startSome = [&](int count) {
        for (int k = 0; k < count; ++k) {
            const int owner = run.anyOwner();
            const Atom name = kNames[run.pick(3)];
            run.start(owner, name, run.someWaits(kWaits, 3));
        }
    };
    std::vector<std::vector<std::pair<int, Atom>>> stopsOf;  // by plan id, for the stoppers
    model.onResume = [&](int id, int stage) {
        if (std::size_t(id) < stopsOf.size() && !stopsOf[std::size_t(id)].empty() && stage > 0) {
            const auto& [owner, name] = stopsOf[std::size_t(id)][std::size_t(stage - 1)];
            model.stop(owner, &name);
        }
    };
    auto startStopper = [&] {
        const int owner = run.anyOwner();
        const float every = kWaits[run.pick(2)];
        std::vector<std::pair<int, Atom>> stops;
        std::vector<std::pair<Probe*, Atom>> targets;
        for (int k = 0; k < 4; ++k) {
            stops.push_back({run.anyOwner(), kNames[run.pick(3)]});
            targets.push_back({run.probes[std::size_t(stops.back().first)], stops.back().second});
        }
        const int id = model.plan(owner, Atom("Stopper"), std::vector<float>(4, every));
        stopsOf.resize(model.plans.size());
        stopsOf[std::size_t(id)] = stops;
        model.launch(id);
        Probe& p = *run.probes[std::size_t(owner)];
        p.startRoutine(Atom("Stopper"), p.StopEach(id, std::move(targets), every));
    };
    for (int f = 0; f < 60; ++f) {
        if (f % 10 == 0) startSome(800);
        startStopper();
        startSome(int(run.pick(30)));
        run.frame(kDt);
        ASSERT_EQ(run.w.routines().runningCount(), model.pending.size()) << "frame " << f;
    }
    run.expectSameLog();
}

// Runs a hook in its frame update, before the frame's routine pass.
struct UpdateHook : Component {
    std::function<void()> onUpdate;
    void update() {
        if (onUpdate) onUpdate();
    }
};

TEST(Routine, WaitsBegunInUpdatesTakeTheirTurnAmongOthersThroughStopsAndFarWaits) {
    // Routines start and stop between frames and in the frames' updates; those begun in an
    // update resume in a later pass, in order with the rest.
    const float kWaits[] = {0, 0.0004f, 0.001f, 0.0167f, 0.0171f, 0.0336f, 0.3f, 4.2f};
    const Atom kNames[] = {Atom("A"), Atom("B")};
    const double kDt = 0.0167;
    for (std::uint64_t seed : {4u, 5u}) {
        ModelRun run(seed, 4, 2);
        OrderModel& model = run.model;
        UpdateHook& hook = run.w.create("H").add<UpdateHook>();
        auto startSome = [&](int count) {
            for (int k = 0; k < count; ++k) {
                const int owner = run.anyOwner();
                const Atom name = kNames[run.pick(2)];
                run.start(owner, name, run.someWaits(kWaits, 6));
            }
        };
        auto stopSome = [&] {
            const int owner = run.anyOwner();
            run.stop(owner, kNames[run.pick(2)]);
        };
        GameTicks frameTicks = 0;  // of the frame under way
        hook.onUpdate = [&] {
            // The model's clock moves on at its pass; the updates run at the frame's time.
            model.now += frameTicks;
            model.inUpdates = true;
            startSome(int(run.pick(5)));
            if (run.pick(2) == 0) stopSome();
            startSome(int(run.pick(2)));
            model.inUpdates = false;
            model.now -= frameTicks;
        };
        startSome(60);
        for (int f = 0; f < 300; ++f) {
            startSome(int(run.pick(4)));
            if (run.pick(3) == 0) stopSome();
            const double dt = f % 89 == 88 ? 4.5 : kDt;
            frameTicks = secondsToTicks(dt);
            run.frame(dt);
        }
        run.expectSameLog(" seed " + std::to_string(seed));
    }
}

// --- paced steps ------------------------------------------------------------------------------

// Takes paced steps, each of which may act on the world through `onStep`. What it saw is kept
// outside it, since a step may destroy it.
struct Stepper : Component {
    struct Log {
        std::vector<std::pair<std::uint32_t, std::uint64_t>> steps;  // step and frame
        bool ended = false;
    };
    Log* log = nullptr;
    std::function<void(Stepper&, std::uint32_t)> onStep;
    float every = 0.02f;
    float step(std::uint32_t i) {
        if (log) log->steps.push_back({i, world().frameCount()});
        if (onStep) onStep(*this, i);
        return every;
    }
    Routine Steps(std::uint16_t count) {
        co_await paced<&Stepper::step>(this, count);
        if (log) log->ended = true;
    }
    // Six steps again, the count fixed in the code: the scheduler then keeps where the loop is
    // in its waits instead of a note, which must not show.
    Routine SixSteps() {
        co_await paced<&Stepper::step, 6>(this);
        if (log) log->ended = true;
    }
};

TEST(Routine, PacedStepsEndWithTheirRoutineWhateverAStepDoesToIt) {
    const Atom kName("Steps");
    // Step `at` acts (step 0 runs inside the start); `frames` are those of the steps taken,
    // `ended` the frame the routine went on past its steps in, or -1 when it was stopped.
    struct Case {
        const char* what;
        std::uint32_t at;
        std::function<void(Stepper& self, Stepper& other)> act;
        std::vector<std::uint64_t> frames;
        int ended;
    };
    const std::vector<Case> cases = {
        {"nothing", 0, [](Stepper&, Stepper&) {}, {0, 1, 2, 3, 4, 5}, 6},
        {"stops itself by name",
         2,
         [&](Stepper& s, Stepper&) { s.stopRoutines(kName); },
         {0, 1, 2},
         -1},
        {"stops itself in its first",
         0,
         [&](Stepper& s, Stepper&) { s.stopRoutines(kName); },
         {0},
         -1},
        {"stops all", 3, [](Stepper& s, Stepper&) { s.stopAllRoutines(); }, {0, 1, 2, 3}, -1},
        {"destroys its object",
         2,
         [](Stepper& s, Stepper&) { World::current().destroy(s.gameObject()); },
         {0, 1, 2},
         -1},
        // Thousands of starts grow the storage under the step, and the routine goes on.
        {"starts many routines",
         1,
         [](Stepper&, Stepper& other) {
             for (int k = 0; k < 20000; ++k)
                 other.startRoutine(Atom("Other"), other.Steps(2));
         },
         {0, 1, 2, 3, 4, 5},
         6},
        // The wait after each step is what the step returned: 50 ms from step 2 on.
        {"lengthens its waits",
         2,
         [](Stepper& s, Stepper&) { s.every = 0.05f; },
         {0, 1, 2, 5, 8, 11},
         14},
    };
    for (const bool fixedCount : {false, true})
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + (fixedCount ? ", count fixed" : "");
            World w;
            w.makeCurrent();
            Stepper& s = w.create("S").add<Stepper>();
            Stepper& other = w.create("O").add<Stepper>();
            Stepper::Log log;
            s.log = &log;
            const ComponentKey key = s.key();
            const std::uint32_t slot = s.objectSlot();
            bool acted = false;
            std::optional<std::uint64_t> endedAt;
            s.onStep = [&](Stepper& self, std::uint32_t i) {
                if (i != c.at || acted) return;
                acted = true;
                c.act(self, other);
            };
            s.startRoutine(kName, fixedCount ? s.SixSteps() : s.Steps(6));
            for (int f = 0; f < 20; ++f) {
                if (log.ended && !endedAt) endedAt = w.frameCount();
                // Running from its start until it goes on past its last wait, or is stopped.
                EXPECT_EQ(w.routines().isRunning(key, slot, kName),
                          !log.ended && !(acted && c.ended < 0))
                    << what << " frame " << f;
                w.frame(0.02);
            }
            std::vector<std::uint64_t> frames;
            for (std::uint32_t i = 0; i < log.steps.size(); ++i) {
                EXPECT_EQ(log.steps[i].first, i) << what;
                frames.push_back(log.steps[i].second);
            }
            EXPECT_EQ(frames, c.frames) << what;
            EXPECT_EQ(endedAt ? int(*endedAt) : -1, c.ended) << what;
            EXPECT_EQ(w.routines().runningCount(), 0u) << what;
        }
}

// --- per object and per component ------------------------------------------------------------

TEST(Routine, StopsAndQueriesKeepToTheirComponentAmongManyRoutinesOfOneObject) {
    World w;
    w.makeCurrent();
    ObjectRef o = w.create("S");
    Stager& first = o.add<Stager>();
    Stager& second = o.add<Stager>();
    int a1 = 0, a2 = 0, b1 = 0;
    // More than a block's worth on one object, interleaved between the two components.
    for (int k = 0; k < 10; ++k) {
        first.startRoutine(Atom("A"), first.Forever(&a1));
        second.startRoutine(Atom("A"), second.Forever(&a2));
        first.startRoutine(Atom("B"), first.Forever(&b1));
    }
    EXPECT_EQ(w.routines().runningCount(), 30u);
    second.stopRoutines(Atom("A"));
    EXPECT_FALSE(second.isRoutineRunning(Atom("A")));
    EXPECT_TRUE(first.isRoutineRunning(Atom("A")));
    EXPECT_FALSE(second.isRoutineRunning(Atom("B")));  // that name runs only on `first`
    w.frame(0.02);
    EXPECT_EQ(a1, 20);
    EXPECT_EQ(a2, 10);
    EXPECT_EQ(b1, 20);
    first.stopRoutines(Atom("A"));
    EXPECT_EQ(w.routines().runningCount(), 10u);
    second.startRoutine(Atom("A"), second.Forever(&a2));
    first.stopAllRoutines();
    EXPECT_TRUE(second.isRoutineRunning(Atom("A")));
    EXPECT_EQ(w.routines().runningCount(), 1u);
    w.frame(0.02);
    EXPECT_EQ(a1, 20);
    EXPECT_EQ(b1, 20);
    EXPECT_EQ(a2, 12);
    w.destroy(o);
    EXPECT_EQ(w.routines().runningCount(), 0u);
}

// An object tells by name which routines it may run, so that a stop of a name it does not run
// reads nothing more: that must hold through many names on one object, many routines of one
// name, and routines that end by themselves, are stopped, or are stopped all at once.
TEST(Routine, StopsByNameFindEveryRoutineAmongManyNamesAndCopiesOnOneObject) {
    World w;
    w.makeCurrent();
    ObjectRef o = w.create("S");
    Stager& first = o.add<Stager>();
    Stager& second = o.add<Stager>();
    std::vector<Atom> names;
    for (int k = 0; k < 40; ++k)
        names.emplace_back("Name" + std::to_string(k));
    int n = 0;
    for (const Atom name : names)
        first.startRoutine(name, first.Forever(&n));
    // Copies of one name, most of which end by themselves after two frames.
    const Atom many = names[3];
    for (int k = 0; k < 6; ++k)
        second.startRoutine(many, second.TwoWaits());
    second.startRoutine(many, second.Forever(&n));
    EXPECT_EQ(w.routines().runningCount(), 47u);
    for (int f = 0; f < 3; ++f)
        w.frame(0.02);
    EXPECT_EQ(w.routines().runningCount(), 41u);
    ASSERT_TRUE(second.isRoutineRunning(many));
    second.stopRoutines(many);
    EXPECT_FALSE(second.isRoutineRunning(many));
    EXPECT_EQ(w.routines().runningCount(), 40u);
    // Every name still runs on `first`, and each stop ends its one routine only.
    for (std::size_t k = 0; k < names.size(); k += 2) {
        ASSERT_TRUE(first.isRoutineRunning(names[k])) << k;
        first.stopRoutines(names[k]);
        EXPECT_FALSE(first.isRoutineRunning(names[k])) << k;
    }
    EXPECT_EQ(w.routines().runningCount(), 20u);
    for (std::size_t k = 1; k < names.size(); k += 2)
        EXPECT_TRUE(first.isRoutineRunning(names[k])) << k;
    // Names come back after everything of theirs ended, and a stop all leaves the counts right.
    first.stopAllRoutines();
    EXPECT_EQ(w.routines().runningCount(), 0u);
    for (int k = 0; k < 5; ++k)
        second.startRoutine(names[0], second.Forever(&n));
    second.startRoutine(names[16], second.Forever(&n));
    EXPECT_TRUE(second.isRoutineRunning(names[0]));
    EXPECT_FALSE(first.isRoutineRunning(names[0]));
    second.stopRoutines(names[16]);
    EXPECT_EQ(w.routines().runningCount(), 5u);
    second.stopRoutines(names[0]);
    EXPECT_EQ(w.routines().runningCount(), 0u);
    EXPECT_FALSE(second.isRoutineRunning(names[0]));
}

// Logs its id when its routine's frame is destroyed.
struct Guard {
    std::vector<int>* ended;
    int id;
    ~Guard() { ended->push_back(id); }
};

struct Guarded : Component {
    std::vector<int> ended;
    Routine Hold(int id) {
        Guard g{&ended, id};
        for (;;)
            co_await wait(0);
    }
    Routine HoldFor(int id, int frames) {
        Guard g{&ended, id};
        for (int f = 0; f < frames; ++f)
            co_await wait(0);
    }
};

// Two runs of paced steps with a plain wait between, its guard a local of the frame: the steps
// never touch the frame, which must still end exactly once however the routine ends.
struct GuardedSteps : Component {
    std::vector<int>* ended = nullptr;
    int steps = 0;
    float step(std::uint32_t) {
        ++steps;
        return 0.02f;
    }
    Routine TwoRuns(int id) {
        Guard g{ended, id};
        co_await paced<&GuardedSteps::step, 3>(this);
        co_await wait(0.02f);
        co_await paced<&GuardedSteps::step, 3>(this);
        co_await wait(0.02f);
    }
};

TEST(Routine, PacedStepsEndTheirFrameOnceHoweverTheirRoutineEnds) {
    const Atom kName("Runs");
    // After frame `at`, `act` ends the routine of the first object (or nothing); the second
    // object's routine, started a frame later, runs its course meanwhile. Its first steps are
    // taken at frames 0 to 2 and its second at frames 4 to 6; it ends at frame 7.
    struct Case {
        const char* what;
        int at;
        std::function<void(std::optional<World>& w, GuardedSteps& first)> act;
        int steps;  // the first object's steps taken
    };
    const std::vector<Case> cases = {
        {"runs its course", 0, [](std::optional<World>&, GuardedSteps&) {}, 6},
        {"stopped by name in its first steps", 1,
         [&](std::optional<World>&, GuardedSteps& g) { g.stopRoutines(kName); }, 2},
        {"stopped between its runs", 3,
         [&](std::optional<World>&, GuardedSteps& g) { g.stopRoutines(kName); }, 3},
        {"stopped by all in its second steps", 5,
         [](std::optional<World>&, GuardedSteps& g) { g.stopAllRoutines(); }, 5},
        {"its object destroyed in its steps", 2,
         [](std::optional<World>& w, GuardedSteps& g) { w->destroy(g.gameObject()); }, 3},
        {"its world destroyed in its steps", 4,
         [](std::optional<World>& w, GuardedSteps&) { w.reset(); }, 4},
    };
    for (const Case& c : cases) {
        std::vector<int> ended;
        std::optional<World> w;
        w.emplace();
        w->makeCurrent();
        GuardedSteps& first = w->create("A").add<GuardedSteps>();
        GuardedSteps& second = w->create("B").add<GuardedSteps>();
        first.ended = second.ended = &ended;
        first.startRoutine(kName, first.TwoRuns(1));
        int firstSteps = 0;
        for (int f = 1; f <= 10 && w; ++f) {
            w->frame(0.02);
            if (f == 1) second.startRoutine(kName, second.TwoRuns(2));
            if (f == c.at) {
                firstSteps = first.steps;
                c.act(w, first);
            }
        }
        if (c.at == 0) firstSteps = first.steps;
        EXPECT_EQ(firstSteps, c.steps) << c.what;
        std::sort(ended.begin(), ended.end());
        EXPECT_EQ(ended, (std::vector<int>{1, 2})) << c.what;
        if (w) {
            EXPECT_EQ(second.steps, 6) << c.what;
            EXPECT_EQ(w->routines().runningCount(), 0u) << c.what;
        }
    }
}

TEST(Routine, StopsEndTheMatchingRoutinesNewestFirst) {
    World w;
    w.makeCurrent();
    Guarded& g = w.create("G").add<Guarded>();
    // Three blocks' worth; the "B" ones leave holes before the rest are stopped.
    for (int id = 0; id < 18; ++id)
        g.startRoutine(Atom(id % 3 == 1 ? "B" : "A"), g.Hold(id));
    w.frame(0.02);
    g.stopRoutines(Atom("B"));
    EXPECT_EQ(g.ended, (std::vector<int>{16, 13, 10, 7, 4, 1}));
    g.ended.clear();
    g.startRoutine(Atom("B"), g.Hold(18));
    g.stopAllRoutines();
    EXPECT_EQ(g.ended, (std::vector<int>{18, 17, 15, 14, 12, 11, 9, 8, 6, 5, 3, 2, 0}));
}

// An object counts its routines of a name only up to a few: stops and queries must still find
// exactly the ones that run when more copies than that run on it, for two components at once,
// and end by themselves, are stopped, or are started again.
TEST(Routine, StopsAndQueriesStayRightWithMoreCopiesOfANameThanAreCounted) {
    World w;
    w.makeCurrent();
    ObjectRef o = w.create("G");
    Guarded& a = o.add<Guarded>();
    Guarded& b = o.add<Guarded>();
    const Atom e("E");
    for (int id = 0; id < 9; ++id) {
        a.startRoutine(e, a.Hold(id));
        // Seven of b's end by themselves over the next frames; 12 and 16 hold.
        b.startRoutine(e, id % 4 == 2 ? b.Hold(10 + id) : b.HoldFor(10 + id, 1 + id % 3));
    }
    a.stopRoutines(e);
    EXPECT_EQ(a.ended, (std::vector<int>{8, 7, 6, 5, 4, 3, 2, 1, 0}));
    EXPECT_FALSE(a.isRoutineRunning(e));
    EXPECT_TRUE(b.isRoutineRunning(e));
    for (int f = 0; f < 3; ++f)
        w.frame(0.02);
    EXPECT_EQ(b.ended.size(), 7u);
    b.ended.clear();
    b.stopRoutines(e);
    EXPECT_EQ(b.ended, (std::vector<int>{16, 12}));
    EXPECT_FALSE(b.isRoutineRunning(e));
    // Past the count again, every copy ending by itself: none is left to find, and a new one
    // is found and stopped.
    for (int id = 20; id < 30; ++id)
        a.startRoutine(e, a.HoldFor(id, 1));
    w.frame(0.02);
    EXPECT_FALSE(a.isRoutineRunning(e));
    a.startRoutine(e, a.Hold(30));
    EXPECT_TRUE(a.isRoutineRunning(e));
    a.ended.clear();
    a.stopRoutines(e);
    EXPECT_EQ(a.ended, (std::vector<int>{30}));
    EXPECT_EQ(w.routines().runningCount(), 0u);
}

// Routines that end by themselves leave their object's list from wherever they are in it (the
// oldest, the newest, two side by side, one between others), on objects whose routines also
// start and end around them: what is left is still found, newest first, by a stop by name and
// by a stop of all, and the object takes new routines at the front.
TEST(Routine, RoutinesEndingAmongTheirObjectsOthersLeaveTheRestInOrder) {
    World w;
    w.makeCurrent();
    Guarded& g = w.create("G").add<Guarded>();
    Guarded& other = w.create("H").add<Guarded>();
    // Frames each one lasts; 0 for one that holds until it is stopped.
    const int frames[] = {1, 0, 0, 2, 2, 0, 1, 0, 3, 0, 1};
    for (int id = 0; id < 11; ++id) {
        const Atom name(id % 2 ? "B" : "A");
        g.startRoutine(name, frames[id] ? g.HoldFor(id, frames[id]) : g.Hold(id));
        other.startRoutine(name, other.HoldFor(100 + id, 1));
    }
    w.frame(0.02);
    EXPECT_EQ(g.ended, (std::vector<int>{0, 6, 10}));
    w.frame(0.02);
    w.frame(0.02);
    EXPECT_EQ(g.ended, (std::vector<int>{0, 6, 10, 3, 4, 8}));
    EXPECT_EQ(other.ended.size(), 11u);
    EXPECT_EQ(w.routines().runningCount(), 5u);
    g.ended.clear();
    g.startRoutine(Atom("B"), g.Hold(11));
    g.startRoutine(Atom("A"), g.HoldFor(12, 1));
    EXPECT_TRUE(g.isRoutineRunning(Atom("A")));
    g.stopRoutines(Atom("B"));
    EXPECT_EQ(g.ended, (std::vector<int>{11, 9, 7, 5, 1}));
    w.frame(0.02);
    EXPECT_EQ(g.ended, (std::vector<int>{11, 9, 7, 5, 1, 12}));
    g.startRoutine(Atom("B"), g.Hold(13));
    g.stopAllRoutines();
    EXPECT_EQ(g.ended, (std::vector<int>{11, 9, 7, 5, 1, 12, 13, 2}));
    EXPECT_EQ(w.routines().runningCount(), 0u);
}

// Logs what the pass asks it for ahead of its routines' stages and steps, and each stage or
// step it runs.
struct AsksAhead : Component {
    struct Entry {
        int id;
        int stage;  // the stage asked ahead for, or -1 for a resumption or a step
        Atom routine;
    };
    int id = 0;
    Atom name;
    std::vector<Entry>* log = nullptr;
    void prefetchForRoutine(const PoolBase&, Atom routine, int stage) const {
        log->push_back({id, stage, routine});
    }
    Routine Walk() {
        for (int i = 0; i < 3; ++i) {
            co_await wait(0);
            log->push_back({id, -1, name});
        }
    }
    float step(std::uint32_t i) {
        if (i > 0) log->push_back({id, -1, name});
        return 0;
    }
    Routine PacedWalk() { co_await paced<&AsksAhead::step>(this, 4); }
};

TEST(Routine, APassLetsTheOwnersPoolAskAheadOfEachResumptionForTheRoutineNamed) {
    // Both stages ahead of a resumption, the step's own ahead of a paced step.
    struct Case {
        bool paced;
        std::vector<int> stages;
    };
    for (const Case& c : {Case{false, {0, 1}}, Case{true, {kPacedStepAhead}}}) {
        World w;
        w.makeCurrent();
        std::vector<AsksAhead::Entry> log;
        std::vector<AsksAhead*> owners;
        for (int i = 0; i < 16; ++i) {
            AsksAhead& a = w.create("A" + std::to_string(i)).add<AsksAhead>();
            a.id = i;
            a.log = &log;
            a.name = Atom(i % 2 ? "Odd" : "Even");
            owners.push_back(&a);
            a.startRoutine(a.name, c.paced ? a.PacedWalk() : a.Walk());
        }
        w.frame(0.02);
        owners[12]->stopRoutines(Atom("Even"));
        log.clear();
        w.frame(0.02);
        // The stages are asked for, in order and before the stage or step runs, under the
        // routine's name, for the owners past the first few of the pass, and no others; a
        // stopped routine's owner is not asked.
        for (int id : {11, 14, 15}) {
            const Atom name(id % 2 ? "Odd" : "Even");
            std::vector<int> asked;
            std::ptrdiff_t ran = -1;
            for (std::size_t at = 0; at < log.size(); ++at) {
                if (log[at].id != id) continue;
                EXPECT_EQ(log[at].routine, name) << id;
                if (log[at].stage == -1)
                    ran = std::ptrdiff_t(at);
                else if (ran < 0)
                    asked.push_back(log[at].stage);
            }
            EXPECT_GE(ran, 0) << id << " paced " << c.paced;
            EXPECT_EQ(asked, c.stages) << id << " paced " << c.paced;
        }
        EXPECT_TRUE(std::none_of(log.begin(), log.end(),
                                 [](const AsksAhead::Entry& e) { return e.id == 12; }));
    }
}

// Starts a routine while it is being added, before the world has put it in play.
struct StartsOnCreate : Component {
    int stages = 0;
    void onCreate() { startRoutine(Atom("Count"), Count()); }
    Routine Count() {
        for (;;) {
            ++stages;
            co_await wait(0);
        }
    }
};

TEST(Routine, StartsOnlyOnObjectsInPlayIncludingAComponentBeingAdded) {
    World w;
    w.makeCurrent();
    StartsOnCreate& added = w.create("Added").add<StartsOnCreate>();
    EXPECT_EQ(added.stages, 1);

    ObjectRef inactive = w.create("Inactive");
    StartsOnCreate& off = inactive.add<StartsOnCreate>();
    inactive.setActive(false);
    off.startRoutine(Atom("Count"), off.Count());  // its first copy still runs; this one not
    ObjectRef parent = w.create("Parent");
    ObjectRef child = w.create("Child", parent);
    StartsOnCreate& underInactive = child.add<StartsOnCreate>();
    parent.setActive(false);
    underInactive.startRoutine(Atom("Count"), underInactive.Count());
    ObjectRef templ = w.createTemplate("Template");
    StartsOnCreate& inTemplate = templ.add<StartsOnCreate>();
    ObjectRef gone = w.create("Gone");
    StartsOnCreate& destroyed = gone.add<StartsOnCreate>();
    w.destroy(gone);
    destroyed.startRoutine(Atom("Count"), destroyed.Count());

    EXPECT_EQ(off.stages, 1);
    EXPECT_EQ(underInactive.stages, 1);
    EXPECT_EQ(inTemplate.stages, 0);
    EXPECT_EQ(destroyed.stages, 1);  // only the copy begun before the destruction
    EXPECT_EQ(w.routines().runningCount(), 3u);

    parent.setActive(true);
    underInactive.startRoutine(Atom("Count"), underInactive.Count());
    EXPECT_EQ(underInactive.stages, 2);
}

}  // namespace
}  // namespace nw
