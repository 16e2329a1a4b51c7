#pragma once
// Counts of what a network holds, for the headless summary line and the trace.

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/world.hpp"

namespace nw {

struct NetworkCounts {
    std::size_t neurons = 0, synapses = 0, areas = 0, rules = 0, active = 0;
};

NetworkCounts countNetwork(World& world);
std::string summaryLine(const NetworkCounts& c);

// Writes a row "time,neuron,active" each time a neuron's active flag is seen to change.
class ActivityTrace {
  public:
    bool open(const std::string& path, std::string& error);
    void sample(World& world);
    bool close(std::string& error);

  private:
    std::FILE* file_ = nullptr;
    std::vector<std::int8_t> lastByIndex_;  // by IndexNeiron: -1 unseen, 0, 1
};

}  // namespace nw
