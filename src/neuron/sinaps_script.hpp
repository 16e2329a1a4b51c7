#pragma once
// A synapse: a directed link from its source neuron (its parent object) to a target neuron, with
// the kind and force of what the source sends along it and the pulse its line shows after each
// transmission.

#include <cstdint>

#include "platform/component.hpp"
#include "platform/render_components.hpp"

namespace nw {

struct SinapsScript : Component {
    ObjectRef NeironTarget;
    float Force = 0;
    std::int32_t TypeSinaps = 0;
    bool GoAction = false;
    std::uint8_t BStart = 0;
    std::uint8_t BEnd = 0;
    bool Up = true;
    std::uint8_t BA = 255;
    float BH = 0.6f;

    // A copied pointer names the source's line: it is resolved again at start-up.
    void onCreate() { line_ = nullptr; }
    // Draws the line from the source's position to the target's.
    void start();
    // The pulse: runs for every synapse in every physics step, so it stays small and inline.
    void physicsStep();

  private:
    // The line renderer on this synapse's own object: it lives and dies with the component, and
    // pools never move their elements.
    LineRenderer* line_ = nullptr;
};

inline void SinapsScript::physicsStep() {
    std::uint8_t blueStart, blueEnd, alpha;
    bool up;
    if (GoAction) {
        BStart = 0;
        BA = 255;
        BH = 0.4f;
        GoAction = false;
        blueStart = 0;
        alpha = 255;
        blueEnd = BEnd;
        if (blueEnd == 0) Up = false;
        up = Up;
    } else {
        blueStart = BStart;
        alpha = BA;
        if (blueStart == 111) {
            BEnd = 111;
            Up = true;
            blueEnd = 111;
            up = true;
        } else {
            blueEnd = BEnd;
            if (blueEnd == 0) Up = false;
            up = Up;
        }
    }
    if (blueStart <= 221) BStart = static_cast<std::uint8_t>(blueStart + 1);
    if (up) {
        if (blueEnd != 0) BEnd = static_cast<std::uint8_t>(blueEnd - 1);
    } else if (blueEnd <= 221) {
        BEnd = static_cast<std::uint8_t>(blueEnd + 1);
    }
    if (alpha >= 110)
        BA = static_cast<std::uint8_t>(alpha - 1);
    else
        BH = 0.2f;
    if (LineRenderer* line = line_) {
        line->startColor = Rgba8{221, 221, BStart, BA};
        line->endColor = Rgba8{221, 221, BEnd, BA};
        line->startWidth = BH;
        line->endWidth = BH;
    }
}

}  // namespace nw
