/*
 * Counts what a world holds and records when neurons switch on or off. The counts come from walks
 * over the neuron pool, the synapse pool and the tagged areas, and are then joined into one line
 * of text. The trace is opened, sampled once per frame and closed, and it compares each neuron
 * with the flag remembered for its index.
 */
#include "app/network_stats.hpp"

#include "neuron/neiron_script.hpp"
#include "neuron/sinaps_script.hpp"
#include "scripting/manager_scripting.hpp"

namespace nw {

NetworkCounts countNetwork(World& world) {
    NetworkCounts c;
    world.pool<NeironScript>().forEachActive([&](NeironScript& n) {
        ++c.neurons;
        if (n.ActionN()) ++c.active;
    });
    world.pool<SinapsScript>().forEachActive([&](SinapsScript&) { ++c.synapses; });
    world.forEachWithTag(Atom("Area"), [&](ObjectRef) { ++c.areas; });
    // The rule count stays 0 when there is no "Manager" or it carries no ManagerScripting.
    if (ObjectRef manager = world.find("Manager"))
        if (const ManagerScripting* rules = manager.get<ManagerScripting>())
            c.rules = rules->ListScript.size();
    return c;
}

std::string summaryLine(const NetworkCounts& c) {
    return "neurons " + std::to_string(c.neurons) + ", synapses " + std::to_string(c.synapses) +
           ", areas " + std::to_string(c.areas) + ", rules " + std::to_string(c.rules) +
           ", active " + std::to_string(c.active);
}

bool ActivityTrace::open(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = "cannot write the trace file '" + path + "'";
        return false;
    }
    std::fputs("time,neuron,active\n", file_);
    return true;
}

void ActivityTrace::sample(World& world) {
    // Without an open file this does nothing, so the frame loop can call it whether or not a trace
    // was asked for.
    if (!file_) return;
    const double t = world.frameTime();
    world.pool<NeironScript>().forEachActive([&](NeironScript& n) {
        // A negative index would turn into a huge size in the cast below.
        if (n.IndexNeiron < 0) return;
        const auto index = static_cast<std::size_t>(n.IndexNeiron);
        // Index 5 on an empty table grows it to 6 entries, with 0 to 4 marked unseen.
        if (lastByIndex_.size() <= index) lastByIndex_.resize(index + 1, -1);
        const std::int8_t now = n.ActionN() ? 1 : 0;
        std::int8_t& last = lastByIndex_[index];
        // A neuron first seen inactive has not changed; first seen active, it has.
        if (last == now || (last == -1 && now == 0)) {
            last = now;
            return;
        }
        last = now;
        std::fprintf(file_, "%.4f,%d,%d\n", t, n.IndexNeiron, static_cast<int>(now));
    });
}

bool ActivityTrace::close(std::string& error) {
    if (!file_) return true;
    // Closing flushes the buffered rows, so a write failure may first show here. The handle is
    // dropped either way, because a stream cannot be used after fclose.
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!ok) error = "the trace file could not be completed";
    return ok;
}

}  // namespace nw
