#pragma once
// The sum of the pulls of an area's active neurons at a chosen vector width, for tests that hold
// every width to the same result whichever one this processor's sum picks.

#include <cstddef>
#include <cstring>

#include "platform/math_types.hpp"

namespace nw::detail {

// The places of an active list as the sum reads them: positions by coordinate, and where each
// charge lies, as a pointer every `stride` bytes from `charges` (the list keeps them among what
// it knows of each place); `count` of each.
struct PullColumns {
    const float* xs;
    const float* ys;
    const float* zs;
    const unsigned char* charges;
    std::size_t stride;
    std::size_t count;

    const float* charge(std::size_t i) const {
        const float* p;
        std::memcpy(&p, charges + i * stride, sizeof p);
        return p;
    }
};

// Whether this processor can work out the directions `lanes` places at a time (4 or 8).
bool pullWidthSupported(unsigned lanes);
// The sum over the places, in their order, of charge * directionOf(position - P), `lanes` at a
// time. The width must be supported.
Vec3 pullAtWidth(const PullColumns& columns, Vec3 P, unsigned lanes);

}  // namespace nw::detail
