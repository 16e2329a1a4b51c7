#pragma once
// The small button with which each face passes to the other. The program carries the switch
// out between frames, on a fresh world, so the two faces share nothing.

#include <functional>
#include <string>

#include "platform/component.hpp"
#include "platform/math_types.hpp"

namespace nw {

struct FaceSwitchButton : Component {
    std::string text = "Anatomy";
    // Counted from the bottom right corner: the bottom left belongs to the neuron panel.
    ScreenRect rect{190, 0, 90, 20};
    std::function<void()> onPress;

    void onGui();
};

}  // namespace nw
