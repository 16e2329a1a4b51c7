/*
 * Builds the templates from which neurons, synapses and areas are made, plus one live global area,
 * and returns handles to them. The synapse template comes first because the neuron template stores
 * a reference to it. Growth in NeironScript later clones both through those stored references, so
 * the values set here are where grown neurons and their links start.
 */
#include "neuron/neuron_templates.hpp"

#include "neuron/area_script.hpp"
#include "neuron/neiron_script.hpp"
#include "neuron/sinaps_script.hpp"
#include "platform/collider.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace nw {

namespace {

// The values a network document omits; every loaded neuron starts from them.
void setDocumentDefaults(NeironScript& n) {
    n.MaxAdder() = 30;
    n.DampferAdder() = 1;
    n.thresholdTop() = 1;
    n.AnswerTime = 0.05f;
    n.TimeRepose = 0;
    n.thresholdDown() = -5;
    n.timeIgnore = 5;
    n.DempferBonusThreshold() = 0.005f;
    n.TimeEvaluation = 2;
    n.LimitRecurrence = 2;
    n.thresholdTopUp = 1;
    n.AdaptationTime = 2;
    n.thresholdAdapt = 1;
    // With Plasticity at 0.5, each Compass run moves a kind A synapse's force by 0.5 * 10 = 5, so
    // two runs in focus take it from 0 to this ceiling.
    n.MaxForceSinaps = 10;
    n.TimeCharge = 0.01f;
    n.FocusDinamic = true;
    n.MaxFocus = 45;
    n.StepFocus = 1;
    n.PlasticityDinamic = false;
    n.Plasticity = 0.5f;
    n.BasicPlasticity = 0.5f;
    n.NewNeironDinamic = true;
}

ObjectRef makeAreaTemplate(World& w, const char* name, bool ball) {
    ObjectRef area = w.createTemplate(name);
    area.setTag("Area");
    area.setLayer(layers::kVolumes);
    area.add<AreaScript>().BallBool = ball;
    MeshRenderer& mesh = area.add<MeshRenderer>();
    mesh.shape = ball ? MeshRenderer::Shape::Ball : MeshRenderer::Shape::Box;
    mesh.color = RgbaF{1, 1, 1, 0.25f};
    // Compass tests growth points against this collider's bounds, an axis-aligned box even for a
    // ball; without bounds, a non-global area grows nothing.
    Collider& collider = area.add<Collider>();
    collider.shape = ball ? Collider::Shape::Sphere : Collider::Shape::Box;
    collider.radius = 0.5f;
    collider.size = Vec3(1);
    return area;
}

}  // namespace

NeuronTemplates createNeuronTemplates() {
    World& w = world();
    NeuronTemplates t;

    t.sinaps = w.createTemplate("Sinaps");
    SinapsScript& sinaps = t.sinaps.add<SinapsScript>();
    sinaps.TypeSinaps(0);
    sinaps.Force(0);
    LineRenderer& sinapsLine = t.sinaps.add<LineRenderer>();
    sinapsLine.setWidths(sinaps.BH(), sinaps.BH());

    t.neiron = w.createTemplate("Neiron");
    // Compass links only to overlapped objects carrying this tag.
    t.neiron.setTag("Neiron");
    t.neiron.setLayer(layers::kDefault);
    SpriteRenderer& sprite = t.neiron.add<SpriteRenderer>();
    // Layered areas place neurons 2 units apart: a disc of 1.8 keeps them apart when the camera
    // is close; from afar the renderer keeps every disc a few pixels wide.
    sprite.size = 1.8f;
    LineRenderer& trend = t.neiron.add<LineRenderer>();
    trend.setLineEnabled(false);
    trend.setColors(Rgba8{255, 0, 0, 255}, Rgba8{255, 0, 0, 0});
    trend.setWidths(0.6f, 0.1f);
    Collider& collider = t.neiron.add<Collider>();
    collider.shape = Collider::Shape::Sphere;
    collider.radius = 0.5f;
    NeironScript& neiron = t.neiron.add<NeironScript>();
    // Clones keep this reference, so a grown neuron also grows from the template, not from itself.
    neiron.templateNeiron = t.neiron;
    neiron.templateSinaps = t.sinaps;
    setDocumentDefaults(neiron);
    // Needs the sprite added above, since setting the kind also paints it.
    neiron.TypeIndexNeiron(0);

    t.boxArea = makeAreaTemplate(w, "AreaBox", false);
    t.ballArea = makeAreaTemplate(w, "AreaBall", true);

    t.globalArea = w.create("GlobalArea");
    // Global skips the bounds test, so no collider is needed.
    t.globalArea.add<AreaScript>().Global = true;
    return t;
}

}  // namespace nw
