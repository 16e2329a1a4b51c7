#pragma once
// An area's index label: shows the novelty level of the area it is a child of, as a whole
// number.

#include "platform/component.hpp"

namespace nw {

class IndexScript : public Component {
  public:
    void update();
};

}  // namespace nw
