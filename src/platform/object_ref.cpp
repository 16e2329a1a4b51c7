/*
 * Turns calls on a small slot-and-generation handle into reads and writes on the current World.
 * The handle caches nothing: the record is looked up afresh on each use, and readers that find
 * none return a neutral value such as zero, identity or a null handle. World-space values are
 * derived on demand from the parent chain, while setters store local values and then report the
 * change through transformChanged. The component functions work by key instead, reading flags in
 * the pool of their type and handing routines to the world's scheduler.
 */
#include "platform/object_ref.hpp"

#include "platform/world.hpp"

namespace nw {

namespace {
// Fetched on every call, so a handle is resolved against whichever world is current at that moment
// and must be used with the world it came from.
World& w() {
    return World::current();
}
}  // namespace

bool ObjectRef::alive() const {
    // The generation test comes first, so a default-constructed handle is answered without asking
    // for a world at all.
    return generation_ != 0 && w().record(*this) != nullptr;
}

Atom ObjectRef::name() const {
    const auto* r = w().record(*this);
    return r ? r->name : Atom{};
}
void ObjectRef::setName(Atom name) const {
    w().setName(*this, name);
}
Atom ObjectRef::tag() const {
    const auto* r = w().record(*this);
    return r ? r->tag : Atom{};
}
void ObjectRef::setTag(Atom tag) const {
    w().setTag(*this, tag);
}
std::uint32_t ObjectRef::layer() const {
    const auto* r = w().record(*this);
    return r ? r->layer : 0;
}
void ObjectRef::setLayer(std::uint32_t layer) const {
    if (auto* r = w().record(*this)) {
        // The mask wraps out-of-range layers, so 33 is stored as 1. PhysicsWorld aborts on a layer
        // above 31, and this keeps such a value from reaching it.
        r->layer = static_cast<std::uint8_t>(layer & 31u);
        w().transformChanged(*this);  // colliders re-read their layer
    }
}
bool ObjectRef::activeSelf() const {
    const auto* r = w().record(*this);
    return r && r->activeSelf;
}
bool ObjectRef::activeInHierarchy() const {
    const auto* r = w().record(*this);
    return r && r->activeInHierarchy;
}
void ObjectRef::setActive(bool active) const {
    w().setActive(*this, active);
}

Mat4 ObjectRef::localToWorld() const {
    return w().localToWorld(*this);
}

Vec3 ObjectRef::position() const {
    const auto* r = w().record(*this);
    if (!r) return Vec3(0);
    // A root's local position already is its world position, which saves building a matrix; for a
    // child, the matrix's fourth column holds the translation.
    if (r->parent == World::kNone) return r->localPosition;
    return Vec3(localToWorld()[3]);
}

void ObjectRef::setPosition(Vec3 p) const {
    auto* r = w().record(*this);
    if (!r) return;
    if (r->parent == World::kNone) {
        r->localPosition = p;
    } else {
        // The world point is taken back through the parent's matrix, which must be invertible. The
        // w of 1 makes the translation count: if the matrix doubles and then moves by (10, 0, 0),
        // p = (14, 0, 0) is stored as (2, 0, 0).
        const Mat4 parentWorld = w().localToWorld(w().refOf(r->parent));
        r->localPosition = Vec3(glm::inverse(parentWorld) * Vec4(p, 1.0f));
    }
    w().transformChanged(*this);
}

Quat ObjectRef::rotation() const {
    const auto* r = w().record(*this);
    if (!r) return Quat(1, 0, 0, 0);
    Quat q = w().localRotationOf(index_);
    // Each ancestor multiplies on the left, giving root * ... * parent * own; the order matters
    // because rotations do not commute. The walk relies on every parent slot naming a live record,
    // as p is read untested.
    for (std::uint32_t s = r->parent; s != World::kNone;) {
        const auto* p = w().record(w().refOf(s));
        q = w().localRotationOf(s) * q;
        s = p->parent;
    }
    return q;
}

void ObjectRef::setRotation(Quat q) const {
    auto* r = w().record(*this);
    if (!r) return;
    const Quat parentRot =
        r->parent == World::kNone ? Quat(1, 0, 0, 0) : w().refOf(r->parent).rotation();
    // World rotation is parentRot * local, so the local part is inverse(parentRot) * q: under a
    // parent turned 90 degrees about y, a q of 120 about y is stored as 30. Normalizing stops
    // rounding errors from building up.
    w().setLocalRotationOf(index_, glm::normalize(glm::inverse(parentRot) * q));
    w().transformChanged(*this);
}

Vec3 ObjectRef::localPosition() const {
    const auto* r = w().record(*this);
    return r ? r->localPosition : Vec3(0);
}
void ObjectRef::setLocalPosition(Vec3 p) const {
    if (auto* r = w().record(*this)) {
        r->localPosition = p;
        w().transformChanged(*this);
    }
}
Quat ObjectRef::localRotation() const {
    const auto* r = w().record(*this);
    return r ? w().localRotationOf(index_) : Quat(1, 0, 0, 0);
}
void ObjectRef::setLocalRotation(Quat q) const {
    if (w().record(*this)) {
        w().setLocalRotationOf(index_, q);
        w().transformChanged(*this);
    }
}
Vec3 ObjectRef::localScale() const {
    const auto* r = w().record(*this);
    return r ? w().localScaleOf(index_) : Vec3(1);
}
void ObjectRef::setLocalScale(Vec3 s) const {
    w().setLocalScale(*this, s);
}
Vec3 ObjectRef::lossyScale() const {
    const auto* r = w().record(*this);
    if (!r) return Vec3(1);
    // Scales are multiplied axis by axis and the rotations between levels are ignored, so this is
    // exact only while those keep the axes aligned. (2, 1, 1) under (3, 1, 1) gives (6, 1, 1).
    Vec3 s = w().localScaleOf(index_);
    for (std::uint32_t p = r->parent; p != World::kNone;) {
        const auto* pr = w().record(w().refOf(p));
        s *= w().localScaleOf(p);
        p = pr->parent;
    }
    return s;
}

Vec3 ObjectRef::forward() const {
    return rotation() * Vec3(0, 0, 1);
}
Vec3 ObjectRef::right() const {
    return rotation() * Vec3(1, 0, 0);
}
Vec3 ObjectRef::up() const {
    return rotation() * Vec3(0, 1, 0);
}

ObjectRef ObjectRef::parent() const {
    const auto* r = w().record(*this);
    return r && r->parent != World::kNone ? w().refOf(r->parent) : ObjectRef{};
}
void ObjectRef::setParent(ObjectRef parent, bool keepWorldTransform) const {
    w().setParent(*this, parent, keepWorldTransform);
}
std::uint32_t ObjectRef::childCount() const {
    std::uint32_t n = 0;
    forEachChild([&](ObjectRef) { ++n; });
    return n;
}
// Visits all children even after the match, so a loop over child(i) is quadratic; prefer
// forEachChild. An index past the end gives a null handle.
ObjectRef ObjectRef::child(std::uint32_t index) const {
    ObjectRef found;
    std::uint32_t i = 0;
    forEachChild([&](ObjectRef c) {
        if (i++ == index) found = c;
    });
    return found;
}

void ObjectRef::send(const MessageId& m) const {
    w().send(*this, m, MessageArg::none());
}
void ObjectRef::send(const MessageId& m, float v) const {
    w().send(*this, m, MessageArg::of(v));
}
void ObjectRef::send(const MessageId& m, Vec2 v) const {
    w().send(*this, m, MessageArg::of(v));
}
void ObjectRef::send(const MessageId& m, ObjectRef v) const {
    w().send(*this, m, MessageArg::of(v));
}

namespace detail {

Component* findComponent(ObjectRef object, ComponentType type) {
    World& world = w();
    const World::Record* r = world.record(object);
    if (!r) return nullptr;
    PoolBase* p = world.poolOf(type);
    if (!p) return nullptr;
    // The predicate accepts a slot only while its pool marks it live. ObjectRef::get casts the
    // result statically, so the type id must be that of T.
    const std::uint32_t slot =
        r->components.find(type, [&](std::uint32_t s) { return p->flags(s) & kSlotLive; });
    return slot != ComponentList::kNoSlot ? p->at(slot) : nullptr;
}

ObjectRef firstChild(ObjectRef object) {
    // firstChildOf takes a bare slot without a generation, so this check keeps a stale handle from
    // listing the children of the slot's next occupant.
    if (!w().record(object)) return {};
    const std::uint32_t c = w().firstChildOf(object.index());
    return c != World::kNone ? w().refOf(c) : ObjectRef{};
}

// forEachChild asks for this before running its callback, so the callback may move or destroy the
// current child without losing the walk's place. Roots have no siblings here.
ObjectRef nextSibling(ObjectRef object) {
    const World::Record* r = w().record(object);
    if (!r || r->parent == World::kNone) return {};
    const std::uint32_t c = w().nextChildOf(object.index());
    return c != World::kNone ? w().refOf(c) : ObjectRef{};
}

}  // namespace detail

// --- Component ---------------------------------------------------------------------------------

ObjectRef Component::gameObject() const {
    return World::current().ownerOf(*this);
}

// Reads the component's own switch only; an enabled component may still sit on an inactive object.
bool Component::enabled() const {
    const ComponentKey k = key();
    PoolBase* p = World::current().poolOf(k.type);
    return p && (p->flags(k.slot) & kSlotEnabled);
}

// Changes a single bit, since the live and active flags share the same byte and must survive.
void Component::setEnabled(bool enabled) {
    const ComponentKey k = key();
    PoolBase* p = World::current().poolOf(k.type);
    if (!p) return;
    if (enabled)
        p->flags(k.slot) |= kSlotEnabled;
    else
        p->flags(k.slot) &= static_cast<std::uint8_t>(~kSlotEnabled);
}

void Component::startRoutine(Atom name, Routine routine) {
    // A routine of a destroyed or inactive object does not start, as in a game engine. The
    // pool's flags of a live component whose object is in play say so without the object's
    // record, which a routine started from a hook or another routine has not otherwise touched.
    // They are set only while the object is in play and cleared as it leaves, but a component
    // still being added has them unset: then the record answers.
    World& w = World::current();
    const ComponentKey k = key();
    PoolBase* pool = w.poolOf(k.type);
    constexpr std::uint8_t kInPlay = kSlotLive | kSlotActive;
    const bool inPlay = pool && (pool->flags(k.slot) & kInPlay) == kInPlay;
    // A refused routine is destroyed along with the parameter, without having been handed to the
    // scheduler.
    if (!inPlay && !gameObject().activeInHierarchy()) return;
    w.routines().start(k, object_, name, std::move(routine), pool);
}
void Component::stopRoutines(Atom name) {
    World::current().routines().stop(key(), object_, name);
}
void Component::stopAllRoutines() {
    World::current().routines().stopAll(key(), object_);
}
bool Component::isRoutineRunning(Atom name) const {
    return World::current().routines().isRunning(key(), object_, name);
}

// Returning void leaves the coroutine suspended and control goes back to its resumer. The wait is
// filed under the promise's record, which must therefore be set before the routine first waits.
void WaitSeconds::await_suspend(Routine::Handle h) const {
    World::current().routines().scheduleWait(h.promise().record, seconds);
}

}  // namespace nw
