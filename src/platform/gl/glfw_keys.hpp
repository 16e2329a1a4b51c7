#pragma once
// GLFW key codes to the engine's keys.

#include <optional>

#include "platform/input.hpp"

namespace nw {

// The engine key for a GLFW key code; nullopt for keys the engine has no name for. Keypad Enter
// counts as Enter; the other keypad keys stay apart from the main keys.
std::optional<Key> keyFromGlfw(int glfwKey);

}  // namespace nw
