// The editor's changes to the network: placing a neuron, linking two neurons with a synapse,
// opening the synapse window, deleting a neuron, and the area buttons of the parameter panel.

#include <optional>
#include <string>
#include <vector>

#include "editor/manager_area.hpp"
#include "neuron/area_script.hpp"
#include "neuron/manager_script.hpp"
#include "neuron/neiron_script.hpp"
#include "neuron/sinaps_script.hpp"
#include "platform/number_text.hpp"
#include "platform/physics_scene.hpp"
#include "platform/world.hpp"

namespace nw {

namespace {

// A neuron within this distance of the placement gizmo's centre blocks a new one there.
constexpr float kAddReach = 1;

// Keeps the area's neuron count in step with the assignment. An area reference without an
// AreaScript is still stored, but nothing is counted; DeleteNeiron takes the count back.
void addToArea(NeironScript& n, ObjectRef area) {
    n.Area = area;
    if (AreaScript* a = area.get<AreaScript>()) a->amount += 1;
}

// The first area of the area editor's list whose collider bounds contain the point (for a ball,
// the cube around it), or none.
ObjectRef firstAreaContaining(const ManagerArea* areas, Vec3 point) {
    // Callers treat an empty result as "use the global area", so a missing area editor ends up
    // there too.
    if (!areas) return {};
    PhysicsScene& physics = world().physics();
    // List order decides where areas overlap: the one created or loaded first wins.
    for (ObjectRef area : areas->hitArea) {
        if (!area) continue;
        // An area without collider bounds is passed over. For a ball of radius 2 at the origin,
        // the point (1.9, 1.9, 1.9) counts as inside, although it lies about 3.3 from the centre.
        const std::optional<Aabb> box = physics.bounds(area);
        if (box && box->contains(point)) return area;
    }
    return {};
}

}  // namespace

// Places the neuron without looking for free space; addNeironAtGizma makes that check before it
// calls this.
void ManagerScript::NewNeironVoid() {
    if (!templateNeiron || !GizmaNeiron) return;
    World& w = world();
    const ObjectRef neuron =
        w.clone(templateNeiron, GizmaNeiron.position(), templateNeiron.rotation());
    NeironScript* n = neuron.get<NeironScript>();
    if (!n) return;

    // The area is looked up from the clone's position, which is the gizmo's, so the neuron joins
    // the area it is placed in.
    ObjectRef area = firstAreaContaining(get<ManagerArea>(), neuron.position());
    if (!area) area = GlobalArea;
    addToArea(*n, area);

    n->TypeIndexNeiron(selNewGrid);
    // The counter holds the last index given out, so it is raised before use: from 7 the new
    // neuron gets index 8 and the name "Neiron8". DeleteNeiron does not lower it, so deleting a
    // neuron does not free its number.
    EndIndexNeiron += 1;
    n->IndexNeiron = EndIndexNeiron;
    neuron.setName("Neiron" + formatInt(EndIndexNeiron));
}

void ManagerScript::addNeironAtGizma() {
    if (!GizmaNeiron) return;
    static const Atom neironTag("Neiron");
    std::vector<ObjectRef> near;
    world().physics().overlapSphere(GizmaNeiron.position(), kAddReach, layers::kQueryMask, near);
    // The query may return other objects, such as areas, and these do not block the place. When a
    // neuron does, the mode stays on and the gizmo can be moved elsewhere.
    for (ObjectRef o : near)
        if (o.tag() == neironTag) return;
    NewNeironVoid();
    AddNeironBool = false;
    GizmaNeiron.setActive(false);
}

// Links the selected neuron to the target and keeps at most one synapse per ordered pair.
// SinapsEditFind and DeleteNeiron rely on this, since both stop at the first match. A link the
// other way round is separate, because it sits in the other neuron's list.
void ManagerScript::AddSinaps(ObjectRef target) {
    NeironScript* n = _Selektor.get<NeironScript>();
    if (!n || !templateSinaps) return;
    for (ObjectRef s : n->hitSinaps) {
        // For a pair that is already linked nothing is made and AddSinapsBool stays set, so
        // another target can be chosen.
        if (const SinapsScript* sinaps = s.get<SinapsScript>())
            if (sinaps->NeironTarget() == target) return;
    }
    const ObjectRef made =
        world().clone(templateSinaps, _Selektor.position(), gameObject().rotation());
    SinapsScript* sinaps = made.get<SinapsScript>();
    if (!sinaps) {
        // The clone is already in the world by now, so a copy that cannot act as a synapse has to
        // be removed again.
        world().destroy(made);
        return;
    }
    sinaps->NeironTarget(target);
    // A new link starts with no force, whatever the template carries.
    sinaps->Force(0);
    made.setParent(_Selektor);
    // The neuron's list is what the duplicate check, the synapse window and the deletion walk
    // search, so a synapse left out of it would not be found by them.
    n->hitSinaps.push_back(made);
    AddSinapsBool = false;
}

// Finds the selected neuron's synapse to the target and opens the window on it. If there is none,
// the window and the synapse being edited stay as they were.
void ManagerScript::SinapsEditFind(ObjectRef target) {
    const NeironScript* n = _Selektor.get<NeironScript>();
    if (!n) return;
    for (ObjectRef s : n->hitSinaps) {
        const SinapsScript* sinaps = s.get<SinapsScript>();
        if (!sinaps || sinaps->NeironTarget() != target) continue;
        SinapsEdit = s;
        // The text is filled from the current force before the window is shown, so it opens with
        // the value in use.
        StringWindows = formatFloat(sinaps->Force());
        WindowS = true;
        return;
    }
}

void ManagerScript::DeleteNeiron() {
    // A copy of the reference is needed, because the deselection below clears the selection while
    // the rest of the method still works on this neuron.
    const ObjectRef doomed = _Selektor;
    NeironScript* n = doomed.get<NeironScript>();
    if (!n) return;
    // Done while the neuron still exists, since its area is reached through its script.
    if (AreaScript* area = n->areaScript()) area->amount -= 1;
    // Deselecting gives the targets their "Neiron" tag back, so the walk below sees them all.
    Selektor(ObjectRef{});

    World& w = world();
    // Removes the synapses that lead to the doomed neuron, which sit in the lists of the neurons
    // they start from.
    w.forEachWithTag(Atom("Neiron"), [&](ObjectRef o) {
        NeironScript* other = o.get<NeironScript>();
        if (!other) return;
        std::vector<ObjectRef>& list = other->hitSinaps;
        for (auto it = list.begin(); it != list.end(); ++it) {
            const SinapsScript* s = it->get<SinapsScript>();
            if (!s || s->NeironTarget() != doomed) continue;
            // The reference is copied out first, because erasing invalidates the iterator.
            const ObjectRef sinaps = *it;
            list.erase(it);
            w.destroy(sinaps);
            // Leaving the loop here is required, since the iterator is no longer valid, and
            // enough, since AddSinaps allows one synapse per pair.
            break;
        }
    });
    // The neuron goes last, because the walk compares synapse targets with its reference.
    w.destroy(doomed);
}

// Assigns the selected neuron to the area it now lies in. With no areas listed nothing changes;
// with some listed but none around the neuron, it goes to the global area.
void ManagerScript::addIncludedArea() {
    NeironScript* n = _Selektor.get<NeironScript>();
    const ManagerArea* areas = get<ManagerArea>();
    if (!n || !areas || areas->hitArea.empty()) return;
    ObjectRef area = firstAreaContaining(areas, _Selektor.position());
    if (!area) area = GlobalArea;
    addToArea(*n, area);
}

// ---- parameter texts ------------------------------------------------------------------------

void ManagerScript::loadTexts(const NeironScript& n) {
    MaxAdderString = formatFloat(n.MaxAdder());
    DampferAdderString = formatFloat(n.DampferAdder());
    thresholdTopString = formatFloat(n.thresholdTop());
    AnswerTimeString = formatFloat(n.AnswerTime);
    TimeReposeString = formatFloat(n.TimeRepose);
    thresholdDownString = formatFloat(n.thresholdDown());
    timeIgnoreString = formatFloat(n.timeIgnore);
    DempferBonusThresholdString = formatFloat(n.DempferBonusThreshold());
    TimeEvaluationString = formatFloat(n.TimeEvaluation);
    LimitRecurrenceString = formatInt(n.LimitRecurrence);
    thresholdTopUpString = formatFloat(n.thresholdTopUp);
    AdaptationTimeString = formatFloat(n.AdaptationTime);
    thresholdAdaptString = formatFloat(n.thresholdAdapt);
    MaxForceSinapsString = formatFloat(n.MaxForceSinaps);
    TimeChargeString = formatFloat(n.TimeCharge);
    FocusNeironString = formatFloat(n.FocusNeiron);
    MaxFocusNeironString = formatFloat(n.MaxFocus);
    StepFocusString = formatFloat(n.StepFocus);
    PlasticityString = formatFloat(n.Plasticity);
    BasicPlasticityString = formatFloat(n.BasicPlasticity);
    StepPlasticityString = formatFloat(n.StepPlasticity);
    FocusDinamicSetting = n.FocusDinamic;
    PlasticityDinamicSetting = n.PlasticityDinamic;
    NewNeironDinamicSetting = n.NewNeironDinamic;
}

// Writes the panel's texts back to the selected neuron row by row, with no rollback. If the
// TimeRepose text does not parse, MaxAdder, DampferAdder, thresholdTop and AnswerTime already have
// their new values, while the later parameters and the three switches keep the old ones.
void ManagerScript::applyTexts() {
    NeironScript* n = _Selektor.get<NeironScript>();
    if (!n) return;
    // Rows in the order the panel lists them; a row that does not parse ends the walk there.
    struct FloatRow {
        // A pointer to member lets the table name a text without an object; it is read from this
        // component when the row is applied.
        const std::string ManagerScript::*text;
        NeironFloatField field;
    };
    // Stops at the first text that does not parse and reports it, so that the caller can leave the
    // whole method.
    const auto floats = [&](std::initializer_list<FloatRow> rows) {
        for (const FloatRow& r : rows)
            if (!parseFloat(this->*r.text, r.field(*n))) return false;
        return true;
    };
    if (!floats(
            {{&ManagerScript::MaxAdderString, &neironField<&NeironScript::MaxAdder>},
             {&ManagerScript::DampferAdderString, &neironField<&NeironScript::DampferAdder>},
             {&ManagerScript::thresholdTopString, &neironField<&NeironScript::thresholdTop>},
             {&ManagerScript::AnswerTimeString, &neironField<&NeironScript::AnswerTime>},
             {&ManagerScript::TimeReposeString, &neironField<&NeironScript::TimeRepose>},
             {&ManagerScript::thresholdDownString, &neironField<&NeironScript::thresholdDown>},
             {&ManagerScript::timeIgnoreString, &neironField<&NeironScript::timeIgnore>},
             {&ManagerScript::DempferBonusThresholdString,
              &neironField<&NeironScript::DempferBonusThreshold>},
             {&ManagerScript::TimeEvaluationString, &neironField<&NeironScript::TimeEvaluation>}}))
        return;
    // The one integer parameter needs its own parser, which is why the float rows are split in two
    // around it to keep the panel's order.
    if (!parseInt(LimitRecurrenceString, n->LimitRecurrence)) return;
    if (!floats(
            {{&ManagerScript::thresholdTopUpString, &neironField<&NeironScript::thresholdTopUp>},
             {&ManagerScript::AdaptationTimeString, &neironField<&NeironScript::AdaptationTime>},
             {&ManagerScript::thresholdAdaptString, &neironField<&NeironScript::thresholdAdapt>},
             {&ManagerScript::MaxForceSinapsString, &neironField<&NeironScript::MaxForceSinaps>},
             {&ManagerScript::TimeChargeString, &neironField<&NeironScript::TimeCharge>},
             {&ManagerScript::FocusNeironString, &neironField<&NeironScript::FocusNeiron>},
             {&ManagerScript::MaxFocusNeironString, &neironField<&NeironScript::MaxFocus>},
             {&ManagerScript::StepFocusString, &neironField<&NeironScript::StepFocus>},
             {&ManagerScript::PlasticityString, &neironField<&NeironScript::Plasticity>},
             {&ManagerScript::BasicPlasticityString, &neironField<&NeironScript::BasicPlasticity>},
             {&ManagerScript::StepPlasticityString, &neironField<&NeironScript::StepPlasticity>}}))
        return;
    // Reached when all 21 texts have parsed (9 floats, the integer and 11 floats), so one bad text
    // also holds back the switches.
    n->FocusDinamic = FocusDinamicSetting;
    n->PlasticityDinamic = PlasticityDinamicSetting;
    n->NewNeironDinamic = NewNeironDinamicSetting;
}

}  // namespace nw
