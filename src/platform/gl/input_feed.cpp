/*
 * Passes window input on to the engine's Input, translating key codes and turning the pointer's y
 * axis over on the way.
 */
#include "platform/gl/input_feed.hpp"

#include <utility>

#include "platform/gl/glfw_keys.hpp"

namespace nw {

InputFeed::InputFeed(Input& target, std::function<double()> windowHeight)
    : target_(target), windowHeight_(std::move(windowHeight)) {}

// The lambda keeps a reference, so the window must outlive the feed. The height is asked for at
// each pointer event, so a resize needs no extra call.
InputFeed::InputFeed(Input& target, const Window& window)
    : InputFeed(target, [&window] {
          int w = 0, h = 0;
          window.windowSize(w, h);
          return static_cast<double>(h);
      }) {}

void InputFeed::key(int glfwKey, bool down) {
    if (const auto k = keyFromGlfw(glfwKey)) target_.setKey(*k, down);
}

void InputFeed::pointerButton(int button, bool down) {
    target_.setPointerButton(button, down);
}

void InputFeed::pointerPosition(double xTopLeft, double yTopLeft) {
    // With a height of 720, a pointer 20 points below the top edge is stored at y = 700.
    const double height = windowHeight_ ? windowHeight_() : 0.0;
    target_.setPointerPosition(
        {static_cast<float>(xTopLeft), static_cast<float>(height - yTopLeft)});
}

void InputFeed::scroll(double dy) {
    target_.addScroll(static_cast<float>(dy));
}

void InputFeed::character(unsigned) {}

}  // namespace nw
