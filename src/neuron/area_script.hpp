#pragma once
// An area: a group of neurons with their shared charge curves, their active list and the novelty
// level built from the novelty messages of its associative neurons.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/math_types.hpp"
#include "platform/message.hpp"

namespace nw {

struct NeironScript;

// One novelty message with its remaining life.
struct MessageTime {
    float Originality = 0;
    float TimeOrigin = 0.5f;
};

struct AreaScript : Component {
    bool Global = false;
    std::vector<ObjectRef> NeironActionList;
    bool BallBool = false;
    float R = 0;
    float S = 0;
    float H = 0;
    float L = 0;
    std::string Name;
    float ColorR = 1;
    float ColorG = 1;
    float ColorB = 1;
    std::int32_t amount = 0;
    std::array<float, 16> Spike1{};
    std::array<float, 16> Spike2{};
    float LevelOriginality = 0;
    std::vector<MessageTime> MessageList;
    std::vector<MessageTime> DeleteInt;

    static void registerMessages(MessageTable<AreaScript>& t);

    void start() { ApplyAreaColor(); }
    // Paints the volume in the area colour at a quarter opacity; the global area has none.
    void ApplyAreaColor();
    void MessageOriginality(float originality);
    // Ages the novelty messages and recomputes the level.
    void physicsStep();

    // One entry of NeironActionList as the direction computation reads it: the neuron
    // component (null when the object is gone or is no neuron, and then the rest means
    // nothing), its world position and its charge.
    struct ActiveNeiron {
        ObjectRef neuron;
        const NeironScript* script = nullptr;
        Vec3 position{0};
        float charge = 0;
    };

    // Entry i of NeironActionList as its neuron component, or null when that object is gone or
    // has none.
    const NeironScript* activeNeiron(std::size_t i) const;
    // Every entry of NeironActionList, at the list's indexes, with position and charge read
    // now. Each firing of an associative neuron reads all of them: gathered here into one dense
    // array first, the scattered records and components are read in a tight loop whose misses
    // overlap, and the sum then walks memory in order. The array stays valid until the list or
    // an entry's object changes.
    const std::vector<ActiveNeiron>& activeNeirons() const;
    // Adds a neuron to the active list unless it is listed, and takes it off again.
    void addActive(ObjectRef neuron, NeironScript* script);
    void removeActive(ObjectRef neuron);

    // A copy names the source's neurons: they are looked up again on first use.
    void onCreate() { active_.clear(); }

  private:
    // Entry i with its component looked up again unless the cached one still holds.
    ActiveNeiron& resolve(std::size_t i) const;

    // The active list's entries at the same indexes. The list is public, so a cached component
    // is only trusted while the entry names the same object and that object lives (components
    // are never taken off a live object).
    mutable std::vector<ActiveNeiron> active_;
    // The gathering walk runs the other way each time: it starts with the records and
    // components the previous walk touched last, which are the ones the caches and the address
    // translations still hold. Walked the same way each time, a list larger than those would
    // have every entry pushed out just before it is needed again.
    mutable bool backward_ = false;
};

}  // namespace nw
