/*
 * Turns key, button and pointer events into per-frame state, and translates between keys and their
 * names. beginFrame must run before a frame's events are delivered, since it wipes the press and
 * release marks, the motion and the scroll of the frame before. Held flags and the last pointer
 * position carry over. Key and button codes out of range are ignored when set and read as 0.
 */
#include "platform/input.hpp"

#include <cstddef>

namespace nw {
namespace {

// Canonical names in enum order.
// clang-format off
constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
    "Space", "Enter", "Escape", "Tab", "Backspace", "Delete", "Insert",
    "Left", "Right", "Up", "Down",
    "Home", "End", "PageUp", "PageDown",
    "LeftBracket", "RightBracket", "Equal", "Minus", "Comma", "Period", "Slash",
    "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt",
};
// clang-format on

struct Alias {
    std::string_view name;
    Key key;
};

// Extra spellings accepted on input only; keyName answers with the canonical name.
constexpr Alias kAliases[] = {
    {"[", Key::LeftBracket},    {"]", Key::RightBracket}, {"=", Key::Equal},
    {"-", Key::Minus},          {",", Key::Comma},        {".", Key::Period},
    {"/", Key::Slash},          {"Return", Key::Enter},   {"Esc", Key::Escape},
    {"Del", Key::Delete},       {"Equals", Key::Equal},   {"LeftArrow", Key::Left},
    {"RightArrow", Key::Right}, {"UpArrow", Key::Up},     {"DownArrow", Key::Down},
};

// Folds A to Z only and leaves other bytes alone, so the result does not depend on the locale.
char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

}  // namespace

// The index of a match is cast straight to Key, so kKeyNames must stay in enum order. Canonical
// names are tried first: "esc" matches none of them, then finds the alias "Esc" and gives
// Key::Escape, which keyName turns into "Escape".
std::optional<Key> keyFromName(std::string_view name) {
    for (std::size_t i = 0; i < kKeyNames.size(); ++i) {
        if (equalsIgnoringCase(name, kKeyNames[i])) return static_cast<Key>(i);
    }
    for (const Alias& alias : kAliases) {
        if (equalsIgnoringCase(name, alias.name)) return alias.key;
    }
    return std::nullopt;
}

// The view refers to a string literal, so it stays valid for the whole run. An unknown key gives
// an empty view.
std::string_view keyName(Key key) {
    const auto index = static_cast<int>(key);
    if (index < 0 || index >= kKeyCount) return {};
    return kKeyNames[static_cast<std::size_t>(index)];
}

void Input::beginFrame() {
    for (std::uint8_t& state : keys_)
        state &= kHeld;
    for (std::uint8_t& state : buttons_)
        state &= kHeld;
    motion_ = Vec2{0.0f};
    scrollNotches_ = 0.0f;
}

// Only changes of state leave a mark, so a repeated down event for a held key does not count as a
// new press. A press and release within one frame leave kPressed and kReleased set without kHeld,
// so a quick tap is still seen.
void Input::apply(std::uint8_t& state, bool down) {
    const bool held = has(state, kHeld);
    if (down && !held) state |= kHeld | kPressed;
    if (!down && held) state = static_cast<std::uint8_t>((state & ~kHeld) | kReleased);
}

void Input::setKey(Key key, bool down) {
    const auto index = static_cast<int>(key);
    if (index < 0 || index >= kKeyCount) return;
    apply(keys_[static_cast<std::size_t>(index)], down);
}

void Input::setPointerButton(int button, bool down) {
    if (button < 0 || button >= kPointerButtonCount) return;
    apply(buttons_[static_cast<std::size_t>(button)], down);
}

void Input::setPointerPosition(Vec2 pixels) {
    // The first position has nothing to move from; counting it as motion would jerk the
    // camera by the pointer's distance from the corner.
    if (hasPosition_) motion_ += pixels - position_;
    position_ = pixels;
    hasPosition_ = true;
}

void Input::addPointerMotion(Vec2 pixels) {
    // Leaves position_ alone, so the next setPointerPosition still measures from the last absolute
    // position.
    motion_ += pixels;
}

void Input::addScroll(float notches) {
    scrollNotches_ += notches;
}

std::uint8_t Input::keyState(Key key) const {
    const auto index = static_cast<int>(key);
    if (index < 0 || index >= kKeyCount) return 0;
    return keys_[static_cast<std::size_t>(index)];
}

std::uint8_t Input::buttonState(int button) const {
    if (button < 0 || button >= kPointerButtonCount) return 0;
    return buttons_[static_cast<std::size_t>(button)];
}

Input& input() {
    // Built on the first call, so it can be used even while other static objects are being
    // initialised.
    static Input instance;
    return instance;
}

}  // namespace nw
