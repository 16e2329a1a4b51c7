#pragma once
// Keys as the scene's own controls see them. While a GUI text field has keyboard focus the keys
// belong to the text being typed, so a digit typed into a panel never lights an entry letter
// and an F-key never triggers the receptors.

#include "platform/input.hpp"

namespace nw {

bool sceneKeyHeld(Key key);
bool sceneKeyPressed(Key key);

}  // namespace nw
