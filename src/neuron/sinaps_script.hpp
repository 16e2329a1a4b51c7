#pragma once
// A synapse: a directed link from its source neuron (its parent object) to a target neuron, with
// the kind and force of what the source sends along it and the pulse its line shows after each
// transmission.

#include <cstdint>

#include "platform/component.hpp"
#include "platform/component_pool.hpp"
#include "platform/render_components.hpp"

namespace nw {

struct SinapsScript : Component {
    ObjectRef NeironTarget;
    float Force = 0;
    std::int32_t TypeSinaps = 0;

    // The pulse. It runs for every synapse in every physics step, so its state lives in dense
    // arrays beside the pool (one block per storage block) and the step walks only those:
    // the line's colours and width are read from here when it is drawn.
    struct HotBlock {
        static constexpr std::uint32_t N = kComponentBlockSize;
        std::uint8_t BStart[N];
        std::uint8_t BEnd[N];
        std::uint8_t BA[N];
        std::uint8_t bits[N];   // kUp | kGoAction
        std::uint8_t width[N];  // BH in hundredths
        // Moves whenever a line look in the block may have changed, so that the gather asks
        // again only for the blocks that did.
        std::uint32_t lookChanges = 0;
    };
    static constexpr std::uint8_t kUp = 1, kGoAction = 2;

    bool GoAction() const { return hot().bits[index()] & kGoAction; }
    void GoAction(bool value) { setBit(kGoAction, value); }
    std::uint8_t BStart() const { return hot().BStart[index()]; }
    void BStart(std::uint8_t value) {
        hot().BStart[index()] = value;
        ++hot().lookChanges;
    }
    std::uint8_t BEnd() const { return hot().BEnd[index()]; }
    void BEnd(std::uint8_t value) {
        hot().BEnd[index()] = value;
        ++hot().lookChanges;
    }
    bool Up() const { return hot().bits[index()] & kUp; }
    void Up(bool value) { setBit(kUp, value); }
    std::uint8_t BA() const { return hot().BA[index()]; }
    void BA(std::uint8_t value) {
        hot().BA[index()] = value;
        ++hot().lookChanges;
    }
    // The line width: the pulse only ever sets 0.6, 0.4 and 0.2, kept to the hundredth.
    float BH() const { return static_cast<float>(hot().width[index()]) / 100.0f; }
    void BH(float value);

    // A copied pointer names the source's line: it is resolved again at start-up.
    void onCreate() { line_ = nullptr; }
    // Draws the line from the source's position to the target's, in the pulse's colours.
    void start();
    // Shows the pulse on the line again after a script painted over it.
    void showPulse();

    void bindHot(HotBlock& block, std::uint32_t index, const SinapsScript* copyFrom);
    static void physicsStepBlock(HotBlock& block, const PoolBase& pool, std::uint32_t first,
                                 std::uint32_t count);

  private:
    std::uint32_t index() const { return key().slot & (kComponentBlockSize - 1); }
    HotBlock& hot() const { return *hot_; }
    void setBit(std::uint8_t bit, bool value) {
        std::uint8_t& b = hot().bits[index()];
        b = value ? static_cast<std::uint8_t>(b | bit) : static_cast<std::uint8_t>(b & ~bit);
    }

    HotBlock* hot_ = nullptr;
    // The line renderer on this synapse's own object: it lives and dies with the component, and
    // pools never move their elements.
    LineRenderer* line_ = nullptr;
};

}  // namespace nw
