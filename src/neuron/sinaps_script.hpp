#pragma once
// A synapse: a directed link from its source neuron (its parent object) to a target neuron, with
// the kind and force of what the source sends along it and the pulse its line shows after each
// transmission.

#include <cstdint>

#include "platform/component.hpp"
#include "platform/component_pool.hpp"
#include "platform/render_components.hpp"

namespace nw {

class World;

struct SinapsScript : Component {
    static constexpr std::uint32_t kNoTarget = 0xffffffffu;

    // Everything a synapse holds lives in dense arrays beside the pool (one block per storage
    // block), found from the slot: a transmission reads the target, force and kind of a
    // neuron's synapses, which mostly take consecutive slots, and the pulse step walks every
    // synapse's pulse, so neither touches the elements. The line's colours and width are read
    // from here when it is drawn.
    struct HotBlock {
        static constexpr std::uint32_t N = kComponentBlockSize;
        // What a transmission reads of each synapse, side by side: a neuron's synapses, in
        // consecutive slots, then take a few lines in one stream, and an entry never straddles
        // two of them.
        struct Link {
            // The synapse's own object while its component lives (none once it is destroyed),
            // so that a guessed or remembered slot is checked without the element or the record.
            ObjectRef object;
            float force = 0;
            // For kinds 0 to 3 (the kind is kept with the pulse bits, see kKindBits): the pool
            // slot of the target's neuron component when it is the only handler of the
            // transmitted messages on its object, so that a delivery to it is exactly the send,
            // or kNoTarget when not known; trusted only while the block's `targetEpoch` is the
            // world's count of component changes, and forgotten when the target is set. Any
            // other kind sends nothing and so needs no target slot: the word holds the kind.
            std::uint32_t word = kNoTarget;
        };
        static_assert(sizeof(Link) == 16);
        alignas(64) Link link[N];
        // The targets apart: a transmission whose targets' slots are known reads none of them.
        ObjectRef target[N];
        // The four planes the line's look is drawn from lie side by side, in the order the line
        // shader decodes them, so that the renderer sends them from here as they are.
        std::uint8_t BStart[N];
        std::uint8_t BEnd[N];
        std::uint8_t BA[N];
        std::uint8_t width[N];  // BH in hundredths
        std::uint8_t bits[N];   // kUp | kGoAction | kHasLine | kNotFirst | kKindBits
        // Moves whenever a line look in the block may have changed, so that the gather asks
        // again only for the blocks that did.
        std::uint32_t lookChanges = 0;
        // The sum of the world's counts of components added to existing objects and of
        // components that lost their live or active mark, when the targets' slots of this block
        // were last known good. Both counts only grow, so the sum moves whenever either does:
        // a target may then have gone, or gained a second handler.
        std::uint32_t targetEpoch = 0;
    };
    // kHasLine: start() found a line renderer on the object, so showPulse() has one to style.
    // kNotFirst: the object already had a synapse component when this one was made, so a look-up
    // of the object's synapse finds the other one.
    static constexpr std::uint8_t kUp = 1, kGoAction = 2, kHasLine = 4, kNotFirst = 8;
    // The kind: 0 to 3 as itself, any other value as kOtherKind with the value in the link's word.
    static constexpr std::uint8_t kKindShift = 4, kKindBits = 7 << kKindShift, kOtherKind = 4;
    static std::uint32_t kindCode(const HotBlock& h, std::uint32_t k) {
        return static_cast<std::uint32_t>(h.bits[k] & kKindBits) >> kKindShift;
    }

    // The slot of the target's neuron component remembered for entry `k` (of kind 0 to 3) of the
    // block, or kNoTarget; forgets every one of the block's first when the world's counts have
    // moved.
    static std::uint32_t& targetSlot(HotBlock& h, std::uint32_t k, std::uint32_t epoch) {
        if (h.targetEpoch != epoch) [[unlikely]]
            forgetTargets(h, epoch);
        return h.link[k].word;
    }
    static void forgetTargets(HotBlock& h, std::uint32_t epoch);
    static void setKind(HotBlock& h, std::uint32_t k, std::int32_t value);

