#pragma once
// The frame-rate cap of the anatomy viewer, and the menu-entry marker.

#include <string>

#include "platform/component.hpp"

namespace nw {

// Sets the program's target frame rate whenever it is enabled, then disables itself.
class MaxFPS : public Component {
  public:
    int maxFPS = 60;

    void start();
    // A disabled component gets no frame updates, so the first update after it is enabled again
    // is the moment it was re-enabled.
    void update();

  private:
    void apply();
};

// Names the scene a menu entry stands for; read by nothing.
class MenuNode : public Component {
  public:
    std::string sceneName;
};

}  // namespace nw
