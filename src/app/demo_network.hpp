#pragma once
// The demo network a newcomer sees at the first start: entry letters and receptors wired to
// summators, a module, an area of associative neurons that learn and grow, a white neuron and
// output elements that light up. Built with the same operations the editor uses.

#include "netfile/net_scene.hpp"
#include "platform/world.hpp"

namespace nw {

// Builds the demo into the network scene of `world` (its templates, "Manager" and blocks
// must be there). Returns the number of neurons made.
int buildDemoNetwork(World& world, const NetTemplates& templates);

}  // namespace nw
