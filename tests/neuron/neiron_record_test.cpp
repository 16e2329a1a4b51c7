#include <algorithm>

#include "neuron_fixture.hpp"
#include "platform/scene_view.hpp"

namespace nw::test {
namespace {

using NeironRecord = NeuronWorld;

TEST_F(NeironRecord, KindSetterPaintsValidKindsAndIgnoresOthers) {
    NeironScript& n = neuron(1);
    EXPECT_EQ(color(n), kGreen);
    for (int bad : {4, -1}) {
        n.TypeIndexNeiron(bad);
        EXPECT_EQ(n.TypeIndexNeiron(), 1) << bad;
        EXPECT_EQ(color(n), kGreen) << bad;
    }
    const Rgba8 kinds[] = {kYellow, kGreen, kCyan, kWhite};
    for (int k = 0; k < 4; ++k) {
        n.TypeIndexNeiron(k);
        EXPECT_EQ(n.TypeIndexNeiron(), k);
        EXPECT_EQ(color(n), kinds[k]);
    }
    // Writing the current kind again repaints it over a response colour.
    n.get<SpriteRenderer>()->color = kRed;
    n.TypeIndexNeiron(n.TypeIndexNeiron());
    EXPECT_EQ(color(n), kWhite);
}

// Every per-step value of a neuron, read through the accessors.
struct StepValues {
    float adder, maxAdder, dampAdder, top, down, bonus, dampBonus;
    int kind;
    bool ignore;
    bool operator==(const StepValues&) const = default;
};
StepValues stepValues(const NeironScript& n) {
    return {n.Adder(),         n.MaxAdder(),       n.DampferAdder(),          n.thresholdTop(),
            n.thresholdDown(), n.bonusThreshold(), n.DempferBonusThreshold(), n.TypeIndexNeiron(),
            n.IgnoreInput()};
}
void setStepValues(NeironScript& n, const StepValues& v) {
    n.Adder() = v.adder;
    n.MaxAdder() = v.maxAdder;
    n.DampferAdder() = v.dampAdder;
    n.thresholdTop() = v.top;
    n.thresholdDown() = v.down;
    n.bonusThreshold() = v.bonus;
    n.DempferBonusThreshold() = v.dampBonus;
    n.TypeIndexNeiron(v.kind);
    n.IgnoreInput() = v.ignore;
}

// A clone carries the source's values and owns them from then on; a neuron made in the slot of
// a destroyed one starts from the record's initial values, not from what the slot last held.
TEST_F(NeironRecord, ClonesCopyTheStepValuesAndReusedSlotsStartFresh) {
    const StepValues initial{0, 30, 1, 1, -5, 0, 1, 0, false};
    const StepValues edited{2.5f, 12, 0.25f, 7, -3, 1.5f, 0.5f, 3, true};
    NeironScript& source = neuron(0);
    EXPECT_EQ(stepValues(source), initial);
    setStepValues(source, edited);

    NeironScript* copy = w.clone(source.gameObject()).get<NeironScript>();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(stepValues(*copy), edited);
    copy->Adder() = -9;
    copy->TypeIndexNeiron(1);
    EXPECT_EQ(stepValues(source), edited) << "the copy writes its own entry";

    // Its slot goes to the next neuron made.
    const std::uint32_t slot = copy->key().slot;
    w.destroy(copy->gameObject());
    step();
    NeironScript& fresh = neuron(2);
    ASSERT_EQ(fresh.key().slot, slot);
    StepValues expected = initial;
    expected.kind = 2;
    EXPECT_EQ(stepValues(fresh), expected);
}

TEST_F(NeironRecord, ActiveFlagWithoutAreaTouchesNothingElse) {
    NeironScript& n = neuron(0);
    AreaScript& other = area();
    n.ActionN(true);
    EXPECT_TRUE(n.ActionN());
    EXPECT_FALSE(n.get<LineRenderer>()->lineEnabled());
    EXPECT_TRUE(other.NeironActionList.empty());
}

// The trend line follows the flag whenever the neuron names a live area object, whether or
// not that object is an area; the list only when it is one.
TEST_F(NeironRecord, ActiveFlagShowsTheTrendLineWhenTheAreaObjectLives) {
    struct Case {
        const char* name;
        bool areaComponent;
        bool destroyed;
        bool shown;
    };
    const Case cases[] = {
        {"an area", true, false, true},
        {"an object that is no area", false, false, true},
        {"an area destroyed", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ObjectRef areaObject = c.areaComponent ? area().gameObject() : w.create("Plain");
        NeironScript& n = neuron(0, areaObject);
        if (c.destroyed) {
            w.destroy(areaObject);
            step();
        }
        n.ActionN(true);
        EXPECT_EQ(n.get<LineRenderer>()->lineEnabled(), c.shown);
        if (c.areaComponent && !c.destroyed) {
            EXPECT_EQ(areaObject.get<AreaScript>()->NeironActionList,
                      std::vector<ObjectRef>{n.gameObject()});
        }
        n.ActionN(false);
        EXPECT_FALSE(n.get<LineRenderer>()->lineEnabled());
        if (c.areaComponent && !c.destroyed) {
            EXPECT_TRUE(areaObject.get<AreaScript>()->NeironActionList.empty());
        }
    }
}

// A response switches the trend line without reading it first: the gather must still learn of
// every switch, wherever the line lies in its pool.
TEST_F(NeironRecord, TheGatherSeesEverySwitchOfTheTrendLine) {
    // Lines made before put the neuron's in a later storage block, not at its start.
    for (std::uint32_t i = 0; i < kComponentBlockSize + 5; ++i)
        w.create("Line").add<LineRenderer>();
    AreaScript& a = area();
    NeironScript& n = neuron(0, a.gameObject());
    const std::uint32_t slot = n.get<LineRenderer>()->key().slot;
    ASSERT_GT(slot, kComponentBlockSize);
    RenderList list;
    const auto shown = [&] {
        collectRenderList(w, list, 1280, 720);
        list.clearChanges();
        return list.lineLayers.items.at(slot) != kNoLayer;
    };
    EXPECT_FALSE(shown());
    for (const bool on : {true, false, true, true, false, false}) {
        n.ActionN(on);
        EXPECT_EQ(shown(), on) << "switched " << (on ? "on" : "off");
    }
}

TEST_F(NeironRecord, ActiveFlagKeepsTheNeuronListedOnceInOrderOfActivation) {
    AreaScript& a = area();
    NeironScript& first = neuron(0, a.gameObject());
    NeironScript& second = neuron(0, a.gameObject());

    second.ActionN(false);  // not listed: nothing to remove
    EXPECT_TRUE(a.NeironActionList.empty());

    second.ActionN(true);
    first.ActionN(true);
    first.ActionN(true);
    EXPECT_EQ(a.NeironActionList,
              (std::vector<ObjectRef>{second.gameObject(), first.gameObject()}));
    EXPECT_TRUE(first.get<LineRenderer>()->lineEnabled());

    second.ActionN(false);
    EXPECT_EQ(a.NeironActionList, std::vector<ObjectRef>{first.gameObject()});
    EXPECT_FALSE(second.get<LineRenderer>()->lineEnabled());
    EXPECT_FALSE(second.ActionN());
}

}  // namespace
}  // namespace nw::test
