#include "app/demo_network.hpp"

#include <array>
#include <vector>

#include "io/line_num_eye.hpp"
#include "neuron/area_script.hpp"
#include "neuron/manager_script.hpp"
#include "neuron/neiron_script.hpp"
#include "neuron/sinaps_script.hpp"
#include "platform/message.hpp"
#include "scripting/manager_scripting.hpp"

namespace nw {

namespace {

const MessageId kApplyTarget("ApplyTarget");

struct DemoBuilder {
    World& world;
    const NetTemplates& templates;
    ManagerScript* manager = nullptr;

    ObjectRef neuron(int kind, Vec3 position, ObjectRef area) {
        ObjectRef o = world.clone(templates.neiron, position, Quat(1, 0, 0, 0));
        NeironScript* n = o.get<NeironScript>();
        n->TypeIndexNeiron(kind);
        n->Area = area;
        if (AreaScript* a = area.get<AreaScript>()) ++a->amount;
        const int index = manager ? ++manager->EndIndexNeiron : 0;
        n->IndexNeiron = index;
        o.setName("Neiron" + std::to_string(index));
        return o;
    }

    void synapse(ObjectRef from, ObjectRef to, int kind, float force) {
        NeironScript* src = from.get<NeironScript>();
        ObjectRef s = world.clone(templates.sinaps, from.position(), from.rotation(), from);
        SinapsScript* sin = s.get<SinapsScript>();
        sin->NeironTarget(to);
        sin->Force(force);
        sin->TypeSinaps(kind);
        src->hitSinaps.push_back(s);
    }

    ObjectRef boxArea(const char* name, Vec3 center, Vec3 size, RgbaF color) {
        ObjectRef o = world.clone(templates.boxArea, center, Quat(1, 0, 0, 0));
        o.setLocalScale(size);
        o.setName(std::string("Area(") + name + ")");
        AreaScript* a = o.get<AreaScript>();
        a->Name = name;
        a->S = size.x;
        a->H = size.y;
        a->L = size.z;
        a->ColorR = color.r;
        a->ColorG = color.g;
        a->ColorB = color.b;
        // A charge that rises and falls over the sixteen samples: the neurons pull their
        // neighbours' trends toward them while they respond.
        a->Spike1 = {1, 2, 4, 6, 8, 9, 10, 10, 9, 8, 6, 4, 3, 2, 1, 0.5f};
        a->Spike2 = {-1, -2, -4, -6, -8, -9, -10, -10, -9, -8, -6, -4, -3, -2, -1, -0.5f};
        return o;
    }

    void link(ObjectRef element, ObjectRef neuronObject) {
        if (element) element.send(kApplyTarget, neuronObject);
    }
};

}  // namespace

int buildDemoNetwork(World& world, const NetTemplates& templates) {
    DemoBuilder b{world, templates};
    const ObjectRef managerObject = world.find("Manager");
    if (managerObject) b.manager = managerObject.get<ManagerScript>();
    const ObjectRef global = findGlobalArea(world, managerObject);

    // Three summators fed by the entry letters 1..3 and by the receptors.
    std::array<ObjectRef, 3> summators;
    for (int i = 0; i < 3; ++i)
        summators[i] = b.neuron(0, {-150, 100 - 100.0f * i, 0}, global);

    // A module that any summator fires.
    ObjectRef module = b.neuron(1, {-60, 0, 0}, global);
    for (ObjectRef s : summators)
        b.synapse(s, module, 0, 1.2f);

    // An area of associative neurons: the module wakes them, they learn and grow inside it.
    ObjectRef cortex = b.boxArea("Cortex", {90, 0, 0}, {150, 220, 60}, {0.3f, 0.8f, 1.0f, 1});
    std::vector<ObjectRef> assoc;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            assoc.push_back(b.neuron(2, {50 + 40.0f * col, 60 - 60.0f * row, 0}, cortex));
    for (std::size_t i = 0; i < assoc.size(); ++i) {
        b.synapse(module, assoc[i], 2, 1);  // kind C: respond at once
        b.synapse(assoc[i], assoc[(i + 1) % assoc.size()], 0, 0);
        b.synapse(assoc[i], assoc[(i + 4) % assoc.size()], 0, 0);
    }

    // A white neuron collecting the area's output.
    ObjectRef white = b.neuron(3, {230, 0, 0}, global);
    for (ObjectRef a : assoc)
        b.synapse(a, white, 3, 0.4f);

    // Entry letters 1..3 and the first receptors stimulate the summators; output elements show
    // what lights up.
    if (ObjectRef enter = world.find("BlokEnter"))
        for (std::uint32_t i = 0; i < 3; ++i)
            b.link(enter.child(i), summators[i]);
    if (ObjectRef eye = world.find("Eye")) {
        std::uint32_t n = 0;
        eye.forEachChild([&](ObjectRef e) {
            if (n >= 3 || e.tag() != Atom("Eye")) return;
            b.link(e, summators[n]);
            // The first receptor fires at once, the next ones after a delay.
            if (LineNumEye* r = e.get<LineNumEye>()) r->Force(1.0f - 0.25f * static_cast<float>(n));
            ++n;
        });
    }
    if (ObjectRef exit = world.find("BlokExit")) {
        const std::array<ObjectRef, 6> shown = {summators[0], summators[1], summators[2],
                                                module,       assoc[4],     white};
        for (std::uint32_t i = 0; i < shown.size(); ++i)
            b.link(exit.child(i), shown[i]);
    }
    // A script rule closes the loop: whenever the white neuron is active, the first summator is
    // stimulated again, so one key press sets the network pulsing until the module tires.
    if (ManagerScripting* rules = managerObject ? managerObject.get<ManagerScripting>() : nullptr) {
        ManagerScripting::ScriptNet rule;
        rule.TypeActivator = 1;
        rule.ANeiron = white;
        rule.IndexANeiron = std::to_string(white.get<NeironScript>()->IndexNeiron);
        rule.TypeAct = 1;
        rule.ActNeiron = summators[0];
        rule.IndexActNeiron = std::to_string(summators[0].get<NeironScript>()->IndexNeiron);
        rules->ListScript.push_back(rule);
    }
    return b.manager ? b.manager->EndIndexNeiron : 0;
}

}  // namespace nw
