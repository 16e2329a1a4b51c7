#pragma once
// A receptor element: one of the children of the receptor block. When the block triggers it,
// it stimulates its target neuron at once (force 1), after (1 - force) seconds (force between 0
// and 1) or never (force 0), and flashes for ten physics steps whenever it fires.

#include "platform/component.hpp"
#include "platform/message.hpp"
#include "platform/object_ref.hpp"
#include "platform/routine.hpp"

namespace nw {

class LineNumEye : public Component {
  public:
    static constexpr int kFlashSteps = 10;

    ObjectRef NeironTarget;  // the neuron this element stimulates, or none
    int TimeBee = 0;         // physics steps left until the firing colour is cleared
    bool Active = false;     // a delayed firing is pending

    float Force() const { return _Force; }
    // Stores the strength (0..1) and shows it in the sprite's rest colour.
    void Force(float value);

    void RunRun();
    void ApplyTarget(ObjectRef neuron);
    void ResetLink();
    void SelectOn() {}
    void SelectOff();
    Routine RunTimeEye();

    void start();
    void physicsStep();
    void onPointerDown();

    static void registerMessages(MessageTable<LineNumEye>& t);

  private:
    void fire();

    float _Force = 0;
};

}  // namespace nw
