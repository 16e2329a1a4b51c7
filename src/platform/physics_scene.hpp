#pragma once
// The physics queries in scene terms: hits are objects, colliders follow their objects'
// transforms, layers and activity, and every query first brings moved colliders up to date.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/math_types.hpp"
#include "platform/object_ref.hpp"
#include "platform/physics_world.hpp"

namespace nw {

class World;
struct Collider;

struct SceneRayHit {
    ObjectRef object;
    float distance = 0;
    Vec3 point{0};
};

class PhysicsScene {
  public:
    explicit PhysicsScene(World& world) : world_(world) {}

    std::optional<SceneRayHit> raycast(const Ray& ray, float maxDistance, std::uint32_t mask);
    bool checkSphere(Vec3 center, float radius, std::uint32_t mask);
    // Objects whose colliders overlap the sphere, in their creation order.
    void overlapSphere(Vec3 center, float radius, std::uint32_t mask, std::vector<ObjectRef>& out);
    // A hint for a caller about to make an object with a sphere collider there: starts loading
    // the index entries it will be filed in. Changes nothing.
    void prefetchPlace(Vec3 center, float radius) const {
        physics_.prefetchPlace({center - Vec3(radius), center + Vec3(radius)});
    }
    // Readies many overlap queries about to be asked inside `region` with `mask`, until
    // releaseRegion(); see PhysicsWorld::prepareRegion. Answers are the same either way.
    void prepareRegion(const Aabb& region, std::uint32_t mask, std::size_t toCome = 0) {
        flush();
        if (preparedRegions) physics_.prepareRegion(region, mask, toCome);
    }
    void releaseRegion() { physics_.releaseRegion(); }
    void packRegion() {
        flush();
        physics_.packRegion();
    }
    // Off: every query walks the grid, as a reference for the prepared answers.
    bool preparedRegions = true;

    // The collider's world axis-aligned bounds; none when the object has no live collider.
    std::optional<Aabb> bounds(ObjectRef object);

    // Makes room for this many colliders in all, for a caller about to create many at once.
    void reserve(std::size_t colliders) { physics_.reserve(colliders); }

    PhysicsWorld& raw() { return physics_; }

    // --- used by Collider and World ---
    void registerCollider(Collider& c);
    void unregisterCollider(Collider& c);
    void objectChanged(ObjectRef object);
    void flush();

  private:
    // `o` is the collider's object.
    void sync(Collider& c, ObjectRef o);
    static std::uint64_t pack(ObjectRef r) {
        return (std::uint64_t{r.index()} << 32) | r.generation();
    }
    ObjectRef unpack(std::uint64_t v) const;

    World& world_;
    PhysicsWorld physics_;
    std::vector<ObjectRef> dirty_;
    std::vector<OverlapHit> scratch_;
};

}  // namespace nw
