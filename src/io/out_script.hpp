#pragma once
// An entry letter: a child of the entry block "BlokEnter". While lit it stimulates its target
// neuron once per frame; the letter's KeyScript lights it exactly while its key is held.

#include "platform/component.hpp"
#include "platform/message.hpp"
#include "platform/object_ref.hpp"

namespace nw {

class OutScript : public Component {
  public:
    ObjectRef NeironTarget;  // stimulated while the letter is lit, or none

    bool EnableLetter() const { return _EnableLetter; }
    // Recolours the letter and its link line on every call; lit, it also sends "ActiveNeiron"
    // to the target, so a letter set lit in each frame stimulates in each frame.
    void EnableLetter(bool lit);

    void ApplyTarget(ObjectRef neuron);
    void ResetLink();

    void start();

    static void registerMessages(MessageTable<OutScript>& t);

  private:
    bool _EnableLetter = false;
};

}  // namespace nw
