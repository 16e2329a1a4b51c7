#pragma once
// The vector operations of the direction computation, with the exact cut-offs the learning rules
// are tuned to: a neuron's trend, its novelty memory and the angles between them all go through
// these, so that a pull too weak to have a direction reads as none rather than as noise.

#include "platform/math_types.hpp"

namespace nw {

// v scaled to unit length; a vector of length 0.00001 or less has no direction and gives zero.
// Inline: the direction computation takes one per active neuron of the area at every firing.
inline Vec3 directionOf(Vec3 v) {
    const float length = glm::length(v);
    if (length > 1e-05f) return v / length;
    return Vec3(0);
}

// The unsigned angle between a and b in degrees, 0..180. Two vectors whose lengths multiply to
// less than 1e-15 are too short to have an angle and give 0.
float angleBetween(Vec3 a, Vec3 b);
// The same angle in two steps, for callers that mostly only compare angles: the cosine (in
// double, 1 for vectors too short to have an angle, NaN where a coordinate is not a number),
// which falls as the angle grows, and the angle in degrees of such a cosine.
// angleBetween(a, b) == angleOfCosine(cosineBetween(a, b)), bit for bit.
double cosineBetween(Vec3 a, Vec3 b);
float angleOfCosine(double cosine);
// The cosine, in double, of an angle in degrees.
double cosineOfAngle(float degrees);

// True when the squared length is below 1e-10.
bool isNearZero(Vec3 v);

// Turns a toward b by the fraction t of the angle between them, interpolating the length
// linearly, so unit vectors stay unit vectors. Opposite vectors are turned about an axis
// perpendicular to both; when either vector has no direction the two are blended linearly.
Vec3 turnToward(Vec3 a, Vec3 b, float t);

}  // namespace nw
