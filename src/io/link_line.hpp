#pragma once
// The link line that receptor elements, entry letters and output elements draw from themselves
// to their target neuron.

#include "platform/math_types.hpp"
#include "platform/object_ref.hpp"

namespace nw {

struct LineRenderer;

// First end at the element, second at the target, or at the element itself when there is no
// target (a destroyed target counts as none), so an unlinked element shows no line.
void resetLinkEnds(ObjectRef element, ObjectRef target);

// Both ends of the element's line in one colour; nothing when the element has no line.
void paintLinkLine(ObjectRef element, Rgba8 color);

}  // namespace nw
