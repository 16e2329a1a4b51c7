#include "platform/collider_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace nw {

ColliderGeometry ColliderGeometry::sphere(Vec3 localCenter, float localRadius, Vec3 position,
                                          Quat rotation, Vec3 lossyScale) {
    const Vec3 s = glm::abs(lossyScale);
    ColliderGeometry g;
    g.shape = Shape::Sphere;
    g.center = position + rotation * (lossyScale * localCenter);
    g.radius = std::abs(localRadius) * std::max({s.x, s.y, s.z});
    g.halfExtents = Vec3(g.radius);
    g.rotation = rotation;
    return g;
}

ColliderGeometry ColliderGeometry::box(Vec3 localCenter, Vec3 localSize, Vec3 position,
                                       Quat rotation, Vec3 lossyScale) {
    ColliderGeometry g;
    g.shape = Shape::Box;
    g.center = position + rotation * (lossyScale * localCenter);
    g.halfExtents = glm::abs(localSize * lossyScale) * 0.5f;
    g.radius = glm::length(g.halfExtents);
    g.rotation = rotation;
    return g;
}

Aabb worldBounds(const ColliderGeometry& g) {
    if (g.shape == ColliderGeometry::Shape::Sphere) {
        return {g.center - Vec3(g.radius), g.center + Vec3(g.radius)};
    }
    // The bounds of the eight corners: each world axis reaches as far as the sum of the
    // absolute projections of the three box axes onto it.
    const glm::mat3 m = glm::mat3_cast(g.rotation);
    const Vec3 e = glm::abs(m[0]) * g.halfExtents.x + glm::abs(m[1]) * g.halfExtents.y +
                   glm::abs(m[2]) * g.halfExtents.z;
    return {g.center - e, g.center + e};
}

namespace {

// A point in the box's own frame, with the box centre at the origin.
Vec3 toBoxLocal(const ColliderGeometry& g, Vec3 world) {
    return glm::conjugate(g.rotation) * (world - g.center);
}

float lengthSquared(Vec3 v) {
    return glm::dot(v, v);
}

}  // namespace

bool overlapsSphere(const ColliderGeometry& g, Vec3 sphereCenter, float sphereRadius) {
    if (g.shape == ColliderGeometry::Shape::Sphere) {
        return sphereOverlapsSphere(g.center, g.radius, sphereCenter, sphereRadius);
    }
    const Vec3 p = toBoxLocal(g, sphereCenter);
    const Vec3 closest = glm::clamp(p, -g.halfExtents, g.halfExtents);
    return lengthSquared(p - closest) <= sphereRadius * sphereRadius;
}

bool containsPoint(const ColliderGeometry& g, Vec3 point) {
    if (g.shape == ColliderGeometry::Shape::Sphere) {
        return lengthSquared(point - g.center) <= g.radius * g.radius;
    }
    const Vec3 p = glm::abs(toBoxLocal(g, point));
    return p.x <= g.halfExtents.x && p.y <= g.halfExtents.y && p.z <= g.halfExtents.z;
}

namespace {

std::optional<float> rayBox(const ColliderGeometry& g, const Ray& ray, float maxDistance) {
    const Quat inv = glm::conjugate(g.rotation);
    const Vec3 o = inv * (ray.origin - g.center);
    const Vec3 d = inv * ray.direction;
    const Vec3& h = g.halfExtents;

    // Slab test over the whole line. The entry must not lie behind the origin: an origin inside
    // the box, or on its surface heading out, enters at a negative distance and does not hit.
    float tEnter = -std::numeric_limits<float>::infinity();
    float tLeave = std::numeric_limits<float>::infinity();
    for (int axis = 0; axis < 3; ++axis) {
        if (d[axis] == 0.0f) {
            // Parallel to this pair of faces: inside the slab for the whole line, or never.
            if (std::abs(o[axis]) > h[axis]) return std::nullopt;
            continue;
        }
        const float invD = 1.0f / d[axis];
        float t0 = (-h[axis] - o[axis]) * invD;
        float t1 = (h[axis] - o[axis]) * invD;
        if (t0 > t1) std::swap(t0, t1);
        tEnter = std::max(tEnter, t0);
        tLeave = std::min(tLeave, t1);
        if (tEnter > tLeave) return std::nullopt;
    }
    // A zero direction leaves the entry at minus infinity: no hit.
    if (!(tEnter >= 0.0f) || tEnter > maxDistance) return std::nullopt;
    return tEnter;
}

}  // namespace

std::optional<float> raycastSphere(Vec3 center, float radius, const Ray& ray, float maxDistance) {
    if (!(maxDistance >= 0)) return std::nullopt;
    const Vec3 m = ray.origin - center;
    const float b = glm::dot(m, ray.direction);
    const float c = lengthSquared(m) - radius * radius;
    // Origin inside (c < 0): no hit by the inside rule, whatever the direction. Origin outside
    // or on the surface (c >= 0) and heading away (b > 0): no hit.
    if (c < 0 || b > 0) return std::nullopt;
    const float discriminant = b * b - c;
    if (discriminant < 0) return std::nullopt;
    const float t = std::max(0.0f, -b - std::sqrt(discriminant));
    if (t > maxDistance) return std::nullopt;
    return t;
}

std::optional<float> raycast(const ColliderGeometry& g, const Ray& ray, float maxDistance) {
    if (!(maxDistance >= 0)) return std::nullopt;
    return g.shape == ColliderGeometry::Shape::Sphere
               ? raycastSphere(g.center, g.radius, ray, maxDistance)
               : rayBox(g, ray, maxDistance);
}

}  // namespace nw
