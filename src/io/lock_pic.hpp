#pragma once
// Keeps a label or picture turned towards the main camera.

#include "platform/component.hpp"

namespace nw {

class LockPic : public Component {
  public:
    void update();
};

}  // namespace nw
