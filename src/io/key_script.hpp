#pragma once
// Binds an entry letter to its key: the OutScript on the same object is lit exactly while the
// key is held, with no latch.

#include "platform/component.hpp"
#include "platform/input.hpp"

namespace nw {

class KeyScript : public Component {
  public:
    Key Code = Key::Count;  // the letter's key (scene value); Key::Count is no key

    void update();
};

}  // namespace nw
