/*
 * Checks the object templates that createNeuronTemplates builds in the fixture's world, both by
 * reading them directly and through clones. The first test compares a cloned neuron's parameters
 * with the expected defaults; the second scales cloned areas and places neurons inside them to see
 * what tag lookups and physics queries report.
 */
#include "neuron/neuron_templates.hpp"
#include "neuron_fixture.hpp"
#include "platform/collider.hpp"
#include "platform/physics_scene.hpp"

namespace nw::test {
namespace {

using Templates = NeuronWorld;

TEST_F(Templates, NeuronTemplateCarriesTheDocumentDefaultsAndItsTemplates) {
    const NeuronTemplates t = createNeuronTemplates();
    // The clone's template fields must still name the original templates rather than the clone
    // itself, so later growth does not copy a neuron that has already changed.
    ObjectRef o = w.clone(t.neiron, Vec3(0), Quat(1, 0, 0, 0));
    const NeironScript& n = *o.get<NeironScript>();
    EXPECT_EQ(o.tag().str(), "Neiron");
    EXPECT_EQ(n.templateNeiron, t.neiron);
    EXPECT_EQ(n.templateSinaps, t.sinaps);
    EXPECT_FALSE(n.Area);
    EXPECT_EQ(n.TypeIndexNeiron(), 0);
    EXPECT_EQ(o.get<SpriteRenderer>()->color, kYellow);
    EXPECT_FALSE(o.get<LineRenderer>()->lineEnabled());
    const float floats[] = {
        n.MaxAdder(),     n.DampferAdder(),  n.thresholdTop(), n.AnswerTime,
        n.TimeRepose,     n.thresholdDown(), n.timeIgnore,     n.DempferBonusThreshold(),
        n.TimeEvaluation, n.thresholdTopUp,  n.AdaptationTime, n.thresholdAdapt,
        n.MaxForceSinaps, n.TimeCharge,      n.MaxFocus,       n.StepFocus,
        n.Plasticity,     n.BasicPlasticity};
    // Paired with the list above by position, so both must be edited together; a failure prints
    // the index. Index 7, for example, is DempferBonusThreshold, which the template sets to 0.005
    // where a bare record starts at 1.
    const float expected[] = {30, 1, 1, 0.05f, 0,     -5, 5, 0.005f, 2,
                              1,  2, 1, 10,    0.01f, 45, 1, 0.5f,   0.5f};
    for (std::size_t i = 0; i < std::size(floats); ++i)
        EXPECT_FLOAT_EQ(floats[i], expected[i]) << i;
    EXPECT_EQ(n.LimitRecurrence, 2);
    EXPECT_TRUE(n.FocusDinamic);
    EXPECT_FALSE(n.PlasticityDinamic);
    EXPECT_TRUE(n.NewNeironDinamic);
    // Run-time state keeps the record's initial values.
    EXPECT_FLOAT_EQ(n.FocusNeiron, 90);
    EXPECT_FLOAT_EQ(n.noveltyFactor, 0.1f);

    const SinapsScript& s = *t.sinaps.get<SinapsScript>();
    EXPECT_EQ(s.TypeSinaps(), 0);
    EXPECT_FLOAT_EQ(s.Force(), 0);
    EXPECT_TRUE(t.sinaps.get<LineRenderer>());
}

TEST_F(Templates, AreasAreTaggedAndTheirVolumesStayOutOfQueries) {
    const NeuronTemplates t = createNeuronTemplates();
    EXPECT_FALSE(t.boxArea.get<AreaScript>()->BallBool);
    EXPECT_TRUE(t.ballArea.get<AreaScript>()->BallBool);
    EXPECT_TRUE(t.globalArea.get<AreaScript>()->Global);
    EXPECT_TRUE(t.globalArea.tag().empty());
    EXPECT_FALSE(w.isTemplate(t.globalArea));

    ObjectRef box = w.clone(t.boxArea, Vec3(0), Quat(1, 0, 0, 0));
    box.setLocalScale(Vec3(20));
    ObjectRef ball = w.clone(t.ballArea, Vec3(0), Quat(1, 0, 0, 0));
    ball.setLocalScale(Vec3(20));
    ObjectRef inside = w.clone(t.neiron, Vec3(1, 0, 0), Quat(1, 0, 0, 0));
    ObjectRef far = w.clone(t.neiron, Vec3(5, 0, 0), Quat(1, 0, 0, 0));
    step();
    // The two are the box and ball clones: the global area has no tag, and the templates
    // themselves are not counted.
    EXPECT_EQ(w.findAllWithTag(Atom("Area")).size(), 2u);
    ASSERT_TRUE(w.physics().bounds(box));
    // A scale of 20 makes the box reach 10 units from its centre on each axis, so the point at 9
    // lies inside.
    EXPECT_TRUE(w.physics().bounds(box)->contains(Vec3(9, 9, 9)));

    std::vector<ObjectRef> hits;
    // The sphere lies within both area volumes, so an exact match on one neuron fails if either
    // volume is reported or if the neuron at x 5 is reached.
    w.physics().overlapSphere(Vec3(0), 3, layers::kQueryMask, hits);
    EXPECT_EQ(hits, std::vector<ObjectRef>{inside}) << "volumes are not reported";
    // A neuron 5 units from a growth point does not block growth there.
    EXPECT_FALSE(w.physics().checkSphere(Vec3(10, 0, 0), 3, layers::kQueryMask));
    (void)far;
}

}  // namespace
}  // namespace nw::test
