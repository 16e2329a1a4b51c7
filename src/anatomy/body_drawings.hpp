#pragma once
// Schematic front views of the six body systems, drawn as outlines in code, and the point on
// each drawing where every part of the system's info table sits (its label's leader ends there).

#include <span>

#include "anatomy/sketch.hpp"
#include "platform/math_types.hpp"

namespace nw {

enum class BodySystem { Skeleton, Muscles, Heart, Lungs, Digestive, Circulatory };

inline constexpr int kBodySystemCount = 6;

// Every drawing uses this design size; x = 190 is the body's midline. The figure faces the
// viewer, so the body's right side is on the left of the picture.
inline constexpr Vec2 kBodyDrawingSize{380, 630};

void drawBodySystem(BodySystem system, const sketch::Frame& frame);

// One point per entry of the system's info table, in the table's order, in drawing coordinates.
std::span<const Vec2> partAnchors(BodySystem system);

}  // namespace nw
