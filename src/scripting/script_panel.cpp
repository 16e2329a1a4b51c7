// The rule panel: a boxed, scrolled list of the rules with one condition box and one action box
// each, where kinds are chosen once from toolbars and the texts are read on "OK".

#include <string>

#include "editor/manager_area.hpp"
#include "neuron/area_script.hpp"
#include "platform/gui.hpp"
#include "platform/number_text.hpp"
#include "platform/world.hpp"
#include "scripting/manager_scripting.hpp"

namespace nw {
namespace {

using ScriptNet = ManagerScripting::ScriptNet;

std::string inParens(std::string_view head, const std::string& number) {
    std::string text(head);
    text += " (";
    text += number;
    text += ")";
    return text;
}

// The object named "Neiron" + index, or none. A name never interned names no object, and the
// empty atom must not be handed to find, where it would match unnamed objects.
ObjectRef findNeuron(const std::string& index) {
    const Atom name = Atom::lookup("Neiron" + index);
    if (name.empty()) return {};
    return world().find(name);
}

void neuronLine(ObjectRef neuron) {
    if (neuron) {
        gui::layoutLabel(neuron.name().str());
    } else {
        gui::layoutLabel("neuron null");
    }
}

void neuronPicker(ObjectRef& neuron, std::string& index) {
    neuronLine(neuron);
    gui::layoutLabel("index neuron:");
    gui::layoutTextFieldEdit(index);
    if (gui::layoutButton("Find")) neuron = findNeuron(index);
}

// The area's label and the button that takes the area chosen in the area editor.
void areaLine(ObjectRef& area, const ManagerArea* areaEditor) {
    const AreaScript* a = area.get<AreaScript>();
    if (a == nullptr) {
        gui::layoutLabel("Area null");
    } else if (a->Global) {
        gui::layoutLabel("Global Area");
    } else {
        gui::layoutLabel(a->Name);
    }
    if (gui::layoutButton("selected Area")) {
        area = areaEditor != nullptr ? areaEditor->SelectArea : ObjectRef{};
    }
}

void conditionBox(ScriptNet& rule, const std::array<std::string, 4>& kinds,
                  const ManagerArea* areaEditor) {
    gui::beginVertical(gui::Style::Box);
    // The kind is fixed by the first choice; its controls appear in the same pass.
    if (rule.TypeActivator == 0) rule.TypeActivator = gui::layoutToolbar(0, kinds);
    switch (rule.TypeActivator) {
        case 1:
            gui::layoutLabel("Activate Neuron");
            neuronPicker(rule.ANeiron, rule.IndexANeiron);
            break;
        case 2:
            gui::layoutLabel("Activity Level");
            areaLine(rule.AArea, areaEditor);
            gui::layoutLabel(inParens("Total", formatFloat(rule.threshold)));
            if (gui::layoutButton(rule.controller ? ">" : "<")) rule.controller = !rule.controller;
            gui::layoutTextFieldEdit(rule.thresholdString);
            if (gui::layoutButton("OK")) parseFloat(rule.thresholdString, rule.threshold);
            break;
        case 3:
            gui::layoutLabel("Originality");
            areaLine(rule.AArea, areaEditor);
            if (rule.hunger) {
                if (gui::layoutButton(inParens("Hunger", formatFloat(rule.threshold)))) {
                    rule.hunger = false;
                }
                gui::layoutTextFieldEdit(rule.thresholdString);
                gui::layoutLabel(inParens("Time", formatFloat(rule.delay)));
                gui::layoutTextFieldEdit(rule.IndexANeiron);
            } else {
                if (gui::layoutButton(inParens("New", formatFloat(rule.threshold)))) {
                    rule.hunger = true;
                }
                gui::layoutTextFieldEdit(rule.thresholdString);
            }
            // The time is read first, in both modes; a time that does not read stops there and
            // leaves the threshold as it was too.
            if (gui::layoutButton("OK")) {
                float time = 0;
                if (parseFloat(rule.IndexANeiron, time)) {
                    rule.delay = time;
                    rule.delayStep = time;
                    parseFloat(rule.thresholdString, rule.threshold);
                }
            }
            break;
        default:
            break;
    }
    gui::endVertical();
}

void actionBox(ScriptNet& rule, const std::array<std::string, 4>& kinds,
               const ManagerArea* areaEditor) {
    gui::beginVertical(gui::Style::Box);
    if (rule.TypeAct == 0) rule.TypeAct = gui::layoutToolbar(0, kinds);
    switch (rule.TypeAct) {
        case 1:
            gui::layoutLabel("Activated Neuron");
            neuronPicker(rule.ActNeiron, rule.IndexActNeiron);
            break;
        case 2:
            gui::layoutLabel("Modulation");
            areaLine(rule.ActArea, areaEditor);
            gui::layoutLabel(inParens("Module", formatFloat(rule.ActMod)));
            gui::layoutTextFieldEdit(rule.ActModString);
            if (gui::layoutButton("OK")) parseFloat(rule.ActModString, rule.ActMod);
            break;
        case 3:
            gui::layoutLabel("Plasticity");
            areaLine(rule.ActArea, areaEditor);
            gui::layoutLabel(inParens("Plastic", formatFixed2(rule.ActMod)));
            rule.ActMod = gui::layoutHorizontalScrollbar(rule.ActMod, 0, 0, 1);
            gui::layoutLabel(inParens("Time", formatFloat(rule.TimeMod)));
            gui::layoutTextFieldEdit(rule.ActModString);
            if (gui::layoutButton("OK")) parseFloat(rule.ActModString, rule.TimeMod);
            break;
        default:
            break;
    }
    gui::endVertical();
}

}  // namespace

void ManagerScripting::onGui() {
    if (gui::button({500, 10, 80, 20}, "Edit Script")) VisibleEdit = !VisibleEdit;
    if (gui::button({581, 10, 80, 20}, ScriptOnOff ? "Script: on" : "Script: off")) {
        ScriptOnOff = !ScriptOnOff;
    }
    if (!VisibleEdit) return;

    const ManagerArea* areaEditor = get<ManagerArea>();
    gui::beginArea({500, 35, 200, gui::screenHeight() - 240}, gui::Style::Box);
    gui::beginScrollView(_ScrollBlok);
    for (ScriptNet& rule : ListScript) {
        gui::beginHorizontal();
        gui::beginVertical(gui::Style::Box);
        conditionBox(rule, AToolBarString, areaEditor);
        actionBox(rule, ActToolBarString, areaEditor);
        gui::endVertical();
        if (gui::layoutButton("X", gui::maxWidth(25) | gui::maxHeight(25))) DeleteList = &rule;
        gui::endHorizontal();
    }
    if (gui::layoutButton("Add Script")) ListScript.emplace_back();
    gui::endScrollView();
    gui::endArea();

    // Removed only now, so the rows of this pass were drawn from an unchanged list.
    if (DeleteList != nullptr) {
        const ScriptNet* marked = DeleteList;
        ListScript.remove_if([marked](const ScriptNet& rule) { return &rule == marked; });
        DeleteList = nullptr;
    }
}

}  // namespace nw
