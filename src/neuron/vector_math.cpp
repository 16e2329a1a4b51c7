#include "neuron/vector_math.hpp"

#include <algorithm>
#include <cmath>

namespace nw {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr double kPi = 3.141592653589793;

using DVec3 = glm::dvec3;

// Any unit vector perpendicular to the unit vector u: crossed with the coordinate axis it leans
// on least, so the product is never short.
DVec3 perpendicularTo(const DVec3& u) {
    const DVec3 ax = std::abs(u.x) < 0.5 ? DVec3(1, 0, 0) : DVec3(0, 1, 0);
    return glm::normalize(glm::cross(u, ax));
}

}  // namespace

double cosineBetween(Vec3 a, Vec3 b) {
    // In double: near 0 and 180 degrees acos is steep, and a float cosine one unit off in its
    // last place would read a reversed trend as 179.98 degrees.
    const DVec3 da(a), db(b);
    const double lengths = std::sqrt(glm::dot(da, da) * glm::dot(db, db));
    if (lengths < 1e-15) return 1;
    return std::clamp(glm::dot(da, db) / lengths, -1.0, 1.0);
}

float angleOfCosine(double cosine) {
    return static_cast<float>(std::acos(cosine) * kDegreesPerRadian);
}

double cosineOfAngle(float degrees) {
    return std::cos(double(degrees) / kDegreesPerRadian);
}

float angleBetween(Vec3 a, Vec3 b) {
    return angleOfCosine(cosineBetween(a, b));
}

bool isNearZero(Vec3 v) {
    return glm::dot(v, v) < 1e-10f;
}

Vec3 turnToward(Vec3 a, Vec3 b, float t) {
    // Worked in double: the novelty memory is turned a little at every computation, and a
    // float acos near 0 or 180 degrees would make small turns jitter.
    const DVec3 da(a), db(b);
    const double la = glm::length(da), lb = glm::length(db);
    const double td = t;
    if (la <= 1e-12 || lb <= 1e-12) return Vec3(da + (db - da) * td);
    const DVec3 ua = da / la, ub = db / lb;
    const double length = la + (lb - la) * td;
    const double cosine = std::clamp(glm::dot(ua, ub), -1.0, 1.0);
    // The part of b square to a gives the plane of the turn; when it vanishes the vectors are
    // parallel (nothing to turn) or opposite (every perpendicular plane is as good).
    const DVec3 across = ub - ua * cosine;
    const double acrossLength = glm::length(across);
    DVec3 side;
    double angle;
    if (acrossLength > 1e-9) {
        side = across / acrossLength;
        angle = std::acos(cosine);
    } else if (cosine > 0) {
        return Vec3(ua * length);
    } else {
        side = perpendicularTo(ua);
        angle = kPi;
    }
    const double turned = angle * td;
    return Vec3((ua * std::cos(turned) + side * std::sin(turned)) * length);
}

}  // namespace nw
