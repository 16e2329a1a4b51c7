// The area list at the right edge and the panel of the chosen area below it: colour, counts,
// novelty and the plasticity given to all the area's neurons.

#include <algorithm>

#include "editor/manager_area.hpp"
#include "neuron/area_script.hpp"
#include "neuron/neiron_script.hpp"
#include "platform/gui.hpp"
#include "platform/number_text.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace nw {

void ManagerArea::areaList() {
    if (hitArea.empty()) return;
    gui::beginArea({gui::screenWidth() - 150, 72, 135, 150}, gui::Style::Box);
    gui::beginScrollView(_ScrollBlok);
    // A press is applied after the list is drawn, so the pass walks an unchanged list.
    std::size_t pressed = hitArea.size();
    for (std::size_t i = 0; i < hitArea.size(); ++i) {
        // An area destroyed by something other than this panel keeps its place (and so the
        // numbers of the others) but has nothing left to select.
        if (!hitArea[i]) continue;
        gui::beginHorizontal();
        if (gui::layoutButton(ListButtonText(i))) pressed = i;
        gui::endHorizontal();
    }
    gui::endScrollView();
    gui::endArea();
    if (pressed < hitArea.size()) SelectListArea(pressed);
}

void ManagerArea::SelectListArea(std::size_t index) {
    if (index >= hitArea.size() || !hitArea[index]) return;
    const ObjectRef area = hitArea[index];
    SelectArea = area;
    if (CamTarget) CamTarget.setPosition(area.position());
    SelectIndex = static_cast<std::int32_t>(index) + 1;
    if (const AreaScript* a = area.get<AreaScript>()) {
        SelectR = a->ColorR;
        SelectG = a->ColorG;
        SelectB = a->ColorB;
    }
}

void ManagerArea::DeleteSelectArea() {
    const AreaScript* a = SelectArea.get<AreaScript>();
    if (!SelectArea || SelectArea == GlobalArea || (a != nullptr && a->Global)) return;
    std::erase(hitArea, SelectArea);
    // Neurons of the area keep their reference, which reads as none from now on.
    world().destroy(SelectArea);
    SelectArea = ObjectRef{};
}

void ManagerArea::SetAreaPlasticity(bool basic) {
    static const Atom kNeiron("Neiron");
    if (!SelectArea) return;
    // Only neurons tagged "Neiron" now: the synapse targets of a neuron chosen in the neuron
    // editor carry another tag for the while and keep their values.
    world().forEachWithTag(kNeiron, [&](ObjectRef o) {
        NeironScript* n = o.get<NeironScript>();
        if (n == nullptr || n->Area != SelectArea) return;
        if (basic)
            n->BasicPlasticity = PlasticForArea;
        else
            n->Plasticity = PlasticForArea;
    });
}

void ManagerArea::areaPanel() {
    AreaScript* a = SelectArea.get<AreaScript>();
    if (a == nullptr) return;
    gui::beginArea({gui::screenWidth() - 150, 225, 135, gui::screenHeight() - 230},
                   gui::Style::Box);
    gui::beginScrollView(_ScrollBlok2);
    if (a->Global) {
        gui::layoutLabel("Global Area");
    } else {
        gui::layoutLabel(formatInt(SelectIndex) + " - " + a->Name);
        gui::layoutLabel("Color Area RGB:");
        SelectR = gui::layoutHorizontalSlider(SelectR, 0, 1);
        SelectG = gui::layoutHorizontalSlider(SelectG, 0, 1);
        SelectB = gui::layoutHorizontalSlider(SelectB, 0, 1);
        // Written in every pass, so a slider recolours the volume while it moves.
        if (MeshRenderer* mesh = a->get<MeshRenderer>())
            mesh->color = RgbaF{SelectR, SelectG, SelectB, 0.25f};
        a->ColorR = SelectR;
        a->ColorG = SelectG;
        a->ColorB = SelectB;
    }
    gui::layoutLabel("Total:        " + formatInt(a->amount));
    gui::layoutLabel("Total Action: " +
                     formatInt(static_cast<std::int32_t>(a->NeironActionList.size())));
    gui::layoutLabel("Novelty:    " + formatFixed0(a->LevelOriginality));
    gui::layoutLabel("");
    gui::layoutLabel("Plastic (" + formatFixed2(PlasticForArea) + ")");
    PlasticForArea = gui::layoutHorizontalScrollbar(PlasticForArea, 0, 0, 1);
    const bool plastic = gui::layoutButton("Plast. OK");
    const bool basic = gui::layoutButton("base. OK");
    gui::endScrollView();
    gui::endArea();
    if (plastic) SetAreaPlasticity(false);
    if (basic) SetAreaPlasticity(true);
}

}  // namespace nw
