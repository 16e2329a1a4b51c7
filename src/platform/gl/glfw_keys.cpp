/*
 * Translates GLFW key codes to engine keys in two stages. The letter, digit and F1 to F12 runs are
 * mapped by distance from the start of the run, and the remaining named keys go through a switch.
 * It uses only GLFW's constants and keeps no state, so it can be called before GLFW is started.
 */
#include "platform/gl/glfw_keys.hpp"

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace nw {
namespace {

// Relies on the Key enumerators of a run being consecutive and in GLFW's order: GLFW_KEY_C lies 2
// past GLFW_KEY_A, so it becomes the value 2 past Key::A. An enumerator inserted inside a run
// would shift the keys after it.
constexpr Key offset(Key first, int steps) {
    return static_cast<Key>(static_cast<int>(first) + steps);
}

}  // namespace

std::optional<Key> keyFromGlfw(int k) {
    if (k >= GLFW_KEY_A && k <= GLFW_KEY_Z) return offset(Key::A, k - GLFW_KEY_A);
    if (k >= GLFW_KEY_0 && k <= GLFW_KEY_9) return offset(Key::Digit0, k - GLFW_KEY_0);
    // F13 and above miss this range and end in the switch's default.
    if (k >= GLFW_KEY_F1 && k <= GLFW_KEY_F12) return offset(Key::F1, k - GLFW_KEY_F1);
    switch (k) {
        case GLFW_KEY_SPACE:
            return Key::Space;
        case GLFW_KEY_ENTER:
        case GLFW_KEY_KP_ENTER:
            return Key::Enter;
        case GLFW_KEY_ESCAPE:
            return Key::Escape;
        case GLFW_KEY_TAB:
            return Key::Tab;
        case GLFW_KEY_BACKSPACE:
            return Key::Backspace;
        case GLFW_KEY_DELETE:
            return Key::Delete;
        case GLFW_KEY_INSERT:
            return Key::Insert;
        case GLFW_KEY_LEFT:
            return Key::Left;
        case GLFW_KEY_RIGHT:
            return Key::Right;
        case GLFW_KEY_UP:
            return Key::Up;
        case GLFW_KEY_DOWN:
            return Key::Down;
        case GLFW_KEY_HOME:
            return Key::Home;
        case GLFW_KEY_END:
            return Key::End;
        case GLFW_KEY_PAGE_UP:
            return Key::PageUp;
        case GLFW_KEY_PAGE_DOWN:
            return Key::PageDown;
        case GLFW_KEY_LEFT_BRACKET:
            return Key::LeftBracket;
        case GLFW_KEY_RIGHT_BRACKET:
            return Key::RightBracket;
        case GLFW_KEY_EQUAL:
            return Key::Equal;
        case GLFW_KEY_MINUS:
            return Key::Minus;
        case GLFW_KEY_COMMA:
            return Key::Comma;
        case GLFW_KEY_PERIOD:
            return Key::Period;
        case GLFW_KEY_SLASH:
            return Key::Slash;
        case GLFW_KEY_LEFT_SHIFT:
            return Key::LeftShift;
        case GLFW_KEY_RIGHT_SHIFT:
            return Key::RightShift;
        case GLFW_KEY_LEFT_CONTROL:
            return Key::LeftControl;
        case GLFW_KEY_RIGHT_CONTROL:
            return Key::RightControl;
        case GLFW_KEY_LEFT_ALT:
            return Key::LeftAlt;
        case GLFW_KEY_RIGHT_ALT:
            return Key::RightAlt;
        // GLFW_KEY_UNKNOWN, which is negative, also lands here.
        default:
            return std::nullopt;
    }
}

}  // namespace nw
