#pragma once
// The camera target: a box whose position is where the camera looks and new things are placed,
// and whose scale is the size of a generated area. Keys resize and hide it.

#include "platform/component.hpp"
#include "platform/input.hpp"

namespace nw {

struct TargetCamScript : Component {
    Key Code1 = Key::B;  // show or hide the box
    Key CodeHorizonPlus = Key::RightBracket;
    Key CodeHorizonMinus = Key::LeftBracket;
    Key CodeVerticalPlus = Key::Equal;
    Key CodeVerticalMinus = Key::Minus;

    void update();

    // The target keys of one frame; the generator key follows them.
    void targetKeys();
};

}  // namespace nw
