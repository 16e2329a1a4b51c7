#pragma once
// An area: a group of neurons with their shared charge curves, their active list and the novelty
// level built from the novelty messages of its associative neurons.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/component.hpp"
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

    // Entry i of NeironActionList as its neuron component, or null when that object is gone or
    // has none. The direction computation reads every active neuron's charge at each firing.
    const NeironScript* activeNeiron(std::size_t i) const;
    // Adds a neuron to the active list unless it is listed, and takes it off again.
    void addActive(ObjectRef neuron, NeironScript* script);
    void removeActive(ObjectRef neuron);

    // A copy names the source's neurons: they are looked up again on first use.
    void onCreate() { active_.clear(); }

  private:
    // The components of the active list's entries, at the same indexes. The list is public,
    // so an entry is only trusted while it names the same object and that object lives
    // (components are never taken off a live object).
    struct ActiveEntry {
        ObjectRef neuron;
        const NeironScript* script = nullptr;
    };
    mutable std::vector<ActiveEntry> active_;
};

}  // namespace nw
