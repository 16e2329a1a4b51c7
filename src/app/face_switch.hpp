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
    ScreenRect rect{5, 0, 80, 20};  // y is counted from the bottom edge
    std::function<void()> onPress;

    void onGui();
};

}  // namespace nw
