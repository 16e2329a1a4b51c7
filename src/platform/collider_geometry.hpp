#pragma once
// The world-space shape of a collider and the exact tests the physics queries run against it.

#include <cstdint>
#include <optional>

#include "platform/math_types.hpp"

namespace nw {

struct ColliderGeometry {
    enum class Shape : std::uint8_t { Sphere, Box };

    Shape shape = Shape::Sphere;
    // World centre of the sphere or of the box.
    Vec3 center{0};
    // Sphere only: world radius.
    float radius = 0.5f;
    // Box only: half the size along the box's own axes, in world units.
    Vec3 halfExtents{0.5f};
    // Box only: orientation of the box's axes in the world.
    Quat rotation{1, 0, 0, 0};

    // Builders from a collider's local shape and its object's world transform. The local centre
    // is an offset in the object's frame, so it is scaled, then rotated, then moved. A sphere
    // stays a sphere under non-uniform scale: it takes the largest absolute scale component.
    static ColliderGeometry sphere(Vec3 localCenter, float localRadius, Vec3 position,
                                   Quat rotation, Vec3 lossyScale);
    static ColliderGeometry box(Vec3 localCenter, Vec3 localSize, Vec3 position, Quat rotation,
                                Vec3 lossyScale);
};

// World axis-aligned bounds; for a rotated box, the bounds of its eight corners.
Aabb worldBounds(const ColliderGeometry& g);

// Whether the collider and the sphere share at least one point (touching counts). Exact for
// oriented boxes: the sphere centre is clamped to the box in the box's own frame.
bool overlapsSphere(const ColliderGeometry& g, Vec3 sphereCenter, float sphereRadius);

// Whether the point lies in the collider or on its surface.
bool containsPoint(const ColliderGeometry& g, Vec3 point);

// Distance along the ray to where it enters the collider, when that is within [0, maxDistance].
// A ray whose origin lies strictly inside the collider does not hit it: picking from inside a
// volume must reach what lies beyond it. A ray starting on the surface and heading in hits at 0.
std::optional<float> raycast(const ColliderGeometry& g, const Ray& ray, float maxDistance);

// The same tests for a bare sphere, for callers that keep spheres outside a ColliderGeometry.
// Inline: the physics queries test every candidate of the cells they visit with it.
inline bool sphereOverlapsSphere(Vec3 a, float ra, Vec3 b, float rb) {
    const float r = ra + rb;
    const Vec3 d = a - b;
    return glm::dot(d, d) <= r * r;
}
std::optional<float> raycastSphere(Vec3 center, float radius, const Ray& ray, float maxDistance);

}  // namespace nw
