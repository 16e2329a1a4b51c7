#include <cmath>

#include "neuron/manager_script.hpp"
#include "neuron/neuron_templates.hpp"
#include "neuron/vector_math.hpp"
#include "neuron_fixture.hpp"
#include "platform/collider.hpp"
#include "platform/random.hpp"

namespace nw::test {
namespace {

// Neurons with the record's initial values, the scene's templates to grow from and a manager
// that hands out indexes from 41 on.
class Learning : public NeuronWorld {
  protected:
    Learning() : templates(createNeuronTemplates()) {
        w.create("Manager").add<ManagerScript>().EndIndexNeiron = 41;
    }

    // An associative neuron that can be found by the growth queries and can grow.
    NeironScript& learner(ObjectRef area, Vec3 position, bool grows = false) {
        NeironScript& n = neuron(2, area, position);
        n.gameObject().add<Collider>();
        n.templateNeiron = templates.neiron;
        n.templateSinaps = templates.sinaps;
        n.NewNeironDinamic = grows;
        return n;
    }

    // A neuron that only stands somewhere: a summator that keeps what it is sent and never
    // fires.
    NeironScript& bystander(Vec3 position) {
        NeironScript& n = neuron(0, {}, position);
        n.gameObject().add<Collider>();
        n.thresholdTop() = 1e9f;
        n.DampferAdder() = 0;
        return n;
    }

    // A box area of the given size around a centre, cloned from the scene's template.
    ObjectRef boxArea(Vec3 center, Vec3 size) {
        ObjectRef o = w.clone(templates.boxArea, center, Quat(1, 0, 0, 0));
        o.setLocalScale(size);
        return o;
    }

    // Fires the neuron and runs frames until it accepts input again: one direction computation
    // for an associative neuron.
    void learnOnce(NeironScript& n) {
        send(n, "ActiveNeiron");
        ASSERT_TRUE(n.IgnoreInput());
        for (int frame = 0; frame < 200 && n.IgnoreInput(); ++frame)
            step();
        ASSERT_FALSE(n.IgnoreInput());
    }

    int lastIndex() const { return w.find("Manager").get<ManagerScript>()->EndIndexNeiron; }

