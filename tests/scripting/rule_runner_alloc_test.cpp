// The runner works in every physics step, so a step of firing rules must not touch the heap.
// Allocations are counted by the replaced global operator new of this test program.

#include "scripting_fixture.hpp"

#include "counting_allocator.hpp"

namespace nw::test {
namespace {

using RuleRunnerMemory = ScriptingWorld;

TEST_F(RuleRunnerMemory, AStepOfFiringRulesAllocatesNothing) {
    AreaScript& a = area();
    RuleProbe& watched = neuron(1, a.gameObject());
    watched.get<NeironScript>()->ActionN(true);
    RuleProbe& member = neuron(2, a.gameObject());
    RuleProbe& out = target();
    constexpr int kSteps = 50;
    for (RuleProbe* p : {&watched, &member}) {  // both are neurons of the area
        p->thresholdShifts.reserve(kSteps);
        p->plasticities.reserve(kSteps);
    }
    // As if a temporary plasticity were already running, the record starts no timed routine of
    // its own: that frame would be the neuron's allocation, not the runner's.
    watched.get<NeironScript>()->CorunPlasticRun = true;
    member.get<NeironScript>()->CorunPlasticRun = true;

    Rule& byNeuron = addRule();
    byNeuron.TypeActivator = 1;
    byNeuron.ANeiron = watched.gameObject();
    byNeuron.TypeAct = 1;
    byNeuron.ActNeiron = out.gameObject();
    Rule& byLevel = alwaysRule(a);
    byLevel.TypeAct = 2;
    byLevel.ActArea = a.gameObject();
    Rule& byHunger = addRule();
    byHunger.TypeActivator = 3;
    byHunger.AArea = a.gameObject();
    byHunger.threshold = 10;
    byHunger.TypeAct = 3;
    byHunger.ActArea = a.gameObject();

    step();  // start-ups and first-use tables out of the way
    const int before = out.activations;
    test::countAllocations(true);
    for (int i = 0; i < kSteps - 1; ++i)
        scripting->physicsStep();
    test::countAllocations(false);
    EXPECT_EQ(test::allocationCount(), 0);
    EXPECT_EQ(out.activations - before, kSteps - 1) << "the rules did fire";
    EXPECT_EQ(member.plasticities.size(), static_cast<std::size_t>(kSteps));
}

}  // namespace
}  // namespace nw::test
