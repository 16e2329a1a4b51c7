#include "app/face_switch.hpp"

#include "platform/gui.hpp"

namespace nw {

void FaceSwitchButton::onGui() {
    const ScreenRect r{gui::screenWidth() - rect.x, gui::screenHeight() - rect.height - 5 - rect.y,
                       rect.width, rect.height};
    if (gui::button(r, text) && onPress) onPress();
}

}  // namespace nw
