#include "platform/physics_scene.hpp"

#include "platform/collider.hpp"
#include "platform/collider_geometry.hpp"
#include "platform/world.hpp"

namespace nw {

namespace {

ColliderGeometry geometryOf(const Collider& c, ObjectRef o) {
    if (c.shape == Collider::Shape::Sphere)
        return ColliderGeometry::sphere(c.center, c.radius, o.position(), o.rotation(),
                                        o.lossyScale());
    return ColliderGeometry::box(c.center, c.size, o.position(), o.rotation(), o.lossyScale());
}

}  // namespace

ObjectRef PhysicsScene::unpack(std::uint64_t v) const {
    ObjectRef r = world_.refOf(static_cast<std::uint32_t>(v >> 32));
    // A hit is only reported for live colliders, and a destroyed object unregisters its
    // collider at once, so the generation always matches here.
    return r.generation() == static_cast<std::uint32_t>(v) ? r : ObjectRef{};
}

// A new collider enters the index at the next flush, where its object then stands: a clone is
// created at its template's place and moved right after, and filing thousands of clones in the
// template's cell first would make every later move scan that crowded cell.
void PhysicsScene::registerCollider(Collider& c) {
    c.id = {};
    const World::Record* rec = world_.record(c.gameObject());
    if (!rec || rec->isTemplate) return;
    dirty_.push_back(c.gameObject());
}

void PhysicsScene::unregisterCollider(Collider& c) {
    if (!c.id.isNull()) physics_.destroy(c.id);
    c.id = {};
}

void PhysicsScene::objectChanged(ObjectRef object) {
    // A clone is listed when its collider is made and again when it is placed, right after:
    // the flush brings it up to date once, whatever happened to it in between.
    if (!dirty_.empty() && dirty_.back() == object) return;
    // Every synapse made and placed passes here, nearly none with a collider: the typed
    // look-up of this world is a fraction of a general one.
    if (world_.get<Collider>(object)) dirty_.push_back(object);
}

void PhysicsScene::sync(Collider& c, ObjectRef o) {
    const World::Record* rec = world_.record(o);
    if (!rec || rec->isTemplate) return;
    const std::uint32_t layer = o.layer();
    const bool enabled = o.activeInHierarchy();
    if (c.id.isNull()) {
        c.id = physics_.create(pack(o), rec->serial, layer, geometryOf(c, o));
        if (!enabled) physics_.setEnabled(c.id, false);
        return;
    }
    physics_.update(c.id, geometryOf(c, o));
    if (physics_.layer(c.id) != layer) physics_.setLayer(c.id, layer);
    if (physics_.enabled(c.id) != enabled) physics_.setEnabled(c.id, enabled);
}

void PhysicsScene::flush() {
    // Index by position: sync may be asked for the same object many times in one batch.
    for (std::size_t i = 0; i < dirty_.size(); ++i)
        if (Collider* c = world_.get<Collider>(dirty_[i])) sync(*c, dirty_[i]);
    dirty_.clear();
}

std::optional<SceneRayHit> PhysicsScene::raycast(const Ray& ray, float maxDistance,
                                                 std::uint32_t mask) {
    flush();
    auto hit = physics_.raycast(ray, maxDistance, mask);
    if (!hit) return std::nullopt;
    return SceneRayHit{unpack(hit->owner), hit->distance, hit->point};
}

bool PhysicsScene::checkSphere(Vec3 center, float radius, std::uint32_t mask) {
    flush();
    return physics_.checkSphere(center, radius, mask);
}

void PhysicsScene::overlapSphere(Vec3 center, float radius, std::uint32_t mask,
                                 std::vector<ObjectRef>& out) {
    flush();
    physics_.overlapSphere(center, radius, mask, scratch_);
    out.clear();
    // A hit is a live collider, whose object is alive under the generation it was filed with
    // (see unpack): its reference needs no look at its record. The caller is about to read the
    // records all the same, spread over the whole object table in a wide query: they are asked
    // for now, so that the misses overlap with one another and with what the caller does first.
    for (const OverlapHit& h : scratch_) {
        world_.prefetchSlot(static_cast<std::uint32_t>(h.owner >> 32));
        out.push_back(ObjectRef(static_cast<std::uint32_t>(h.owner >> 32),
                                static_cast<std::uint32_t>(h.owner)));
    }
}

std::optional<Aabb> PhysicsScene::bounds(ObjectRef object) {
    flush();
    const Collider* c = world_.get<Collider>(object);
    if (!c || c->id.isNull()) return std::nullopt;
    return physics_.bounds(c->id);
}

void Collider::onCreate() {
    id = {};
    world().physics().registerCollider(*this);
}
void Collider::onDestroy() {
    world().physics().unregisterCollider(*this);
}
void Collider::refresh() {
    world().physics().objectChanged(gameObject());
}

}  // namespace nw
