/*
 * Draws the switch button and calls onPress when it is pressed; the button comes first in the
 * test, so it is drawn even without a handler.
 */
#include "app/face_switch.hpp"

#include "platform/gui.hpp"

namespace nw {

void FaceSwitchButton::onGui() {
    if (gui::button(rect, text) && onPress) onPress();
}

}  // namespace nw
