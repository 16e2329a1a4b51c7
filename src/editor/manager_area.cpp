/*
 * Draws the area editor's controls in each GUI pass and creates new areas from the gizmo. The
 * controls are immediate mode: a button call both draws the button and reports its press, so the
 * state changes in the middle of a pass and later calls already see it. Creation moves between two
 * states held in AddAreaBool, and a finished area joins hitArea, from which the list and its
 * numbers are drawn. SelectArea links the selection buttons, the list, the deletion and the panel.
 */
#include "editor/manager_area.hpp"

#include "neuron/area_script.hpp"
#include "platform/gui.hpp"
#include "platform/number_text.hpp"
#include "platform/world.hpp"
#include "scene/area_gizma.hpp"

namespace nw {

void ManagerArea::start() {
    CamTarget = world().find("Target");
}

void ManagerArea::onGui() {
    creationControls();
    selectionButtons();
    areaList();
    // The deletion button comes before the panel so that a deleted area draws no panel.
    if (SelectArea && SelectArea != GlobalArea) {
        // A chosen object without an AreaScript still gets the button; the test matches the one in
        // DeleteSelectArea.
        const AreaScript* a = SelectArea.get<AreaScript>();
        if ((a == nullptr || !a->Global) && gui::button({gui::screenWidth() - 20, 51, 20, 20}, "x"))
            DeleteSelectArea();
    }
    areaPanel();
    spikeBlokPanel();
}

void ManagerArea::creationControls() {
    AreaGizma* gizma = Gizma.get<AreaGizma>();
    if (!AddAreaBool) {
        if (gui::button({350, 10, 80, 20}, "Edit Area")) {
            // The gizmo keeps the shape it had when the mode was last left.
            if (CamTarget) Gizma.setPosition(CamTarget.position());
            Gizma.setActive(true);
            AddAreaBool = true;
        }
        // The controls below belong to the editing mode and first appear in the pass after the
        // press.
        return;
    }
    if (gui::button({350, 10, 80, 20}, "Add Area")) {
        AddArea();
        return;
    }
    if (gui::button({431, 10, 50, 20}, "End")) {
        Gizma.setActive(false);
        AddAreaBool = false;
        return;
    }
    selNewGrid = gui::selectionGrid({350, 31, 130, 20}, selNewGrid, selStrings, 2);
    // selNewGrid holds what the grid returned and selGridInt the shape in force. Comparing them
    // calls the gizmo once per change instead of in every pass.
    if (selNewGrid != selGridInt) {
        selGridInt = selNewGrid;
        if (gizma != nullptr) gizma->BallOnOff(selGridInt == 1);
    }
    gui::label({330, 52, 20, 22}, NewAreaNumberText());
    gui::textFieldEdit({350, 52, 130, 22}, NameStrig);
    if (selGridInt == 1)
        gui::label({350, 75, 100, 20}, GizmaSizeText());
    else
        gui::label({350, 75, 130, 20}, GizmaSizeText());
}

void ManagerArea::AddArea() {
    const AreaGizma* gizma = Gizma.get<AreaGizma>();
    const bool ball = selGridInt == 1;
    const ObjectRef source = ball ? templateAreaBall : templateAreaBox;
    // Without the scene's gizmo or template there is nothing to size or clone: the mode stays
    // on, so the user still sees that no area was made.
    if (gizma == nullptr || !source) return;

    const ObjectRef area = world().clone(source, Gizma.position(), Gizma.rotation());
    AreaScript* script = area.get<AreaScript>();
    if (ball) {
        const float r = gizma->Radiys;
        // The gizmo holds a radius and the scale is a diameter: a radius of 1.5 gives scale 3,
        // while the script keeps 1.5.
        area.setLocalScale(Vec3(2 * r));
        if (script != nullptr) script->R = r;
    } else {
        // The gizmo holds half sizes. With S = 2 the box is scaled to 4, and unlike the ball's
        // radius the script stores that full size.
        const Vec3 size(2 * gizma->S, 2 * gizma->H, 2 * gizma->L);
        area.setLocalScale(size);
        if (script != nullptr) {
            script->S = size.x;
            script->H = size.y;
            script->L = size.z;
        }
    }
    cloneArea = area;
    if (script != nullptr) script->Name = NameStrig;
    area.setName("Area(" + NameStrig + ")");
    // Appending at the end gives the area the number NewAreaNumberText announced: with 3 areas
    // listed that is 4, and its button shows index 3 plus 1.
    hitArea.push_back(area);

    AddAreaBool = false;
    Gizma.setActive(false);
}

void ManagerArea::selectionButtons() {
    const float w = gui::screenWidth();
    if (gui::button({w - 150, 30, 120, 20}, "Select NULL")) SelectArea = ObjectRef{};
    if (gui::button({w - 150, 51, 120, 20}, "Global Area")) SelectArea = GlobalArea;
}

std::string ManagerArea::NewAreaNumberText() const {
    return formatInt(static_cast<std::int32_t>(hitArea.size()) + 1) + " -";
}

std::string ManagerArea::GizmaSizeText() const {
    const AreaGizma* gizma = Gizma.get<AreaGizma>();
    if (gizma == nullptr) return {};
    if (selGridInt == 1) return "R" + formatFixed1(gizma->Radiys);
    return formatFixed1(2 * gizma->S) + " x " + formatFixed1(2 * gizma->H) + " x " +
           formatFixed1(2 * gizma->L);
}

// An index past the end, or an area without its script, yields the number alone, such as "5 - ".
std::string ManagerArea::ListButtonText(std::size_t index) const {
    std::string text = formatInt(static_cast<std::int32_t>(index) + 1) + " - ";
    if (index < hitArea.size())
        if (const AreaScript* a = hitArea[index].get<AreaScript>()) text += a->Name;
    return text;
}

}  // namespace nw
