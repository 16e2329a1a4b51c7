#include <gtest/gtest.h>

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

}  // namespace
}  // namespace nw
