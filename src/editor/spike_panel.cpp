// The spike block panel at the bottom of the screen: the chosen area's positive or negative
// charge curve as a row of sixteen vertical sliders, one per step.

#include "editor/manager_area.hpp"
#include "neuron/area_script.hpp"
#include "platform/gui.hpp"
#include "platform/number_text.hpp"

namespace nw {

void ManagerArea::spikeBlokPanel() {
    AreaScript* a = SelectArea.get<AreaScript>();
    if (a == nullptr) return;
    const float w = gui::screenWidth();
    const float s = gui::screenHeight();
    if (!BlokVisible) {
        if (gui::button({w - 175, s - 25, 20, 20}, "<")) BlokVisible = true;
        return;
    }
    if (gui::button({w - 175, s - 25, 20, 20}, ">")) BlokVisible = false;
    selBlokInt = gui::selectionGrid({10, s - 225, 200, 20}, selBlokInt, selBlok, 2);
    std::array<float, 16>& curve = selBlokInt == 1 ? a->Spike2 : a->Spike1;
    gui::beginArea({10, s - 200, w - 190, 195}, gui::Style::Box);
    gui::beginScrollView(_inventoryScrollBlok);
    gui::beginHorizontal();
    for (float& value : curve) {
        gui::beginVertical();
        gui::layoutLabel(formatFixed1(value), gui::width(40) | gui::expandWidth(false));
        // Written back in every pass; the neurons read the curve at their next repolarization.
        value = gui::layoutVerticalSlider(value, 10, -10);
        gui::endVertical();
    }
    gui::endHorizontal();
    gui::endScrollView();
    gui::endArea();
}

}  // namespace nw
