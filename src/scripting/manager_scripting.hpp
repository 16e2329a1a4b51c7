#pragma once
// Script rules: simple reflexes wired into a network without synapses. Each rule watches one
// condition (a neuron's activity, an area's activity level or its originality) and, in every
// physics step in which the condition holds, performs one action on a neuron or on every neuron
// of an area. The component lives on the object "Manager"; it runs the rules in every physics
// step and draws the rule panel in every GUI pass.

#include <array>
#include <cstdint>
#include <list>
#include <string>

#include "platform/component.hpp"
#include "platform/math_types.hpp"
#include "platform/object_ref.hpp"

namespace nw {

struct ManagerScripting : Component {
    // One rule. The four text fields only feed the panel; the network document ignores them.
    struct ScriptNet {
        // 0 not chosen yet, 1 neuron activity, 2 activity level of an area, 3 originality.
        std::int32_t TypeActivator = 0;
        // 0 not chosen yet, 1 activate a neuron, 2 modulation, 3 plasticity.
        std::int32_t TypeAct = 0;
        ObjectRef ANeiron;
        ObjectRef AArea;
        float threshold = 0;
        // Activity level: true fires above the threshold, false below it.
        bool controller = true;
        // Hunger mode: the waiting time and its running countdown (0.01 per physics step).
        float delay = 0;
        float delayStep = 0;
        std::string IndexANeiron = "1";
        std::string thresholdString;
        // Originality: true fires once it has stayed low (hunger), false while it is high.
        bool hunger = true;
        ObjectRef ActNeiron;
        ObjectRef ActArea;
        float ActMod = 0;
        float TimeMod = 0;
        std::string IndexActNeiron;
        std::string ActModString;
    };

    bool VisibleEdit = false;
    // The rules in evaluation and display order. A list keeps every rule at its address, so the
    // rule marked for deletion stays valid while the panel appends another in the same pass.
    std::list<ScriptNet> ListScript;
    // The rule whose "X" was pressed; removed at the end of that GUI pass.
    ScriptNet* DeleteList = nullptr;
    Vec2 _ScrollBlok{0, 0};
    std::array<std::string, 4> AToolBarString{"0", "N", "%", "!"};
    std::array<std::string, 4> ActToolBarString{"0", "N", "M", "P"};
    bool ScriptOnOff = true;

    void physicsStep();
    void onGui();
};

}  // namespace nw
