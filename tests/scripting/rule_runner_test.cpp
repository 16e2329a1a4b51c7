// The rules as the physics steps run them: when each condition fires, whom each action reaches,
// and what the hunger countdown does across steps.

#include <array>
#include <vector>

#include "scripting_fixture.hpp"

namespace nw::test {
namespace {

using RuleRunner = ScriptingWorld;

// Each step(n) runs n frames with one physics step each, so expected counts equal step counts. The
// neuron's record is disabled and takes no steps of its own, which leaves the activity set through
// ActionN in place until the test changes it.
TEST_F(RuleRunner, NeuronActivityFiresInEveryStepTheNeuronIsActive) {
    AreaScript& a = area();
    RuleProbe& watchedProbe = neuron(1, a.gameObject());
    NeironScript& watched = *watchedProbe.get<NeironScript>();
    RuleProbe& out = target();
    Rule& r = addRule();
    r.TypeActivator = 1;
    r.ANeiron = watched.gameObject();
    r.TypeAct = 1;
    r.ActNeiron = out.gameObject();

    step(3);
    EXPECT_EQ(out.activations, 0);
    watched.ActionN(true);
    step(10);
    EXPECT_EQ(out.activations, 10) << "once per step, not once per change";
    watched.ActionN(false);
    step(3);
    EXPECT_EQ(out.activations, 10);
}

// The level is the length of the area's NeironActionList. With controller true the rule needs more
// active neurons than the threshold, with false fewer; an equal count fires in neither direction,
// so 3 active against threshold 3 stays silent both ways.
TEST_F(RuleRunner, ActivityLevelComparesStrictlyInBothDirections) {
    struct Case {
        float threshold;
        bool above;
        int active;
        bool fires;
    };
    // The 2.5 rows keep the threshold from being turned into an integer: cut to 2, the 2 active
    // neurons would no longer count as fewer, and rounded to 3, the 3 active ones would no longer
    // count as more.
    const std::array<Case, 13> cases{{
        {3, true, 0, false},
        {3, true, 3, false},
        {3, true, 4, true},
        {3, true, 5, true},
        {3, false, 0, true},
        {3, false, 2, true},
        {3, false, 3, false},
        {3, false, 4, false},
        {0, false, 0, false},
        {0, true, 0, false},
        {0, true, 1, true},
        {2.5f, true, 3, true},
        {2.5f, false, 2, true},
    }};
    AreaScript& a = area();
    RuleProbe& out = target();
    Rule& r = addRule();
    r.TypeActivator = 2;
    r.AArea = a.gameObject();
    r.TypeAct = 1;
    r.ActNeiron = out.gameObject();
    std::vector<ObjectRef> actives;
    // Bare objects are enough because only their number matters. The pool must hold at least the
    // largest active count in the table, 5, or the prefix taken below would run past its end.
    for (int i = 0; i < 5; ++i)
        actives.push_back(w.create("active"));

    for (const Case& c : cases) {
        r.threshold = c.threshold;
        r.controller = c.above;
        a.NeironActionList.assign(actives.begin(), actives.begin() + c.active);
        // The target is shared by all the cases, so its count starts again from zero for each one.
        out.activations = 0;
        step(2);
        EXPECT_EQ(out.activations, c.fires ? 2 : 0)
            << "threshold " << c.threshold << (c.above ? " >" : " <") << " with " << c.active
            << " active";
    }
}

TEST_F(RuleRunner, NoveltyModeFiresWhileTheLevelIsAboveTheThreshold) {
    AreaScript& a = area();
    RuleProbe& out = target();
    Rule& r = addRule();
    r.TypeActivator = 3;
    r.hunger = false;
    r.AArea = a.gameObject();
    r.threshold = 50;
    r.delay = 1;
    r.delayStep = 0.3f;
    r.TypeAct = 1;
    r.ActNeiron = out.gameObject();

    // One step per level, and the counts add up: 50 is not above the threshold, 50.5 brings the
    // first activation, 100 the second, and 10 adds none.
    const std::array<float, 6> levels{0, 49.9f, 50, 50.5f, 100, 10};
    const std::array<int, 6> firedSoFar{0, 0, 0, 1, 2, 2};
    for (std::size_t i = 0; i < levels.size(); ++i) {
        a.LevelOriginality = levels[i];
        step();
        EXPECT_EQ(out.activations, firedSoFar[i]) << "level " << levels[i];
    }
    // Starting at 0.3 with a delay of 1 makes either change visible: a fall would leave less than
    // 0.3, a reset would leave 1.
    EXPECT_FLOAT_EQ(r.delayStep, 0.3f) << "novelty mode leaves the countdown alone";
}

// The countdown falls by 0.01 in single precision while the level stays below the threshold;
// a delay of 0 is what a new rule has before its "OK" is pressed.
TEST_F(RuleRunner, HungerModeFiresOnceTheCountdownRunsOutAndResetsOnAHighStep) {
    struct Case {
        float delay;
        int firstFiringStep;
    };
    // The countdown falls first and is tested in the same step, so 0.05 fires in the fifth step
    // and 0 in the first. Rounding shifts the longer ones by a step: 100 subtractions do not yet
    // use up 1, nor 50 use up 0.5.
    const std::array<Case, 4> cases{{{1, 101}, {0.5f, 51}, {0.05f, 5}, {0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay);
        scripting->ListScript.clear();
        AreaScript& a = area();
        RuleProbe& out = target();
        Rule& r = addRule();
        r.TypeActivator = 3;
        r.AArea = a.gameObject();
        r.threshold = 10;
        r.delay = c.delay;
        r.delayStep = c.delay;
        r.TypeAct = 1;
        r.ActNeiron = out.gameObject();

        a.LevelOriginality = 9.99f;
        // For a delay of 0 this is step(0), which runs no frame at all.
        step(c.firstFiringStep - 1);
        EXPECT_EQ(out.activations, 0) << "not before the step the countdown runs out";
        step();
        EXPECT_EQ(out.activations, 1);
        // Firing does not reload the countdown, so the five further low steps add five
        // activations, 1 + 5 = 6.
        step(5);
        EXPECT_EQ(out.activations, 6) << "every step while the level stays low";
        EXPECT_LE(r.delayStep, 0);

        a.LevelOriginality = 10;
        step();
        EXPECT_EQ(out.activations, 6) << "the level at the threshold does not fire";
        EXPECT_EQ(r.delayStep, c.delay) << "and sets the countdown back";

        // The same number of steps as at the start is needed again, which shows that the reset
        // restored the full delay and not a part of it.
        a.LevelOriginality = 0;
        step(c.firstFiringStep - 1);
        EXPECT_EQ(out.activations, 6) << "the countdown starts over";
        step();
        EXPECT_EQ(out.activations, 7);
    }
}

TEST_F(RuleRunner, AreaActionsReachOnlyTheAreasNeuronsTaggedNeiron) {
    AreaScript& a = area("A");
    AreaScript& other = area("B");
    RuleProbe& n1 = neuron(1, a.gameObject());
    RuleProbe& selected = neuron(2, a.gameObject());
    RuleProbe& n3 = neuron(3, a.gameObject());
    RuleProbe& elsewhere = neuron(4, other.gameObject());
    RuleProbe& noArea = neuron(5);
    // A synapse target of the neuron selected in the editor carries another tag for a while.
    selected.gameObject().setTag("SelectSinaps");

    Rule& modulation = alwaysRule(a);
    modulation.TypeAct = 2;
    modulation.ActArea = a.gameObject();
    modulation.ActMod = -0.5f;
    // ActMod and TimeMod arrive together as one Vec2, here {0.25, 2}, whereas the modulation rule
    // sends ActMod alone.
    Rule& plasticity = alwaysRule(a);
    plasticity.TypeAct = 3;
    plasticity.ActArea = a.gameObject();
    plasticity.ActMod = 0.25f;
    plasticity.TimeMod = 2;

    step(2);
    for (RuleProbe* p : {&n1, &n3}) {
        EXPECT_EQ(p->thresholdShifts, (std::vector<float>{-0.5f, -0.5f}));
        EXPECT_EQ(p->plasticities, (std::vector<Vec2>{{0.25f, 2}, {0.25f, 2}}));
    }
    // Three separate reasons to be left out: another tag, membership of area B, and no area at
    // all.
    for (RuleProbe* p : {&selected, &elsewhere, &noArea}) {
        EXPECT_TRUE(p->thresholdShifts.empty());
        EXPECT_TRUE(p->plasticities.empty());
    }

    // The tag is looked at in each step, so the neuron is reached from the next one on. It gets a
    // single shift, and the two it missed are not made up.
    selected.gameObject().setTag("Neiron");
    step();
    EXPECT_EQ(selected.thresholdShifts, (std::vector<float>{-0.5f})) << "tagged again, reached";
}

TEST_F(RuleRunner, SwitchedOffNoRuleFiresAndCountdownsKeepTheirValue) {
    AreaScript& a = area();
    RuleProbe& out = target();
    Rule& hungry = addRule();
    hungry.TypeActivator = 3;
    hungry.AArea = a.gameObject();
    hungry.threshold = 10;
    hungry.delay = 1;
    hungry.delayStep = 0.5f;
    hungry.TypeAct = 1;
    hungry.ActNeiron = out.gameObject();
    // The test reads hungry again after this second rule is added, so ListScript has to keep
    // references to its elements valid while it grows.
    Rule& always = alwaysRule(a);
    always.TypeAct = 1;
    always.ActNeiron = out.gameObject();

    scripting->ScriptOnOff = false;
    // 60 steps are more than the 51 a countdown from 0.5 needs, so a countdown still running while
    // switched off would have fired by now.
    step(60);
    EXPECT_EQ(out.activations, 0);
    EXPECT_EQ(hungry.delayStep, 0.5f);

    scripting->ScriptOnOff = true;
    step();
    EXPECT_EQ(out.activations, 1) << "only the always-true rule";
    // Only one step has passed, so the value lies just below 0.5: it went on from where it stood
    // and was not set back to the delay of 1.
    EXPECT_LT(hungry.delayStep, 0.5f) << "the countdown runs again";
}

TEST_F(RuleRunner, RulesWithUnsetOrDestroyedObjectsNeitherFireNorAct) {
    AreaScript& a = area();
    RuleProbe& watchedProbe = neuron(1, a.gameObject());
    NeironScript& watched = *watchedProbe.get<NeironScript>();
    watched.ActionN(true);
    RuleProbe& out = target();

    Rule& neuronGone = addRule();  // condition 1 on a neuron destroyed below
    neuronGone.TypeActivator = 1;
    neuronGone.ANeiron = watched.gameObject();
    neuronGone.TypeAct = 1;
    neuronGone.ActNeiron = out.gameObject();
    Rule& kindsUnset = addRule();  // both kinds still 0, objects set
    kindsUnset.ANeiron = watched.gameObject();
    kindsUnset.ActNeiron = out.gameObject();
    Rule& noTarget = alwaysRule(a);  // fires, but its action has nothing to reach
    noTarget.TypeAct = 1;
    Rule& noArea = alwaysRule(a);
    noArea.TypeAct = 2;
    noArea.ActMod = 1;
    Rule& noWatchedArea = addRule();  // conditions on areas that were never set
    noWatchedArea.TypeActivator = 3;
    noWatchedArea.TypeAct = 1;
    noWatchedArea.ActNeiron = out.gameObject();

    step();
    EXPECT_EQ(out.activations, 1) << "only the rule on the live neuron";
    // An unset area is not taken for one with a low level; that would have moved the countdown to
    // -0.01.
    EXPECT_EQ(noWatchedArea.delayStep, 0);

    w.destroy(watched.gameObject());
    step(3);
    EXPECT_EQ(out.activations, 1) << "a destroyed watched neuron counts as unset";

    // Area rules stop once their watched or their acted-on area is destroyed, even though the
    // neurons still hold the stale reference to the acted-on area.
    AreaScript& b = area("B");
    AreaScript& c = area("C");
    RuleProbe& member = neuron(2, c.gameObject());
    Rule& areaAction = alwaysRule(a);
    areaAction.TypeAct = 2;
    areaAction.ActArea = c.gameObject();
    areaAction.ActMod = 0.5f;
    Rule& watchedAreaGone = alwaysRule(b);
    watchedAreaGone.TypeAct = 1;
    watchedAreaGone.ActNeiron = out.gameObject();
    // Both new rules act once while their areas live, the member getting its shift and the target
    // going from 1 to 2. Without this the unchanged counts after the destruction would prove
    // nothing.
    step();
    EXPECT_EQ(member.thresholdShifts.size(), 1u);
    EXPECT_EQ(out.activations, 2);
    w.destroy(b.gameObject());
    // Area a, which areaAction watches, stays alive, so that rule's condition still holds and only
    // its missing target area stops it.
    w.destroy(c.gameObject());
    step(2);
    EXPECT_EQ(member.thresholdShifts.size(), 1u);
    EXPECT_EQ(out.activations, 2);
}

}  // namespace
}  // namespace nw::test
