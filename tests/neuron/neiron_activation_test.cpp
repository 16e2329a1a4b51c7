#include <cmath>
#include <functional>
#include <vector>

#include "neuron_fixture.hpp"

namespace nw::test {
namespace {

using Activation = NeuronWorld;

TEST_F(Activation, FiresStrictlyAboveItsThresholdInTheNextPhysicsStep) {
    struct Case {
        int kind;
        float bonus, sum;
        bool fires;
    };
    // The summator tests the bare threshold; the other kinds add the shift.
    const Case cases[] = {
        {0, 0, 1.0f, false}, {0, 0, 1.01f, true}, {0, 5, 1.5f, true},
        {1, 5, 1.5f, false}, {1, 0, 1.0f, false}, {1, 0, 1.5f, true},
        {2, 0, 1.5f, true},  {3, 0, 1.0f, false}, {3, 0, 1.5f, true},
    };
    for (const Case& c : cases) {
        NeironScript& n = neuron(c.kind);
        n.bonusThreshold() = c.bonus;
        send(n, "AddSummator", c.sum);
        EXPECT_FALSE(n.ActionN()) << "a message never fires the neuron itself";
        step();
        EXPECT_EQ(n.ActionN(), c.fires) << "kind " << c.kind << " sum " << c.sum;
        EXPECT_EQ(n.IgnoreInput(), c.fires);
    }
}

TEST_F(Activation, MessagesClampTheSumAndFloorTheShiftedThreshold) {
    NeironScript& n = neuron(1);
    send(n, "AddSummator", 50);
    EXPECT_FLOAT_EQ(n.Adder(), 30);
    send(n, "AddSummator", -100);
    EXPECT_FLOAT_EQ(n.Adder(), -30);

    send(n, "AddTActual", -10);
    EXPECT_FLOAT_EQ(n.bonusThreshold(), 0.0001f - 1.0f);
    EXPECT_NEAR(n.thresholdTop() + n.bonusThreshold(), 0.0001f, 1e-6f);

    // Both are accepted while the neuron ignores input.
    n.IgnoreInput() = true;
    send(n, "AddSummator", 5);
    send(n, "AddTActual", 3);
    EXPECT_FLOAT_EQ(n.Adder(), -25);
    EXPECT_FLOAT_EQ(n.bonusThreshold(), 3 + 0.0001f - 1.0f);

    // Without a number, or with another kind of argument, both are dropped.
    send(n, "AddSummator");
    send(n, "AddTActual");
    n.gameObject().send(MessageId("AddSummator"), Vec2(7, 7));
    n.gameObject().send(MessageId("AddTActual"), Vec2(7, 7));
    EXPECT_FLOAT_EQ(n.Adder(), -25);
    EXPECT_FLOAT_EQ(n.bonusThreshold(), 3 + 0.0001f - 1.0f);
}

TEST_F(Activation, DampingMovesSumAndShiftTowardZeroEveryStep) {
    struct Case {
        int kind;
        float threshold, sum, bonus;
        float sumAfter, bonusAfter;
    };
    const Case cases[] = {
        {1, 100, 0.5f, 0.5f, 0, 0},
        {1, 100, -3, -3, -2, -2},
        {0, 1, 2.5f, 0, 1.5f, 0},  // fires and is damped in the same step
        {1, 100, 1.0f, 2.5f, 0, 1.5f},
    };
    for (const Case& c : cases) {
        NeironScript& n = neuron(c.kind);
        n.thresholdTop() = c.threshold;
        n.thresholdDown() = -100;
        n.Adder() = c.sum;
        n.bonusThreshold() = c.bonus;
        step();
        EXPECT_FLOAT_EQ(n.Adder(), c.sumAfter) << c.sum;
        EXPECT_FLOAT_EQ(n.bonusThreshold(), c.bonusAfter) << c.bonus;
    }
    // Damping goes on while the neuron responds.
    NeironScript& busy = neuron(1);
    busy.IgnoreInput() = true;
    busy.Adder() = 4;
    step(2);
    EXPECT_FLOAT_EQ(busy.Adder(), 2);
}

// A step damps many neurons at once: every one of them, whatever its neighbours hold, follows
// the same three tests in order (a negative damper pushes away from zero), and a disabled
// neuron keeps its values. The shift of each neuron plays another case than its sum, so that
// a sum damped by the shift's damper (or the other way round) shows.
TEST_F(Activation, EveryNeuronOfAStepIsDampedByTheSameRule) {
    struct Case {
        float value, damper, after;
        bool enabled = true;
    };
    const Case cases[] = {
        {0.5f, 1, 0},        {1, 1, 0},        {-1, 1, 0},         {-3, 1, -2},  {2.5f, 1, 1.5f},
        {0.5f, 0, 0.5f},     {0.5f, -1, 1.5f}, {-0.5f, -1, -0.5f}, {-2, -1, -3}, {7, 2, 5, false},
        {-7, 0.25f, -6.75f}, {0, 0, 0},        {1e-3f, 1e-3f, 0},  {-4, 4, 0},   {40, 10, 30},
    };
    constexpr std::size_t kCases = std::size(cases);
    const auto shiftCase = [&](std::size_t i) -> const Case& { return cases[(i + 5) % kCases]; };
    std::vector<NeironScript*> ns;
    for (std::size_t i = 0; i < kCases; ++i) {
        NeironScript& n = neuron(1);
        n.thresholdTop() = 1000;
        n.thresholdDown() = -1000;
        n.DampferAdder() = cases[i].damper;
        n.DempferBonusThreshold() = shiftCase(i).damper;
        ns.push_back(&n);
    }
    step();  // the new neurons start
    for (std::size_t i = 0; i < kCases; ++i) {
        ns[i]->Adder() = cases[i].value;
        ns[i]->bonusThreshold() = shiftCase(i).value;
        ns[i]->setEnabled(cases[i].enabled);
    }
    step();
    for (std::size_t i = 0; i < kCases; ++i) {
        const Case& c = cases[i];
        const Case& b = shiftCase(i);
        SCOPED_TRACE(testing::Message() << "neuron " << i << ": sum " << c.value << " by "
                                        << c.damper << ", shift " << b.value << " by " << b.damper);
        EXPECT_FLOAT_EQ(ns[i]->Adder(), c.enabled ? c.after : c.value);
        EXPECT_FLOAT_EQ(ns[i]->bonusThreshold(), c.enabled ? b.after : b.value);
    }
}

// One step tests every neuron by its own kind and thresholds, whatever its neighbours are, and
// damps the ones that respond after their response as it damps the others. The table is laid
// out twice, the second copy two slots further on, so that each case meets other neighbours.
TEST_F(Activation, EveryNeuronOfAStepIsTestedByItsOwnKindAndThresholds) {
    struct Case {
        int kind;
        bool area;
        float top, bonus, down, sum;
        const char* response;  // the routine started by the upper test, or null
        const char* lower;     // the one started by the lower test, or null
        float sumAfter, bonusAfter;
        bool ignoring = false, enabled = true;
    };
    const Case cases[] = {
        {0, false, 1, 5, -5, 1.5f, "StartSummator", nullptr, 0.5f, 4},
        {1, false, 1, 5, -5, 1.5f, nullptr, nullptr, 0.5f, 4},
        {1, false, 1, -0.9f, -5, 0.5f, "StartModule", nullptr, 0, 0},
        {2, true, 1, 0, -5, 1, nullptr, nullptr, 0, 0},
        {3, false, 1, 0, -5, 2.5f, "StartWhite", nullptr, 1.5f, 0},
        {2, true, 1, 0, -5, -6, nullptr, "NegativeRepolarization", -5, 0},
        {1, true, 1, 0, -5, -6, nullptr, "repolarizationTime", -5, 0},
        {1, false, 1, 0, -5, -6, nullptr, nullptr, -5, 0},
        {0, true, 1, 0, -5, -6, nullptr, nullptr, -5, 0},
        {1, false, 1, 0, -5, 3, nullptr, nullptr, 2, 0, true},
        {3, false, 1, 2, -5, 3, nullptr, nullptr, 3, 2, false, false},
        {2, true, 1, 0, -5, 3, "StartAssociative", nullptr, 2, 0},
        {0, false, -2, 0, -5, -1.5f, "StartSummator", nullptr, -0.5f, 0},
        {3, true, -8, 0.5f, -5, -6, "StartWhite", "NegativeRepolarization", -5, 0},
    };
    AreaScript& a = area();
    std::vector<NeironScript*> ns;
    for (int copy = 0; copy < 2; ++copy) {
        if (copy == 1) {
            neuron(0);
            neuron(0);
        }
        for (const Case& c : cases)
            ns.push_back(&neuron(c.kind, c.area ? a.gameObject() : ObjectRef{}));
    }
    step();  // the new neurons start
    for (std::size_t i = 0; i < ns.size(); ++i) {
        const Case& c = cases[i % std::size(cases)];
        NeironScript& n = *ns[i];
        n.thresholdTop() = c.top;
        n.bonusThreshold() = c.bonus;
        n.thresholdDown() = c.down;
        n.Adder() = c.sum;
        n.IgnoreInput() = c.ignoring;
        n.setEnabled(c.enabled);
    }
    step();
    const char* routines[] = {"StartSummator",          "StartModule",
                              "StartAssociative",       "StartWhite",
                              "repolarizationTime",     "PositiveRepolarization",
                              "NegativeRepolarization", "EvaluationTime",
                              "AdaptationVoid"};
    for (std::size_t i = 0; i < ns.size(); ++i) {
        const Case& c = cases[i % std::size(cases)];
        const NeironScript& n = *ns[i];
        SCOPED_TRACE(testing::Message() << "case " << i % std::size(cases) << ", copy "
                                        << i / std::size(cases) << ", kind " << c.kind);
        for (const char* r : routines) {
            const bool expected =
                (c.response && std::string(r) == c.response) ||
                (c.lower && std::string(r) == c.lower) ||
                // the curve that a starting associative or white neuron plays
                (c.response && c.kind >= 2 && std::string(r) == "PositiveRepolarization");
            EXPECT_EQ(n.isRoutineRunning(Atom(r)), expected) << r;
        }
        EXPECT_EQ(n.Adder(), c.sumAfter);
        EXPECT_EQ(n.bonusThreshold(), c.bonusAfter);
    }
}

TEST_F(Activation, ActiveNeironIsIgnoredInEveryBlockedState) {
    // Each case counts the transmissions of one neuron into a sink that keeps its sum.
    struct Case {
        const char* state;
        int kind;
        bool area;
        int pokeFrame;
        int transmissions;
    };
    const Case cases[] = {
        {"responding", 0, false, 2, 1},
        {"resting", 0, false, 10, 1},
        {"blocked", 1, true, 3, 0},
        {"inhibited", 2, false, 3, 0},
    };
    for (const Case& c : cases) {
        AreaScript& a = area();
        NeironScript& sink = neuron(0);
        sink.thresholdTop() = 1000;
        sink.DampferAdder() = 0;
        NeironScript& n = neuron(c.kind, c.area ? a.gameObject() : ObjectRef{});
        n.TimeRepose = 1;
        link(n, sink.gameObject(), 0, 1);
        if (c.transmissions > 0)
            send(n, "ActiveNeiron");
        else
            n.Adder() = -6;  // below the lower threshold: blocked or inhibited
        for (int f = 1; f <= 30; ++f) {
            step();
            if (f == c.pokeFrame) {
                EXPECT_TRUE(n.IgnoreInput()) << c.state;
                send(n, "ActiveNeiron");
            }
        }
        EXPECT_FLOAT_EQ(sink.Adder(), static_cast<float>(c.transmissions)) << c.state;
    }
    // A receptive neuron responds to it whatever its sum.
    NeironScript& low = neuron(1);
    low.Adder() = -4;
    send(low, "ActiveNeiron");
    EXPECT_TRUE(low.ActionN());
    EXPECT_TRUE(low.IgnoreInput());
    EXPECT_EQ(color(low), kRed);
}

TEST_F(Activation, RecurrenceRaisesTheThresholdFromTheSeventhRefiringAndAPauseResetsIt) {
    struct Case {
        float bonus;  // held constant: the shift blocks the raise but not the count
        std::vector<float> thresholds;
    };
    const Case cases[] = {
        {0, {1, 1, 1, 1, 1, 1, 2, 3}},
        {0.5f, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        NeironScript& n = neuron(1);
        n.DempferBonusThreshold() = 0;
        n.bonusThreshold() = c.bonus;
        std::vector<float> seen;
        bool wasActive = false;
        while (seen.size() < c.thresholds.size()) {
            send(n, "AddSummator", 30);
            step();
            if (n.ActionN() && !wasActive) seen.push_back(n.thresholdTop());
            wasActive = n.ActionN();
            ASSERT_LT(w.frameCount(), 1000u);
        }
        EXPECT_EQ(seen, c.thresholds) << "shift " << c.bonus;
        EXPECT_EQ(n.LimitEvaluationInt, 7);

        // A pause longer than the evaluation window: the next firing starts a new count.
        n.Adder() = 0;
        step(static_cast<int>(n.TimeEvaluation / kStep) + 10);
        EXPECT_FALSE(n.TimeEvaluationBool);
        const float before = n.thresholdTop();
        send(n, "AddSummator", 30);
        step();
        EXPECT_TRUE(n.ActionN());
        EXPECT_EQ(n.LimitEvaluationInt, 0);
        EXPECT_FLOAT_EQ(n.thresholdTop(), before);
        step(20);
    }
}

TEST_F(Activation, AdaptationLowersASilentThresholdByOnePerPeriodUntilAFiring) {
    for (bool interrupted : {false, true}) {
        NeironScript& n = neuron(1);
        n.AdaptationTime = 2;
        n.thresholdAdapt = 1;
        n.thresholdTop() = 4;
        send(n, "ActiveNeiron");
        while (n.IgnoreInput())
            step();
        const double end = w.time();  // the response ended: adaptation started
        auto at = [&](double seconds) {
            while (w.time() < end + seconds - 1e-9)
                step();
            return n.thresholdTop();
        };
        EXPECT_FLOAT_EQ(at(1.9), 4);
        EXPECT_FLOAT_EQ(at(2.1), 3);
        if (!interrupted) {
            EXPECT_FLOAT_EQ(at(3.9), 3);
            EXPECT_FLOAT_EQ(at(4.1), 2);
            EXPECT_FLOAT_EQ(at(6.1), 1);
            EXPECT_FLOAT_EQ(at(12), 1);
        } else {
            at(3);
            send(n, "AddSummator", 5);  // passes the firing test: the fall stops
            EXPECT_FLOAT_EQ(at(4.5), 3);
            EXPECT_FALSE(n.IgnoreInput());
            // The end of that response started a new period.
            EXPECT_FLOAT_EQ(at(5.5), 2);
        }
    }
}

TEST_F(Activation, ModuleBelowTheLowerThresholdIsBlockedBlueOnlyWithAnArea) {
    for (bool withArea : {true, false}) {
        AreaScript& a = area();
        NeironScript& n = neuron(1, withArea ? a.gameObject() : ObjectRef{});
        send(n, "AddSummator", -6);
        step();
        EXPECT_EQ(n.IgnoreInput(), withArea);
        EXPECT_EQ(color(n), withArea ? kBlue : kGreen);
        EXPECT_FALSE(n.ActionN()) << "a blocked module is not active";
        step(static_cast<int>(n.timeIgnore / kStep) - 2);
        EXPECT_EQ(n.IgnoreInput(), withArea);
        step(3);
        EXPECT_FALSE(n.IgnoreInput());
        EXPECT_EQ(color(n), kGreen);
    }
}

TEST_F(Activation, ChargeCurveColoursEachSampleBySign) {
    AreaScript& a = area();
    a.Spike1.fill(2);
    a.Spike1[5] = 0;
    a.Spike1[9] = -1;
    for (int kind : {2, 3}) {
        NeironScript& n = neuron(kind, a.gameObject());
        send(n, "ActiveNeiron");
        // Frames are longer than the sample interval: one sample per frame.
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(n.Charge(), a.Spike1[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(color(n), a.Spike1[static_cast<std::size_t>(i)] > 0 ? kRed : kBlue) << i;
            EXPECT_TRUE(n.ActionN());
            step();
        }
        EXPECT_FLOAT_EQ(n.Charge(), 0);
        EXPECT_FALSE(n.ActionN());
        EXPECT_EQ(color(n), kind == 2 ? kCyan : kWhite);
        step();
        EXPECT_FALSE(n.IgnoreInput());
        EXPECT_TRUE(n.TimeEvaluationBool);
    }
}

TEST_F(Activation, EditsWhileACurvePlaysReachTheSamplesStillToCome) {
    // Sample i is i + 1, so the charge tells which sample is showing; the edit comes once
    // sample 4 shows. From sample 5 on the area is gone (zeros), or each sample takes the
    // longer interval read after it (three frames of 20 ms for 50 ms).
    struct Case {
        const char* what;
        std::function<void(NeironScript&)> edit;
        int framesPerLaterSample;
        bool laterAreZero;
    };
    const Case cases[] = {
        {"area removed", [&](NeironScript& n) { w.destroy(n.Area); }, 1, true},
        {"interval lengthened", [](NeironScript& n) { n.TimeCharge = 0.05f; }, 3, false},
    };
    for (const Case& c : cases) {
        AreaScript& a = area();
        for (int i = 0; i < 16; ++i)
            a.Spike1[static_cast<std::size_t>(i)] = static_cast<float>(i + 1);
        NeironScript& n = neuron(2, a.gameObject());
        send(n, "ActiveNeiron");
        std::vector<float> expected, seen;
        for (int i = 0; i < 16; ++i)
            for (int f = 0; f < (i < 5 ? 1 : c.framesPerLaterSample); ++f)
                expected.push_back(i >= 5 && c.laterAreZero ? 0.0f : static_cast<float>(i + 1));
        expected.push_back(0);
        for (std::size_t f = 0; f < expected.size(); ++f) {
            seen.push_back(n.Charge());
            EXPECT_EQ(n.ActionN(), f + 1 < expected.size()) << c.what << " frame " << f;
            if (f == 4) c.edit(n);
            step();
        }
        EXPECT_EQ(seen, expected) << c.what;
        EXPECT_FALSE(n.isRoutineRunning(Atom("PositiveRepolarization"))) << c.what;
    }
}

TEST_F(Activation, CrossedThresholdsStartBothRoutinesInOneStep) {
    struct Case {
        int kind;
        const char* response;
        const char* lower;
    };
    const Case cases[] = {
        {1, "StartModule", "repolarizationTime"},
        {2, "StartAssociative", "NegativeRepolarization"},
        {3, "StartWhite", "NegativeRepolarization"},
    };
    for (const Case& c : cases) {
        AreaScript& a = area();
        NeironScript& n = neuron(c.kind, a.gameObject());
        n.thresholdTop() = -8;
        n.Adder() = -6;
        step();
        EXPECT_TRUE(n.isRoutineRunning(Atom(c.response))) << c.kind;
        EXPECT_TRUE(n.isRoutineRunning(Atom(c.lower))) << c.kind;
    }
}

TEST_F(Activation, CurvesWithoutAnAreaPlayZerosAndReleaseTheNeuron) {
    for (int kind : {2, 3}) {
        for (bool negative : {false, true}) {
            NeironScript& n = neuron(kind);
            if (negative)
                n.Adder() = -6;
            else
                send(n, "ActiveNeiron");
            int blockedFrames = 0;
            for (int f = 0; f < 40; ++f) {
                step();
                if (n.IgnoreInput()) ++blockedFrames;
                EXPECT_FLOAT_EQ(n.Charge(), 0);
                if (n.ActionN()) {
                    EXPECT_EQ(color(n), kBlue);
                }
            }
            EXPECT_FALSE(n.IgnoreInput()) << kind << negative;
            EXPECT_FALSE(n.ActionN());
            EXPECT_GE(blockedFrames, 15) << "the curve plays its 16 samples";
            EXPECT_LE(blockedFrames, 18);
        }
    }
}

TEST_F(Activation, StopNeironEndsEveryRoutineAndLeavesTheFlags) {
    NeironScript& n = neuron(1);
    send(n, "ActiveNeiron");
    send(n, "StopNeiron");
    step(20);
    EXPECT_TRUE(n.IgnoreInput());
    EXPECT_TRUE(n.ActionN());
    EXPECT_EQ(color(n), kRed);
}

}  // namespace
}  // namespace nw::test
