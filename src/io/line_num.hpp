#pragma once
// An output element: a child of the exit block "BlokExit". It watches one neuron, turns yellow
// in every frame the neuron is active and fades back to white over 1.25 s afterwards.

#include "platform/component.hpp"
#include "platform/message.hpp"
#include "platform/object_ref.hpp"

namespace nw {

class LineNum : public Component {
  public:
    // Fade per second of frame time: from full yellow (0) to white (1) in 1.25 s.
    static constexpr float kFadePerSecond = 0.8f;

    ObjectRef NeironTarget;  // the neuron watched, or none
    float yellowFon = 0;     // 0 full yellow, 1 or more white

    void ApplyTarget(ObjectRef neuron);
    void ResetLink();

    void start();
    void update();

    static void registerMessages(MessageTable<LineNum>& t);
};

}  // namespace nw
