#pragma once
// Feeds the window's input into the engine's Input state.
//
//   InputFeed feed(nw::input(), window);
//   window.setInputSink(&feed);
//   each frame: nw::input().beginFrame(); window.pollEvents(); ...

#include <functional>

#include "platform/gl/window.hpp"
#include "platform/input.hpp"

namespace nw {

class InputFeed : public WindowInputSink {
  public:
    // `windowHeight` gives the window's height in the units of pointer positions (screen
    // points), to turn top-left positions into the engine's bottom-left ones.
    InputFeed(Input& target, std::function<double()> windowHeight);
    InputFeed(Input& target, const Window& window);

    void key(int glfwKey, bool down) override;
    void pointerButton(int button, bool down) override;
    void pointerPosition(double xTopLeft, double yTopLeft) override;
    void scroll(double dy) override;
    // Text reaches the GUI through its own backend; the engine's input has no text.
    void character(unsigned codepoint) override;

  private:
    Input& target_;
    std::function<double()> windowHeight_;
};

}  // namespace nw
