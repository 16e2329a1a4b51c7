#include <algorithm>

#include "neuron_fixture.hpp"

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

TEST_F(NeironRecord, ActiveFlagWithoutAreaTouchesNothingElse) {
    NeironScript& n = neuron(0);
    AreaScript& other = area();
    n.ActionN(true);
    EXPECT_TRUE(n.ActionN());
    EXPECT_FALSE(n.get<LineRenderer>()->lineEnabled);
    EXPECT_TRUE(other.NeironActionList.empty());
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
    EXPECT_TRUE(first.get<LineRenderer>()->lineEnabled);

    second.ActionN(false);
    EXPECT_EQ(a.NeironActionList, std::vector<ObjectRef>{first.gameObject()});
    EXPECT_FALSE(second.get<LineRenderer>()->lineEnabled);
    EXPECT_FALSE(second.ActionN());
}

}  // namespace
}  // namespace nw::test
