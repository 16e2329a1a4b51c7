#include "scripting/manager_scripting.hpp"

#include "neuron/area_script.hpp"
#include "neuron/neiron_script.hpp"
#include "platform/atom.hpp"
#include "platform/message.hpp"
#include "platform/world.hpp"

namespace nw {
namespace {

// Interned once: the runner works in every physics step and must not compare strings there.
const MessageId kActiveNeiron("ActiveNeiron");
const MessageId kAddTActual("AddTActual");
const MessageId kPlasticSetTime("plasticSetTime");
const Atom kNeironTag("Neiron");

// The countdown step of hunger mode, in single precision on purpose: a waiting time of 1 then
// runs out in the 101st low step, since a hundred subtractions leave a small positive rest.
constexpr float kDelayStep = 0.01f;

bool neuronActive(ObjectRef neuron) {
    const NeironScript* n = neuron.get<NeironScript>();
    return n != nullptr && n->ActionN();
}

bool activityLevelHolds(const ManagerScripting::ScriptNet& rule, const AreaScript& area) {
    const float active = static_cast<float>(area.NeironActionList.size());
    return rule.controller ? active > rule.threshold : active < rule.threshold;
}

// Novelty mode fires while the level is above the threshold; hunger mode counts down while the
// level stays below it and fires once the countdown has run out, until the level recovers.
bool originalityHolds(ManagerScripting::ScriptNet& rule, const AreaScript& area) {
    const float level = area.LevelOriginality;
    if (!rule.hunger) return rule.threshold < level;
    if (rule.threshold > level) {
        if (rule.delayStep > 0) rule.delayStep -= kDelayStep;
        return rule.delayStep <= 0;
    }
    rule.delayStep = rule.delay;
    return false;
}

bool fires(ManagerScripting::ScriptNet& rule) {
    switch (rule.TypeActivator) {
        case 1:
            return neuronActive(rule.ANeiron);
        case 2:
            if (const AreaScript* area = rule.AArea.get<AreaScript>()) {
                return activityLevelHolds(rule, *area);
            }
            return false;
        case 3:
            if (const AreaScript* area = rule.AArea.get<AreaScript>()) {
                return originalityHolds(rule, *area);
            }
            return false;
        default:
            return false;
    }
}

// Sends one message to every neuron of `area` that carries the neuron tag right now; neurons
// retagged by the editor (synapse targets of the selected neuron) are passed over.
void sendToAreaNeurons(World& w, ObjectRef area, const MessageId& message, const MessageArg& arg) {
    w.forEachWithTag(kNeironTag, [&](ObjectRef object) {
        const NeironScript* n = object.get<NeironScript>();
        if (n != nullptr && n->Area == area) w.send(object, message, arg);
    });
}

void act(World& w, const ManagerScripting::ScriptNet& rule) {
    switch (rule.TypeAct) {
        case 1:
            if (rule.ActNeiron) w.send(rule.ActNeiron, kActiveNeiron, MessageArg::none());
            break;
        case 2:
            if (rule.ActArea) {
                sendToAreaNeurons(w, rule.ActArea, kAddTActual, MessageArg::of(rule.ActMod));
            }
            break;
        case 3:
            if (rule.ActArea) {
                sendToAreaNeurons(w, rule.ActArea, kPlasticSetTime,
                                  MessageArg::of(Vec2{rule.ActMod, rule.TimeMod}));
            }
            break;
        default:
            break;
    }
}

}  // namespace

void ManagerScripting::physicsStep() {
    if (!ScriptOnOff) return;
    World& w = world();
    // Messages are handled at once, so a later rule already sees what an earlier one changed.
    for (ScriptNet& rule : ListScript) {
        if (fires(rule)) act(w, rule);
    }
}

}  // namespace nw