    SinapsScript() = default;
    SinapsScript& operator=(const SinapsScript&) = delete;

    ObjectRef NeironTarget() const { return hot().target[index()]; }
    void NeironTarget(ObjectRef value) {
        HotBlock& h = hot();
        h.target[index()] = value;
        if (kindCode(h, index()) < kOtherKind) h.link[index()].word = kNoTarget;
    }
    float Force() const { return hot().link[index()].force; }
    void Force(float value) { hot().link[index()].force = value; }
    std::int32_t TypeSinaps() const {
        const HotBlock& h = hot();
        const std::uint32_t code = kindCode(h, index());
        return code < kOtherKind ? static_cast<std::int32_t>(code)
                                 : static_cast<std::int32_t>(h.link[index()].word);
    }
    void TypeSinaps(std::int32_t value);

    // NeironTarget, TypeSinaps and Force at once, as the three setters in that order leave
    // them: a generator wiring thousands of synapses then finds the synapse's entry once.
    void setLink(ObjectRef target, std::int32_t kind, float force);

    bool GoAction() const { return hot().bits[index()] & kGoAction; }
    void GoAction(bool value) { setBit(kGoAction, value); }
    std::uint8_t BStart() const { return hot().BStart[index()]; }
    void BStart(std::uint8_t value) {
        HotBlock& h = hot();
        h.BStart[index()] = value;
        ++h.lookChanges;
    }
    std::uint8_t BEnd() const { return hot().BEnd[index()]; }
    void BEnd(std::uint8_t value) {
        HotBlock& h = hot();
        h.BEnd[index()] = value;
        ++h.lookChanges;
    }
    bool Up() const { return hot().bits[index()] & kUp; }
    void Up(bool value) { setBit(kUp, value); }
    std::uint8_t BA() const { return hot().BA[index()]; }
    void BA(std::uint8_t value) {
        HotBlock& h = hot();
        h.BA[index()] = value;
        ++h.lookChanges;
    }
    // The line width: the pulse only ever sets 0.6, 0.4 and 0.2, kept to the hundredth.
    float BH() const { return static_cast<float>(hot().width[index()]) / 100.0f; }
    void BH(float value);

    // The object is known only now; a copy's line is resolved again at start-up.
    void onCreate();
    // The entry names no object from now on, so that no remembered slot still leads here.
    void onDestroy();
    // Draws the line from the source's position to the target's, in the pulse's colours.
    void start();
    // Shows the pulse on the line again after a script painted over it.
    void showPulse();

    void bindHot(HotBlock& block, std::uint32_t index, const SinapsScript* copyFrom);
    void bindHotCopy(HotBlock& block, std::uint32_t index, const HotBlock& from, std::uint32_t j);
    static void physicsStepBlock(HotBlock& block, const PoolBase& pool, std::uint32_t first,
                                 std::uint32_t count);

  private:
    template <class>
    friend class ComponentPool;
    // Only the pool copies a synapse (a clone): the copy's fields are its own slot's, which
    // bindHot() fills from the source's.
    SinapsScript(const SinapsScript&) = default;

    std::uint32_t index() const { return key().slot & (kComponentBlockSize - 1); }
    // What every entry starts with, copied or not.
    static void startEntry(HotBlock& block, std::uint32_t i);
    // The block of this synapse's pool: the current world's, or (for a tool that builds in a
    // world of its own) the world whose pool holds this element.
    HotBlock& hot() const;
    // The world whose pool holds the synapse, or null.
    static const World* worldOf(const SinapsScript& s);
    void setBit(std::uint8_t bit, bool value) {
        std::uint8_t& b = hot().bits[index()];
        b = value ? static_cast<std::uint8_t>(b | bit) : static_cast<std::uint8_t>(b & ~bit);
    }
};

}  // namespace nw
