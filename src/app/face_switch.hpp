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
    // In the top row, between the rule panel's buttons and the file panel: the screen's edges
    // belong to the editor's panels.
    ScreenRect rect{745, 0, 75, 20};
    std::function<void()> onPress;

    void onGui();
};

}  // namespace nw
