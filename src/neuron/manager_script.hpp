#pragma once
// The network editor's component on the object "Manager". Every creator of a neuron (editor,
// growth, layered generator) takes the next index from it, so indexes stay unique while a
// network is loaded.

#include <cstdint>

#include "platform/component.hpp"

namespace nw {

struct ManagerScript : Component {
    // The last neuron index given out; the next neuron gets this plus one.
    std::int32_t EndIndexNeiron = 0;
};

}  // namespace nw
