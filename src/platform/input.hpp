#pragma once
// The engine's input state for one frame: keys, pointer buttons, pointer position and the
// per-frame motion and scroll axes.
//
// The window (or a test, or the headless runner) feeds events after beginFrame(); components
// query during the frame. A key that goes down and up again within one frame still counts as
// pressed in that frame, so a quick tap is never lost between two updates.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/math_types.hpp"

namespace nw {

// clang-format off
enum class Key : std::int16_t {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Space, Enter, Escape, Tab, Backspace, Delete, Insert,
    Left, Right, Up, Down,
    Home, End, PageUp, PageDown,
    LeftBracket, RightBracket, Equal, Minus, Comma, Period, Slash,
    LeftShift, RightShift, LeftControl, RightControl, LeftAlt, RightAlt,
    Count
};
// clang-format on

inline constexpr int kKeyCount = static_cast<int>(Key::Count);

// Names as scenes and the command line give them: "G", "1", "F1", "Space", "LeftBracket", and
// the symbols "[", "]", "=", "-", ",", ".", "/". Letter case does not matter; a few common
// aliases are known too ("Return", "Esc", "UpArrow", ...). Unknown names give nullopt.
std::optional<Key> keyFromName(std::string_view name);

// The canonical name, which keyFromName() maps back to the same key; empty for a non-key.
std::string_view keyName(Key key);

// Pointer motion axes are pixels times this, and the scroll axis is wheel notches times the
// other, so that speeds tuned for the usual per-frame axis values of an engine apply.
inline constexpr float kPointerAxisPerPixel = 0.1f;
inline constexpr float kScrollAxisPerNotch = 0.1f;

class Input {
  public:
    // 0 primary, 1 secondary, 2 middle.
    static constexpr int kPointerButtonCount = 3;

    // Starts a new frame: forgets this frame's presses, releases, motion and scroll; keeps what
    // is held and where the pointer is.
    void beginFrame();

    // Events. Keys and buttons out of range are ignored. A down event for a key already held
    // (key repeat) is not a new press.
    void setKey(Key key, bool down);
    void setPointerButton(int button, bool down);
    // Pixels with the origin at the bottom left. Each move after the first adds to this frame's
    // motion; the first position only places the pointer.
    void setPointerPosition(Vec2 pixels);
    void addPointerMotion(Vec2 pixels);
    void addScroll(float notches);

    // Queries.
    bool keyHeld(Key key) const { return has(keyState(key), kHeld); }
    bool keyPressed(Key key) const { return has(keyState(key), kPressed); }
    bool keyReleased(Key key) const { return has(keyState(key), kReleased); }
    bool pointerHeld(int button) const { return has(buttonState(button), kHeld); }
    bool pointerPressed(int button) const { return has(buttonState(button), kPressed); }
    bool pointerReleased(int button) const { return has(buttonState(button), kReleased); }
    Vec2 pointerPosition() const { return position_; }
    float axisX() const { return motion_.x * kPointerAxisPerPixel; }
    float axisY() const { return motion_.y * kPointerAxisPerPixel; }
    float scroll() const { return scrollNotches_ * kScrollAxisPerNotch; }

  private:
    static constexpr std::uint8_t kHeld = 1;
    static constexpr std::uint8_t kPressed = 2;
    static constexpr std::uint8_t kReleased = 4;

    static bool has(std::uint8_t state, std::uint8_t flag) { return (state & flag) != 0; }
    static void apply(std::uint8_t& state, bool down);
    std::uint8_t keyState(Key key) const;
    std::uint8_t buttonState(int button) const;

    std::array<std::uint8_t, kKeyCount> keys_{};
    std::array<std::uint8_t, kPointerButtonCount> buttons_{};
    Vec2 position_{0.0f};
    Vec2 motion_{0.0f};
    float scrollNotches_ = 0.0f;
    bool hasPosition_ = false;
};

// The input state the loop feeds and components read. Tests start clean with `input() = Input{}`.
Input& input();

}  // namespace nw
