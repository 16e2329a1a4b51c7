// The synapse window: force and kind of one synapse of the selected neuron, opened by picking
// one of its marked targets. Positions are relative to the window's corner.

#include "neuron/manager_script.hpp"
#include "neuron/sinaps_script.hpp"
#include "platform/gui.hpp"
#include "platform/number_text.hpp"

namespace nw {

void ManagerScript::DoMyWindow(int) {
    gui::textFieldEdit({5, 5, 145, 20}, StringWindows);
    if (gui::button({150, 5, 30, 20}, "OK")) {
        SinapsScript* sinaps = SinapsEdit.get<SinapsScript>();
        float force = 0;
        if (parseFloat(StringWindows, force)) {
            if (sinaps) sinaps->Force(force);
            // Marks the targets anew and reloads the panel texts from the neuron.
            if (_Selektor) SelektNeironOn(_Selektor);
            WindowS = false;
        }
        // The kind is written even when the force text was refused.
        if (sinaps) sinaps->TypeSinaps(selSinapsInt);
    }
    if (gui::button({180, 5, 20, 20}, "x")) WindowS = false;
    selSinapsInt = gui::selectionGrid({5, 30, 192, 20}, selSinapsInt, selSinaps, 4);
}

}  // namespace nw
