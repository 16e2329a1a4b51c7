#pragma once
// A network scene cut down to what the script rules touch: the object "Manager" with the rule
// manager and the area editor, areas whose levels the tests set by hand, and neurons that record
// the messages the rules send them. Every frame runs inside a headless GUI pass, as the program
// loop does, with one physics step per frame.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/manager_area.hpp"
#include "neuron/area_script.hpp"
#include "neuron/neiron_script.hpp"
#include "platform/component.hpp"
#include "platform/message.hpp"
#include "platform/world.hpp"
#include "scripting/manager_scripting.hpp"
#include "support/gui_test_driver.hpp"

namespace nw::test {

// Sits beside a neuron record (or alone, for a bare message target) and records the rules'
// messages in the order they arrive.
struct RuleProbe : Component {
    int activations = 0;
    std::vector<float> thresholdShifts;
    std::vector<Vec2> plasticities;

    void ActiveNeiron() { ++activations; }
    void AddTActual(float v) { thresholdShifts.push_back(v); }
    void plasticSetTime(Vec2 v) { plasticities.push_back(v); }
    static void registerMessages(MessageTable<RuleProbe>& t) {
        t.on<&RuleProbe::ActiveNeiron>("ActiveNeiron");
        t.on<&RuleProbe::AddTActual>("AddTActual");
        t.on<&RuleProbe::plasticSetTime>("plasticSetTime");
    }
};

class ScriptingWorld : public ::testing::Test {
  protected:
    using Rule = ManagerScripting::ScriptNet;
    static constexpr double kStep = 0.02;

    ScriptingWorld() {
        w.makeCurrent();
        w.timing().fixedDeltaTime = kStep;
        manager = w.create("Manager");
        scripting = &manager.add<ManagerScripting>();
        areaEditor = &manager.add<ManagerArea>();
    }

    // An area whose own step is switched off, so the activity list and the originality level
    // stay as a test sets them.
    AreaScript& area(const std::string& name = "A") {
        ObjectRef o = w.create("Area(" + name + ")");
        o.setTag("Area");
        AreaScript& a = o.add<AreaScript>();
        a.Name = name;
        a.setEnabled(false);
        return a;
    }

    // A neuron object named "Neiron<index>" with its record in `area` and a probe. Its record
    // takes no physics steps, so only the rules decide what it receives.
    RuleProbe& neuron(int index, ObjectRef inArea = {}) {
        ObjectRef o = w.create("Neiron" + std::to_string(index));
        o.setTag("Neiron");
        NeironScript& n = o.add<NeironScript>();
        n.IndexNeiron = index;
        n.Area = inArea;
        n.NewNeironDinamic = false;
        n.setEnabled(false);
        return o.add<RuleProbe>();
    }

    // A message target with nothing but a probe.
    RuleProbe& target(const char* name = "Target") { return w.create(name).add<RuleProbe>(); }

    Rule& addRule() { return scripting->ListScript.emplace_back(); }

    // A rule whose condition holds in every step: fewer than 1 of no active neurons is false,
    // more than -1 is true.
    Rule& alwaysRule(AreaScript& watched) {
        Rule& r = addRule();
        r.TypeActivator = 2;
        r.AArea = watched.gameObject();
        r.threshold = -1;
        r.controller = true;
        return r;
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            gui.frame([this] { w.frame(kStep); });
    }

    World w;
    GuiTestDriver gui;
    ObjectRef manager;
    ManagerScripting* scripting = nullptr;
    ManagerArea* areaEditor = nullptr;
};

}  // namespace nw::test
