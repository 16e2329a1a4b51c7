#pragma once
// The synapses' pulse walk at a chosen vector width, for tests that hold every width to the same
// result whichever one this processor's walk picks.

#include <cstdint>

#include "neuron/sinaps_script.hpp"

namespace nw::detail {

// Whether this processor can run the walk `lanes` synapses at a time (16, 32 or 64).
bool pulseWidthSupported(unsigned lanes);
// One physics step of the pulses of the first `count` synapses of the block, given their pool
// flags, `lanes` at a time; whether any line's look changed. The width must be supported.
bool pulseBlockAtWidth(SinapsScript::HotBlock& block, const std::uint8_t* flags,
                       std::uint32_t count, unsigned lanes);

}  // namespace nw::detail
