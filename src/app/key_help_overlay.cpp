#include "app/key_help_overlay.hpp"

#include "platform/gui.hpp"

namespace nw {

void KeyHelpOverlay::update() {
    if (gui::textFieldHasFocus()) return;
    if (input().keyPressed(Key::H) || input().keyPressed(Key::F10)) visible = !visible;
}

void KeyHelpOverlay::onGui() {
    constexpr float kLineHeight = 18, kWidth = 360;
    // A button, not a bare label: it reads on any background and opens the list by pointer too.
    const ScreenRect toggle{670, 0, 70, 20};  // top row, beside the face button
    if (gui::button(toggle, visible ? "Close keys" : "Keys (H)")) visible = !visible;
    if (!visible) return;
    const float height = kLineHeight * static_cast<float>(lines.size() + 1) + 12;
    const ScreenRect panel{gui::screenWidth() / 2 - kWidth / 2,
                           gui::screenHeight() / 2 - height / 2, kWidth, height};
    gui::box(panel, "");
    float y = panel.y + 6;
    for (const std::string& line : lines) {
        gui::label({panel.x + 10, y, kWidth - 20, kLineHeight}, line);
        y += kLineHeight;
    }
    gui::label({panel.x + 10, y, kWidth - 20, kLineHeight}, "H or F10: close this list");
}

}  // namespace nw
