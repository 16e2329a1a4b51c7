#include "platform/physics_scene.hpp"

#include "platform/collider.hpp"
#include "platform/collider_geometry.hpp"
#include "platform/world.hpp"

namespace nw {

namespace {

ColliderGeometry geometryOf(const Collider& c) {
    const ObjectRef o = c.gameObject();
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

void PhysicsScene::registerCollider(Collider& c) {
    const ObjectRef o = c.gameObject();
    const World::Record* rec = world_.record(o);
    if (!rec || rec->isTemplate) return;
    c.id = physics_.create(pack(o), rec->serial, o.layer(), geometryOf(c));
    physics_.setEnabled(c.id, rec->activeInHierarchy);
}

void PhysicsScene::unregisterCollider(Collider& c) {
    if (!c.id.isNull()) physics_.destroy(c.id);
    c.id = {};
}

void PhysicsScene::objectChanged(ObjectRef object) {
    if (object.get<Collider>()) dirty_.push_back(object);
}

void PhysicsScene::sync(Collider& c) {
    if (c.id.isNull()) return;
    const ObjectRef o = c.gameObject();
    physics_.update(c.id, geometryOf(c));
    physics_.setLayer(c.id, o.layer());
    physics_.setEnabled(c.id, o.activeInHierarchy());
}

void PhysicsScene::flush() {
    for (ObjectRef o : dirty_)
        if (Collider* c = o.get<Collider>()) sync(*c);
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
    for (const OverlapHit& h : scratch_)
        out.push_back(unpack(h.owner));
}

std::optional<Aabb> PhysicsScene::bounds(ObjectRef object) {
    flush();
    const Collider* c = object.get<Collider>();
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