    NeuronTemplates templates;
};

void expectNear(Vec3 a, Vec3 b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(Learning, WithoutAnAreaANeuronOnlyTransmits) {
    NeironScript& n = learner({}, Vec3(0), true);
    NeironScript& target = bystander(Vec3(2, 0, 0));
    SinapsScript& s = link(n, target.gameObject(), 0, 5);
    learnOnce(n);
    EXPECT_FLOAT_EQ(target.Adder(), 5);
    EXPECT_EQ(n.VectorTrend, Vec3(0));
    EXPECT_EQ(n.noveltyVector, Vec3(0));
    EXPECT_FLOAT_EQ(n.changeAngle, 0);
    EXPECT_FLOAT_EQ(n.Plasticity, 1);
    EXPECT_FLOAT_EQ(n.FocusNeiron, 90);
    EXPECT_FLOAT_EQ(n.angleMin, 0);
    EXPECT_FLOAT_EQ(s.Force(), 5);
    EXPECT_EQ(n.hitSinaps.size(), 1u);
    EXPECT_EQ(lastIndex(), 41);
}

// Many responses resume in the same pass, which asks for what each will read a few resumptions
// ahead, through pointers the neurons cached before their area went away.
TEST_F(Learning, ResponsesWhoseAreaWentWhileTheyWaitedOnlyTransmit) {
    const ObjectRef area = this->area().gameObject();
    NeironScript& target = bystander(Vec3(0, -5, 0));
    std::vector<NeironScript*> learners;
    for (int i = 0; i < 24; ++i) {
        learners.push_back(&learner(area, Vec3(float(i % 6), float(i / 6), 0)));
        link(*learners.back(), target.gameObject(), 0, 1);
    }
    for (NeironScript* n : learners)
        send(*n, "ActiveNeiron");
    step();
    w.destroy(area);
    for (int frame = 0; frame < 200 && learners.back()->IgnoreInput(); ++frame)
        step();
    EXPECT_FLOAT_EQ(target.Adder(), 24);
    for (NeironScript* n : learners) {
        EXPECT_FALSE(n->IgnoreInput());
        EXPECT_EQ(n->VectorTrend, Vec3(0));
        EXPECT_EQ(n->noveltyVector, Vec3(0));
    }
}

TEST_F(Learning, ALoneNeuronTakesASeededRandomTrendAndKeepsIt) {
    AreaScript& area = this->area();
    NeironScript& first = learner(area.gameObject(), Vec3(0));
    NeironScript& second = learner(area.gameObject(), Vec3(50, 0, 0));

    seedRandom(2024);
    learnOnce(first);
    const Vec3 trend = first.VectorTrend;
    EXPECT_NEAR(glm::length(trend), 1, 1e-6f);
    for (int i = 0; i < 3; ++i) {
        learnOnce(first);
        // Normalized again each time, so equal up to the last bit.
        expectNear(first.VectorTrend, trend, 1e-6f);
    }

    // The same seed gives the same first trend.
    seedRandom(2024);
    learnOnce(second);
    EXPECT_EQ(second.VectorTrend, trend);
}

TEST_F(Learning, NoveltyDecaysGeometricallyUnderAFixedTrendThenPlasticityAndFocusFall) {
    AreaScript& area = this->area();
    NeironScript& n = learner(area.gameObject(), Vec3(0));

    learnOnce(n);
    EXPECT_FLOAT_EQ(n.changeAngle, 180);
    EXPECT_NEAR(area.MessageList.back().Originality, 1, 1e-6f);
    // Without synapses nothing limits the focus from below but the full half turn.
    EXPECT_FLOAT_EQ(n.angleMin, 180);
    EXPECT_FLOAT_EQ(n.FocusNeiron, 180);
    EXPECT_FLOAT_EQ(n.Plasticity, 1);

    // A target straight ahead lets the focus narrow once nothing is new any more.
    NeironScript& ahead = bystander(10.0f * n.VectorTrend);
    link(n, ahead.gameObject(), 1, 0);

    for (int k = 2; k <= 32; ++k) {
        learnOnce(n);
        const float expected = 180 * std::pow(0.9f, static_cast<float>(k - 1));
        EXPECT_NEAR(n.changeAngle, expected, 2e-3f) << "computation " << k;
        EXPECT_NEAR(area.MessageList.back().Originality, expected / 180, 1e-5f) << k;
        EXPECT_EQ(n.changeAngle < 10, k >= 29) << "computation " << k;
        const int familiar = std::max(0, k - 28);
        EXPECT_NEAR(n.Plasticity, 1 - 0.01f * static_cast<float>(familiar), 1e-5f) << k;
        EXPECT_NEAR(n.FocusNeiron, 90 - static_cast<float>(familiar), 1e-3f) << k;
        EXPECT_NEAR(n.angleMin, 0, 0.05f);
    }
    EXPECT_NEAR(n.changeAngle, 180 * std::pow(0.9f, 31.0f), 2e-3f);
}

TEST_F(Learning, KindASynapsesJumpBetweenZeroAndTheirMaximumOthersKeepTheirForce) {
    AreaScript& area = this->area();
    NeironScript& n = learner(area.gameObject(), Vec3(0));
    // A trend that the empty pull keeps, a memory that already agrees and a fixed focus.
    n.VectorTrend = Vec3(1, 0, 0);
    n.noveltyVector = Vec3(1, 0, 0);
    n.PlasticityDinamic = false;
    n.FocusDinamic = false;
    n.FocusNeiron = 45;

    struct Case {
        int kind;
        Vec3 target;
        float force, after;
    };
    const Case cases[] = {
        {0, {10, 0, 0}, 0, 100},   // in focus: straight ahead
        {0, {10, 9, 0}, 60, 100},  // in focus: 42 degrees
        {0, {0, 10, 0}, 100, 0},   // out of focus: square to the trend
        {0, {10, 11, 0}, 50, 0},   // out of focus: 47.7 degrees
        {0, {-10, 0, 0}, 30, 0},   // behind
        {1, {10, 0, 0}, 7, 7},     // kind B
        {2, {0, 0, 10}, 3, 3},     // kind C
        {3, {10, 0, 0}, 5, 5},     // kind D
    };
    std::vector<SinapsScript*> synapses;
    for (const Case& c : cases)
        synapses.push_back(&link(n, bystander(c.target).gameObject(), c.kind, c.force));
    learnOnce(n);
    EXPECT_FLOAT_EQ(n.FocusNeiron, 45);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_FLOAT_EQ(synapses[i]->Force(), cases[i].after) << "synapse " << i;

    // A target that moves out of focus drops back to zero in one computation.
    synapses[0]->NeironTarget().setPosition(Vec3(0, -10, 0));
    learnOnce(n);
    EXPECT_FLOAT_EQ(synapses[0]->Force(), 0);
    EXPECT_FLOAT_EQ(synapses[1]->Force(), 100);
}

TEST_F(Learning, ATargetExactlyAtTheFocusAngleIsInFocusAndOneFloatBeyondIsNot) {
    AreaScript& area = this->area();
    NeironScript& n = learner(area.gameObject(), Vec3(0));
    const Vec3 trend(1, 0, 0);
    n.VectorTrend = trend;
    n.noveltyVector = trend;
    n.PlasticityDinamic = false;
    n.FocusDinamic = false;
    // The nearest target keeps the focus from being raised past the others' angles.
    link(n, bystander(Vec3(10, 0, 0)).gameObject(), 0, 0);
    const Vec3 targets[] = {{10, 0.001f, 0}, {10, 5.77350f, 0}, {10, 10.00001f, 0},
                            {0, 10, 0},      {-10, 3, 0},       {-10, 0.0001f, 0.0001f}};
    for (const Vec3 t : targets) {
        SinapsScript& s = link(n, bystander(t).gameObject(), 0, 50);
        const float angle = angleBetween(t, trend);
        for (const bool beyond : {false, true}) {
            s.Force(50);
            n.FocusNeiron = beyond ? std::nextafter(angle, 0.0f) : angle;
            learnOnce(n);
            EXPECT_FLOAT_EQ(s.Force(), beyond ? 0 : 100) << t.x << "," << t.y << " at " << angle;
        }
        s.Force(0);
        s.NeironTarget().setPosition(Vec3(10, 0, 0));
    }
}

TEST_F(Learning, TheNearestTargetStaysInFocusWhateverTheFocusSetting) {
    AreaScript& area = this->area();
    NeironScript& n = learner(area.gameObject(), Vec3(0));
    n.VectorTrend = Vec3(1, 0, 0);
    n.noveltyVector = Vec3(1, 0, 0);
    n.FocusDinamic = false;
    n.PlasticityDinamic = false;
    n.FocusNeiron = 10;
    SinapsScript& nearest = link(n, bystander(Vec3(0, 10, 10)).gameObject(), 0, 0);  // 90
    SinapsScript& behind = link(n, bystander(Vec3(-10, 1, 0)).gameObject(), 0, 100);
    learnOnce(n);
    EXPECT_NEAR(n.angleMin, 90, 1e-4f);
    EXPECT_NEAR(n.FocusNeiron, 90, 1e-4f);
    EXPECT_FLOAT_EQ(nearest.Force(), 100);
    EXPECT_FLOAT_EQ(behind.Force(), 0);
}

TEST_F(Learning, TheTrendFollowsTheChargeWeightedPullOfTheOtherActiveNeurons) {
    AreaScript& area = this->area();
    NeironScript& n = learner(area.gameObject(), Vec3(0));
    n.VectorTrend = Vec3(0, 0, 1);
    // Two active neighbours: one pulls toward itself along +x with charge 3, one with charge
    // -2 at -y pushes toward +y. A third with charge 1 is too weak alone but adds in.
    NeironScript& east = bystander(Vec3(10, 0, 0));
    NeironScript& south = bystander(Vec3(0, -4, 0));
    NeironScript& north = bystander(Vec3(0, 7, 0));
    for (NeironScript* other : {&east, &south, &north})
        other->Area = area.gameObject();
    east.Charge() = 3;
    south.Charge() = -2;
    north.Charge() = 1;
    east.ActionN(true);
    south.ActionN(true);
    north.ActionN(true);
    learnOnce(n);
    expectNear(n.VectorTrend, glm::normalize(Vec3(3, 3, 0)));

    // A pull shorter than the square root of 3 keeps the previous trend.
    south.ActionN(false);
    north.ActionN(false);
    east.Charge() = 1.7f;
    learnOnce(n);
    expectNear(n.VectorTrend, glm::normalize(Vec3(3, 3, 0)));
    const LineRenderer& line = *n.get<LineRenderer>();
    expectNear(line.points()[0], Vec3(0));
    expectNear(line.points()[1], 6.0f * glm::normalize(Vec3(3, 3, 0)));
}

// Many neighbours, irregularly placed and charged, one of them where the learner stands: the
// trend is the direction of their charge-weighted pulls summed in the order they became
// active, rounded exactly as that sum is, the learner's own entry left out.
TEST_F(Learning, TheTrendIsTheExactListOrderSumOfManyPulls) {
    AreaScript& area = this->area();
    NeironScript& n = learner(area.gameObject(), Vec3(0.25f, -0.5f, 0.125f));
    Vec3 sum(0);
    for (int i = 0; i < 14; ++i) {
        const Vec3 at = i == 6 ? n.gameObject().position()
                               : Vec3(std::sin(1.7f * i) * 9, std::cos(0.9f * i) * 7, 0.3f * i - 2);
        NeironScript& other = bystander(at);
        other.Area = area.gameObject();
        other.Charge() = (i % 3 == 0 ? -1.0f : 1.0f) * (0.37f + 0.61f * i);
        other.ActionN(true);
        sum += other.Charge() * directionOf(at - n.gameObject().position());
        if (i == 8) n.ActionN(true);  // the learner's own entry among them
    }
    ASSERT_GE(glm::dot(sum, sum), 3.0f) << "strong enough to set the trend";
    learnOnce(n);
    EXPECT_EQ(n.VectorTrend, directionOf(sum));
}

// The pull is read anew at every computation: a neighbour that moved, that now stands under a
// moving object or whose charge turned pulls from where it is now, with what it has now.
TEST_F(Learning, ThePullFollowsANeighbourThatMovedOrRecharged) {
    AreaScript& area = this->area();
    NeironScript& n = learner(area.gameObject(), Vec3(0));
    NeironScript& other = bystander(Vec3(10, 0, 0));
    other.Area = area.gameObject();
    other.Charge() = 3;
    other.ActionN(true);
    learnOnce(n);
    expectNear(n.VectorTrend, Vec3(1, 0, 0));

    other.gameObject().setPosition(Vec3(0, 0, -10));
    learnOnce(n);
    expectNear(n.VectorTrend, Vec3(0, 0, -1));

    const ObjectRef holder = w.create("Holder");
    holder.setPosition(Vec3(0, 0, -10));
    other.gameObject().setParent(holder);
    holder.setPosition(Vec3(0, 20, -10));
    learnOnce(n);
    expectNear(n.VectorTrend, glm::normalize(Vec3(0, 20, -10)));

    other.Charge() = -3;
    learnOnce(n);
    expectNear(n.VectorTrend, -glm::normalize(Vec3(0, 20, -10)));
}

TEST_F(Learning, GrowthStaysInsideABoxAreaAndIsUnboundedInTheGlobalArea) {
    struct Case {
        bool global;
        float x;
        Vec3 trend;
        bool grows;
    };
    // The box spans x from -10 to 10 and y, z from -2 to 2 around its centre; the growth point
    // lies 5 units along the trend.
    const Case cases[] = {
        {false, 4, {1, 0, 0}, true},   // growth point at x 9
        {false, 5, {1, 0, 0}, true},   // at x 10, on the boundary
        {false, 6, {1, 0, 0}, false},  // at x 11
        {false, 0, {0, 1, 0}, false},  // at y 5
        {true, 6, {1, 0, 0}, true},   {true, 500, {0, 1, 0}, true},
    };
    float y = 0;
    for (const Case& c : cases) {
        y += 100;
        const ObjectRef area =
            c.global ? templates.globalArea : boxArea(Vec3(0, y, 0), Vec3(20, 4, 4));
        NeironScript& n = learner(area, Vec3(c.x, y, 0), true);
        n.VectorTrend = c.trend;
        n.Plasticity = 0;
        n.PlasticityDinamic = false;
        const int before = lastIndex();
        const std::int32_t amount = area.get<AreaScript>()->amount;
        learnOnce(n);

        const ObjectRef grown = w.find("Neiron" + std::to_string(before + 1));
        EXPECT_EQ(bool(grown), c.grows) << "x " << c.x << " global " << c.global;
        EXPECT_EQ(lastIndex(), before + (c.grows ? 1 : 0));
        EXPECT_EQ(area.get<AreaScript>()->amount, amount + (c.grows ? 1 : 0));
        if (!c.grows) {
            EXPECT_TRUE(n.hitSinaps.empty());
            continue;
        }
        expectNear(grown.position(), Vec3(c.x, y, 0) + 6.0f * c.trend);
        // Linked in the same computation, from the grower's own position.
        ASSERT_EQ(n.hitSinaps.size(), 1u);
        const ObjectRef s = n.hitSinaps[0];
        EXPECT_EQ(s.parent(), n.gameObject());
        expectNear(s.position(), Vec3(c.x, y, 0));
        EXPECT_EQ(s.get<SinapsScript>()->NeironTarget(), grown);
        EXPECT_EQ(s.get<SinapsScript>()->TypeSinaps(), 0);
        EXPECT_FLOAT_EQ(s.get<SinapsScript>()->Force(), 0);
    }
}

TEST_F(Learning, AGrownNeuronStartsAssociativeAndEmptyWithTheTemplatesParameters) {
    // A template synapse child: the copy the clone gets must go, the template's must stay.
    ObjectRef templateSynapse = w.create("Sinaps", templates.neiron);
    templateSynapse.add<SinapsScript>();
    templates.neiron.get<NeironScript>()->hitSinaps.push_back(templateSynapse);

    AreaScript& area = *templates.globalArea.get<AreaScript>();
    NeironScript& n = learner(templates.globalArea, Vec3(1, 2, 3), true);
    n.VectorTrend = Vec3(0, 0, -1);
    n.BasicPlasticity = 0.3f;
    n.MaxFocus = 70;
    n.Plasticity = 0;
    n.PlasticityDinamic = false;
    learnOnce(n);

    const ObjectRef grown = w.find("Neiron42");
    ASSERT_TRUE(grown);
    EXPECT_EQ(lastIndex(), 42);
    EXPECT_EQ(area.amount, 1);
    const NeironScript& g = *grown.get<NeironScript>();
    EXPECT_EQ(g.IndexNeiron, 42);
    EXPECT_EQ(grown.tag().str(), "Neiron");
    EXPECT_EQ(g.TypeIndexNeiron(), 2);
    EXPECT_EQ(color(g), kCyan);
    EXPECT_EQ(g.Area, templates.globalArea);
    EXPECT_FLOAT_EQ(g.Plasticity, 0.3f);
    EXPECT_FLOAT_EQ(g.FocusNeiron, 70);
    EXPECT_EQ(g.VectorTrend, Vec3(0));
    EXPECT_EQ(g.noveltyVector, Vec3(0));
    EXPECT_FALSE(g.IgnoreInput());
    EXPECT_FALSE(g.ActionN());
    EXPECT_FLOAT_EQ(g.Adder(), 0);
    EXPECT_FLOAT_EQ(g.Charge(), 0);
    EXPECT_TRUE(g.hitSinaps.empty());
    std::uint32_t synapseChildren = 0;
    grown.forEachChild([&](ObjectRef c) { synapseChildren += c.get<SinapsScript>() != nullptr; });
    EXPECT_EQ(synapseChildren, 0u);
    EXPECT_TRUE(templateSynapse.alive());
    const LineRenderer& line = *grown.get<LineRenderer>();
    expectNear(line.points()[0], Vec3(1, 2, -3));
    expectNear(line.points()[1], Vec3(1, 2, -3));
    // Everything else comes from the template, not from the grower.
    EXPECT_FLOAT_EQ(g.MaxForceSinaps, 10);
    EXPECT_FLOAT_EQ(g.MaxFocus, 45);
    EXPECT_FLOAT_EQ(g.AnswerTime, 0.05f);

    // It is a receptive neuron of its own: fired, it takes a trend and grows on.
    grown.send(MessageId("ActiveNeiron"));
    EXPECT_TRUE(g.IgnoreInput());
    step(20);
    EXPECT_NEAR(glm::length(g.VectorTrend), 1, 1e-6f);
}

TEST_F(Learning, BlockedGrowthStillLinksEveryNeuronNotYetATarget) {
    AreaScript& area = *templates.globalArea.get<AreaScript>();
    NeironScript& n = learner(templates.globalArea, Vec3(0), true);
    n.VectorTrend = Vec3(1, 0, 0);  // growth point at (5, 0, 0)
    n.Plasticity = 0;
    n.PlasticityDinamic = false;

    const ObjectRef near = bystander(Vec3(6, 0, 0)).gameObject();
    const ObjectRef linked = bystander(Vec3(5, 2, 0)).gameObject();
    link(n, linked, 1, 0);
    const ObjectRef farther = bystander(Vec3(3, 0, 2.5f)).gameObject();
    // In the sphere but not a neuron: blocks growth, gets no synapse.
    ObjectRef rock = w.create("Rock");
    rock.setPosition(Vec3(4, -1, 0));
    rock.add<Collider>();
    // Outside the sphere of 3 units (its surface is 3.1 away).
    bystander(Vec3(5, 0, -3.6f));

    learnOnce(n);
    EXPECT_EQ(lastIndex(), 41);
    EXPECT_EQ(area.amount, 0);
    ASSERT_EQ(n.hitSinaps.size(), 3u);
    // In the order the query reports them: creation order.
    EXPECT_EQ(n.hitSinaps[1].get<SinapsScript>()->NeironTarget(), near);
    EXPECT_EQ(n.hitSinaps[2].get<SinapsScript>()->NeironTarget(), farther);

    // The next computation finds only targets.
    learnOnce(n);
    EXPECT_EQ(n.hitSinaps.size(), 3u);
}

TEST_F(Learning, TemporaryPlasticityHoldsForItsTimeAndAResetThresholdIsImmediate) {
    AreaScript& area = this->area();
    NeironScript& n = learner(area.gameObject(), Vec3(0));
    n.thresholdTop() = 4;
    n.thresholdAdapt = 1;
    n.Plasticity = 0.5f;
    const MessageId plasticSetTime("plasticSetTime");

    n.gameObject().send(plasticSetTime, Vec2(0, 2));
    EXPECT_FLOAT_EQ(n.thresholdTop(), 1);
    EXPECT_FLOAT_EQ(n.Plasticity, 0);
    EXPECT_TRUE(n.CorunPlasticRun);

    // Learning during the override is lost when it ends.
    learnOnce(n);
    EXPECT_FLOAT_EQ(n.Plasticity, 0.01f);

    // A second message while the override lasts only resets the threshold.
    n.thresholdTop() = 3;
    n.gameObject().send(plasticSetTime, Vec2(0.9f, 10));
    EXPECT_FLOAT_EQ(n.thresholdTop(), 1);
    EXPECT_FLOAT_EQ(n.Plasticity, 0.01f);

    while (w.time() < 1.95)
        step();
    EXPECT_TRUE(n.CorunPlasticRun);
    EXPECT_FLOAT_EQ(n.Plasticity, 0.01f);
    step(5);
    EXPECT_FALSE(n.CorunPlasticRun);
    EXPECT_FLOAT_EQ(n.Plasticity, 0.5f);

    // Other kinds take the plasticity but keep their threshold.
    NeironScript& module = neuron(1, area.gameObject());
    module.thresholdTop() = 4;
    module.gameObject().send(plasticSetTime, Vec2(0.25f, 1));
    EXPECT_FLOAT_EQ(module.thresholdTop(), 4);
    EXPECT_FLOAT_EQ(module.Plasticity, 0.25f);
}

TEST(PointFromSphere, IsTrueStrictlyOutsideTheRadius) {
    EXPECT_TRUE(NeironScript::PointFromSphere(Vec3(3, 4, 0), Vec3(0), 4.9f));
    EXPECT_FALSE(NeironScript::PointFromSphere(Vec3(3, 4, 0), Vec3(0), 5));
    EXPECT_FALSE(NeironScript::PointFromSphere(Vec3(1, 1, 1), Vec3(1, 1, 1), 0));
}

}  // namespace
}  // namespace nw::test
