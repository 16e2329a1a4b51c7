// The editor's GUI pass: the add-neuron controls at the top, the parameter panel of the selected
// neuron on the left edge with the force of each synapse beside its target, and the synapse
// window while it is open. Parameters are edited as text and reach the neuron only on "OK"; the
// kind, the area and the synapse kind take effect through their own buttons.

#include <optional>
#include <string>

#include "neuron/area_script.hpp"
#include "neuron/manager_script.hpp"
#include "neuron/neiron_script.hpp"
#include "neuron/sinaps_script.hpp"
#include "platform/gui.hpp"
#include "platform/number_text.hpp"
#include "platform/scene_view.hpp"
#include "platform/world.hpp"

namespace nw {

namespace {

constexpr std::string_view kRule = "____________________";

// The field edits the caller's string in place, so the typed text stays in the ManagerScript
// member between passes. Nothing is parsed here; the neuron keeps its old value until applyTexts()
// runs.
void textRow(std::string_view label, std::string& text) {
    gui::layoutLabel(label);
    gui::layoutTextFieldEdit(text);
}

}  // namespace

// The selection is looked up again on every pass, so the panel goes away as soon as _Selektor is
// empty or holds an object without a NeironScript. The window comes last and is tied to WindowS
// alone, which pickHandling() also checks to ignore presses while the window is open.
void ManagerScript::onGui() {
    drawAddNeironControls();
    if (NeironScript* n = _Selektor.get<NeironScript>()) drawParameterPanel(*n);
    if (WindowS) {
        // The returned rectangle is stored and passed in again on the next pass, so the window
        // keeps its place between passes.
        WindowsRect = gui::window(
            0, WindowsRect, [this](int id) { DoMyWindow(id); }, "");
    }
}

// AddNeironBool switches between two sets of controls that share the same corner: "Edit" occupies
// the rectangle that "Add neuron" takes once the mode is on. A press on "Edit" only sets the flag,
// so the other controls appear on the next pass.
void ManagerScript::drawAddNeironControls() {
    if (AddNeironBool) {
        if (gui::button({210, 10, 80, 20}, "Add neuron")) addNeironAtGizma();
        if (gui::button({291, 10, 50, 20}, "END")) {
            AddNeironBool = false;
            if (GizmaNeiron) GizmaNeiron.setActive(false);
        }
        // selNewGrid is separate from selGridInt, which follows the selected neuron, although both
        // grids show selStrings.
        selNewGrid = gui::selectionGrid({210, 31, 130, 20}, selNewGrid, selStrings, 4);
    } else if (gui::button({210, 10, 80, 20}, "Edit")) {
        AddNeironBool = true;
        if (GizmaNeiron) {
            // The marker is moved to the camera's target before it is activated, so it does not
            // show up where it was last left. Without a target it keeps its old position.
            if (CamTarget) GizmaNeiron.setPosition(CamTarget.position());
            GizmaNeiron.setActive(true);
        }
    }
}

// Everything drawn here stays within the left 200 pixels that pickHandling() ignores while a
// neuron is selected, except the charge and the force labels. A press on a panel button therefore
// does not also pick or deselect in the 3D view.
void ManagerScript::drawParameterPanel(NeironScript& n) {
    const float screenH = gui::screenHeight();
    gui::label({200, 130, 200, 20}, "Charge: " + formatFloat(n.Charge()));

    // The force of each synapse beside its target, for the targets in front of the camera.
    if (const std::optional<CameraView> view =
            mainCameraView(world(), gui::screenWidth(), screenH)) {
        for (ObjectRef s : n.hitSinaps) {
            const SinapsScript* sinaps = s.get<SinapsScript>();
            if (!sinaps || !sinaps->NeironTarget()) continue;
            const Vec3 target = sinaps->NeironTarget().position();
            // A point behind the camera would still project to some screen position, so its label
            // would appear over an unrelated spot.
            if (cameraDepth(*view, target) <= 0) continue;
            const Vec3 sp = worldToScreenPoint(*view, target);
            // Screen y counts up from the bottom and GUI y down from the top, hence the
            // subtraction. With a height of 600 and a target at (300, 400), the label starts at
            // (310, 177), which is 23 pixels above the target's GUI y of 200.
            gui::label({sp.x + 10, screenH - sp.y - 23, 100, 20}, formatFixed1(sinaps->Force()));
        }
    }

    gui::label({5, 5, 180, 20}, "Index neuron: " + formatInt(n.IndexNeiron));
    selGridInt = gui::selectionGrid({5, 30, 180, 20}, selGridInt, selStrings, 4);
    // SelektNeironOn() loads selGridInt from the neuron, so the two differ only after a click and
    // the setter is not called on every pass. drawParameterList() reads the kind afterwards and
    // shows the matching rows in the same pass.
    if (selGridInt != n.TypeIndexNeiron()) n.TypeIndexNeiron(selGridInt);

    if (AddSinapsBool) {
        gui::label({5, 55, 250, 20}, "Select neuron on target synapse..");
    } else if (gui::button({5, 55, 180, 20}, "Add synapse")) {
        // While this is set, pickHandling() passes a press on another neuron to AddSinaps()
        // instead of selecting it. SelektNeironOff() clears it.
        AddSinapsBool = true;
    }

    if (AreaScript* area = n.Area.get<AreaScript>()) {
        if (!area->Global) gui::label({5, 105, 180, 20}, area->Name);
        if (gui::button({5, 80, 180, 20}, area->Global ? "Clear Global Area" : "Clear Area")) {
            // amount goes down here and up when the global area is assigned below, so both must
            // change together with n.Area.
            area->amount -= 1;
            n.Area = ObjectRef{};
        }
    } else {
        if (gui::button({5, 80, 180, 20}, "Add Global Area")) {
            n.Area = GlobalArea;
            if (AreaScript* global = GlobalArea.get<AreaScript>()) global->amount += 1;
        }
        if (gui::button({5, 105, 180, 20}, "Add Included Area")) addIncludedArea();
    }

    drawParameterList(n);

    if (gui::button({150, screenH - 25, 30, 20}, "OK")) applyTexts();
    // Kept as the last step, because nothing after it in this method or in onGui() uses n.
    if (gui::button({5, screenH - 25, 100, 20}, "Delete neuron")) DeleteNeiron();
}

void ManagerScript::drawParameterList(NeironScript& n) {
    // The height leaves room for the bottom buttons: at a screen height of 600 the box runs from
    // 130 to 570, and the buttons start at 575.
    gui::beginArea({5, 130, 180, gui::screenHeight() - 160}, gui::Style::Box);
    gui::beginScrollView(_inventoryScroll, gui::expandWidth(true) | gui::expandHeight(true));

    gui::layoutLabel("Adder:  " + formatFloat(n.Adder()));
    textRow("Max adder: ", MaxAdderString);
    textRow("Damper: ", DampferAdderString);
    textRow("Upper threshold:", thresholdTopString);
    textRow("Response time: ", AnswerTimeString);
    textRow("Time relax: ", TimeReposeString);

    const int kind = n.TypeIndexNeiron();
    // Kind 0 shows only the rows above. Kinds from 1 up add the threshold rows, and kind 2 adds
    // the synapse, focus and plasticity rows as well.
    if (kind >= 1) {
        gui::layoutLabel(kRule);
        gui::layoutLabel("t.Top + t.Bonus (t.Bonus)");
        // The sum comes first and the bonus follows in brackets: a top threshold of 30 with a
        // bonus of 5 gives 35 and then 5.
        gui::layoutLabel(" " + formatFloat(n.thresholdTop() + n.bonusThreshold()) + "  (" +
                         formatFloat(n.bonusThreshold()) + ")");
        textRow("Lower threshold", thresholdDownString);
        textRow("Negative time", timeIgnoreString);
        textRow("Damper threshold", DempferBonusThresholdString);
        textRow("Valuation time", TimeEvaluationString);
        textRow("Limit repeats", LimitRecurrenceString);
        textRow("Increasing threshold", thresholdTopUpString);
        textRow("Adaptation time", AdaptationTimeString);
        textRow("Basic threshold", thresholdAdaptString);
    }
    if (kind == 2) {
        gui::layoutLabel(kRule);
        textRow("Max force synapse:", MaxForceSinapsString);
        textRow("Speed:", TimeChargeString);
        // The toggle changes a member of this component, not n, and picks the rows in the same
        // pass. When it is on, the current focus is read-only and its maximum and step can be
        // edited; when it is off, the focus itself can be edited.
        FocusDinamicSetting = gui::layoutToggle(FocusDinamicSetting, "Focus Dynamics");
        if (FocusDinamicSetting) {
            gui::layoutLabel("Focus: " + formatFloat(n.FocusNeiron));
            textRow("Max focus: ", MaxFocusNeironString);
            textRow("Focus step:", StepFocusString);
        } else {
            textRow("Focus:", FocusNeironString);
        }
        PlasticityDinamicSetting = gui::layoutToggle(PlasticityDinamicSetting, "Plastic Dynamics");
        if (PlasticityDinamicSetting) {
            gui::layoutLabel("Plastic: " + formatFloat(n.Plasticity));
            textRow("Basic Plastic:", BasicPlasticityString);
            textRow("Plastic step:", StepPlasticityString);
        } else {
            textRow("Plastic:", PlasticityString);
            // Both branches edit the same string, so text typed here survives a flip of the
            // toggle.
            textRow("Basic Plastic:", BasicPlasticityString);
        }
        NewNeironDinamicSetting = gui::layoutToggle(NewNeironDinamicSetting, "Dynamic net");
    }

    gui::endScrollView();
    gui::endArea();
}

}  // namespace nw
