#include "platform/world.hpp"

#include "platform/gui.hpp"
#include "platform/physics_scene.hpp"

#include <algorithm>
#include <array>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

namespace nw {

namespace {
std::uint64_t nextWorldId() {
    static std::uint64_t next = 1;
    return next++;
}

// Whether two rotations are the same bit for bit, zeros' signs included; as two words, which a
// call to memcmp for every clone placed would cost more than.
bool sameBits(const Quat& a, const Quat& b) {
    static_assert(sizeof(Quat) == 2 * sizeof(std::uint64_t));
    const auto x = std::bit_cast<std::array<std::uint64_t, 2>>(a);
    const auto y = std::bit_cast<std::array<std::uint64_t, 2>>(b);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
}
}  // namespace

namespace detail {
ComponentType nextComponentType() {
    static ComponentType next = 1;  // 0 is no type
    if (next > Component::kMaxType) {
        // The program has a few dozen component classes; the base packs the type in a byte.
        std::fprintf(stderr, "neuroweave: more than %u component types\n",
                     unsigned{Component::kMaxType});
        std::abort();
    }
    return next++;
}
}  // namespace detail

World::World()
    : id_(nextWorldId()),
      transformLog_(std::make_unique<std::uint32_t[]>(kTransformLogSize)),
      physics_(std::make_unique<PhysicsScene>(*this)) {
    if (!current_) current_ = this;
    all_.push_back(this);
    transformListener_ = [this](ObjectRef r) { physics_->objectChanged(r); };
}

World::~World() {
    routines_.clear();
    physics_.reset();
    pools_.clear();
    records_.clear();
    if (current_ == this) current_ = nullptr;
    all_.erase(std::find(all_.begin(), all_.end(), this));
}

// --- records -------------------------------------------------------------------------------------

ObjectRef World::refOf(std::uint32_t slot) const {
    return ObjectRef(slot, records_[slot].generation);
}

std::uint32_t World::allocObject() {
    std::uint32_t slot;
    if (!freeObjects_.empty()) {
        slot = freeObjects_.back();
        freeObjects_.pop_back();
        const std::uint32_t gen = records_[slot].generation;
        records_[slot] = Record{};
        records_[slot].generation = gen;
    } else {
        slot = static_cast<std::uint32_t>(records_.size());
        records_.emplaceBack();
        // Objects made in a row take the records one after another, each its first write to
        // lines that a large build has long pushed out of the caches: the one a few ahead is
        // asked for now, so that its writes do not wait.
        if (const Record* ahead = records_.spareAt(kRecordsAhead)) {
            const auto* bytes = reinterpret_cast<const char*>(ahead);
            __builtin_prefetch(bytes, 1);
            __builtin_prefetch(bytes + sizeof(Record) - 1, 1);
        }
    }
    Record& r = records_[slot];
    r.alive = true;
    if (nextSerial_ == kNone) renumberSerials();
    r.serial = nextSerial_++;
    ++liveObjects_;
    return slot;
}

// Serials only order live objects, so when four billion creations have used them up the live
// ones are numbered again from 1 in the order they have: every comparison still comes out the
// same, and a record needs four bytes for its serial instead of eight.
void World::renumberSerials() {
    std::vector<std::uint32_t> live;
    live.reserve(liveObjects_);
    for (std::uint32_t s = 0; s < records_.size(); ++s)
        if (records_[s].alive) live.push_back(s);
    std::sort(live.begin(), live.end(), [this](std::uint32_t a, std::uint32_t b) {
        return records_[a].serial < records_[b].serial;
    });
    std::uint32_t next = 1;
    for (std::uint32_t s : live)
        records_[s].serial = next++;
    nextSerial_ = next;
}

// Chains keep objects of one name or tag in creation order, so "find" gives the earliest and
// "find all" needs no sort. Appending is the common case; re-tagging an old object walks back
// from the tail to its place.
void World::link(ChainTable& chains, std::uint32_t key, std::uint32_t slot,
                 std::uint32_t Record::*next, std::uint32_t Record::*prev) {
    Chain& c = chains[key];
    Record& r = records_[slot];
    std::uint32_t after = c.tail;
    while (after != kNone && records_[after].serial > r.serial)
        after = records_[after].*prev;
    r.*prev = after;
    if (after == kNone) {
        r.*next = c.head;
        c.head = slot;
    } else {
        r.*next = records_[after].*next;
        records_[after].*next = slot;
    }
    if (r.*next == kNone)
        c.tail = slot;
    else
        records_[r.*next].*prev = slot;
}

// A new object has the largest serial of all live ones, so it goes at the tail: nothing to
// walk back over, and no need to read the tail's serial.
inline void World::append(ChainTable& chains, std::uint32_t key, std::uint32_t slot,
                          std::uint32_t Record::*next, std::uint32_t Record::*prev) {
    Chain& c = chains[key];
    Record& r = records_[slot];
    assert(c.tail == kNone || records_[c.tail].serial < r.serial);
    r.*prev = c.tail;
    r.*next = kNone;
    if (c.tail == kNone)
        c.head = slot;
    else
        records_[c.tail].*next = slot;
    c.tail = slot;
}

void World::unlink(ChainTable& chains, std::uint32_t key, std::uint32_t slot,
                   std::uint32_t Record::*next, std::uint32_t Record::*prev) {
    if (!chains.find(key)) return;
    Chain& c = chains[key];
    Record& r = records_[slot];
    if (r.*prev != kNone)
        records_[r.*prev].*next = r.*next;
    else
        c.head = r.*next;
    if (r.*next != kNone)
        records_[r.*next].*prev = r.*prev;
    else
        c.tail = r.*prev;
    r.*next = r.*prev = kNone;
    if (c.head == kNone) chains.erase(key);
}

// The vector grows its capacity by doubling, so that names interned one after another cost a
// copy of the table now and then only.
void World::ChainTable::grow(std::uint32_t key) {
    chains_.resize(std::size_t{key} + 1);
}

// --- objects -------------------------------------------------------------------------------------

ObjectRef World::create(std::string_view name, ObjectRef parent) {
    const std::uint32_t slot = allocObject();
    Record& r = records_[slot];
    r.name = Atom(name);
    // Children of a template are part of it: out of play as well.
    if (const Record* p = record(parent); p && p->isTemplate) {
        r.isTemplate = true;
        r.activeInHierarchy = false;
        attachChild(parent.index(), slot);
        return refOf(slot);
    }
    link(byName_, r.name.id(), slot, &Record::nextSameName, &Record::prevSameName);
    link(byTag_, r.tag.id(), slot, &Record::nextSameTag, &Record::prevSameTag);
    ObjectRef ref = refOf(slot);
    if (record(parent)) setParent(ref, parent, false);
    return ref;
}

ObjectRef World::createTemplate(std::string_view name) {
    const std::uint32_t slot = allocObject();
    Record& r = records_[slot];
    r.name = Atom(name);
    r.isTemplate = true;
    r.activeInHierarchy = false;
    return refOf(slot);
}

bool World::isTemplate(ObjectRef object) const {
    const Record* r = record(object);
    return r && r->isTemplate;
}

// The object's entry is queued with its first component and counts the ones after it while it
// is the last entry queued (`entry` says where it is): start-ups then run in the same order as
// with an entry for each.
inline void World::queueCloneStart(std::uint32_t slot, std::uint32_t index, PoolBase& p,
                                   std::uint32_t c, std::size_t& entry) {
    if (entry != kNoEntry && entry + 1 == pendingStarts_.size() &&
        index < PendingStart::kMaxObjectCount) {
        pendingStarts_[entry].generation += 1u << PendingStart::kObjectCountShift;
        return;
    }
    if (index == 0 && slot < Component::kMaxSlots) {
        entry = pendingStarts_.size();
        pendingStarts_.emplaceBack(PendingStart::forObject(slot, records_[slot].generation));
        // The queue of a large clone runs through memory long out of the caches, as the
        // records do (see allocObject()).
        if (const PendingStart* ahead = pendingStarts_.spareAt(kStartsAhead))
            __builtin_prefetch(ahead, 1);
        return;
    }
    entry = kNoEntry;
    pendingStarts_.emplaceBack(p.type(), c, p.generation(c));
}

ObjectRef World::cloneTree(std::uint32_t src, std::uint32_t parent, const Atom* name,
                           const Pose* pose) {
    const std::uint32_t slot = allocObject();
    // Records never move: both are held for the whole clone.
    const Record& s = records_[src];
    Record& r = records_[slot];
    r.activeSelf = s.activeSelf;
    r.layer = s.layer;
    r.name = name ? *name : s.name;
    r.tag = s.tag;
    r.localPosition = s.localPosition;
    if (s.rotated) {
        const Quat rotation = rotations_.find(src)->second;
        rotations_[slot] = rotation;
        r.rotated = true;
    }
    if (s.scaled) {
        const Vec3 scale = scales_.find(src)->second;
        scales_[slot] = scale;
        r.scaled = true;
    }
    append(byName_, r.name.id(), slot, &Record::nextSameName, &Record::prevSameName);
    append(byTag_, r.tag.id(), slot, &Record::nextSameTag, &Record::prevSameTag);
    if (parent != kNone) attachChild(parent, slot);
    const bool parentActive = parent == kNone || records_[parent].activeInHierarchy;
    r.activeInHierarchy = parentActive && r.activeSelf;
    // The clone is placed before anything is made on it: its components are created on an
    // object that already stands where it goes, so no collider has to be told it moved.
    if (pose) placeObject(refOf(slot), pose->position, pose->rotation, false);

    const ObjectRef ref = refOf(slot);
    std::size_t entry = kNoEntry;
    // By index, re-reading the source list each time: a component created here may in
    // principle add to a list while it is read.
    for (std::uint32_t i = 0; i < s.components.size(); ++i) {
        const Record::Entry e = s.components[i];
        PoolBase& p = poolFor(e.type);
        if (!(p.flags(e.slot) & kSlotLive)) continue;
        const std::uint32_t c = p.create(ref, p.at(e.slot));
        r.components.push_back({e.type, c});
        if (r.activeInHierarchy) p.flags(c) |= kSlotActive;
        queueCloneStart(slot, r.components.size() - 1, p, c, entry);
    }
    for (std::uint32_t ch = firstChildOf(src); ch != kNone; ch = nextChildOf(ch))
        cloneTree(ch, slot);
    // Placing counts as a change of the tree, as placing it afterwards would, for the caches
    // of where objects stand; a component made on it may have destroyed it meanwhile.
    if (pose && r.alive) logTransforms(slot);
    return ref;
}

void World::reserveClones(ObjectRef source, std::size_t count) {
    if (!record(source) || count == 0) return;
    // Components of one type on several objects of the tree need room for each of them.
    std::vector<std::pair<ComponentType, std::size_t>> need;
    const auto walk = [&](const auto& self, std::uint32_t slot) -> void {
        for (const Record::Entry& e : records_[slot].components) {
            auto it = std::find_if(need.begin(), need.end(),
                                   [&](const auto& n) { return n.first == e.type; });
            if (it == need.end())
                need.emplace_back(e.type, count);
            else
                it->second += count;
        }
        for (std::uint32_t ch = firstChildOf(slot); ch != kNone; ch = nextChildOf(ch))
            self(self, ch);
    };
    walk(walk, source.index());
    for (const auto& [type, more] : need)
        poolFor(type).reserve(more);
}

ObjectRef World::clone(ObjectRef source, Vec3 position, Quat rotation, ObjectRef parent) {
    const Record* s = record(source);
    if (!s) return {};
    const std::uint32_t parentSlot = record(parent) ? parent.index() : kNone;
    const Pose pose{position, rotation};
    return cloneTree(source.index(), parentSlot, nullptr, &pose);
}

ObjectRef World::cloneNamed(ObjectRef source, Vec3 position, Quat rotation, Atom name) {
    if (!record(source)) return {};
    const Pose pose{position, rotation};
    return cloneTree(source.index(), kNone, &name, &pose);
}

ObjectRef World::clone(ObjectRef source) {
    const Record* s = record(source);
    if (!s) return {};
    const Pose pose{source.position(), source.rotation()};
    return cloneTree(source.index(), kNone, nullptr, &pose);
}

namespace {

bool isFinite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The local position, under a root parent at `at` that is neither turned nor scaled, of the
// world point `p`: bit for bit what inverting the parent's matrix and applying it gives, zeros'
// signs included. That matrix is the translation by `at` (each zero of it a positive zero); its
// inverse is the identity with the zeros below signed -0 0 -0 / -0 1 -0 / 0 -0 1 by column and
// the translation -x, 0 - y, -z; and a point goes through it as (c0 x + c1 y) + (c2 z + c3).
// For finite values only: the matrix path spreads a NaN or an infinity over other axes.
Vec3 offsetFromUnturned(Vec3 at, Vec3 p) {
    const Vec3 t = at + Vec3(0.0f);
    return {(p.x + -0.0f * p.y) + (0.0f * p.z + -t.x),
            (-0.0f * p.x + p.y) + (-0.0f * p.z + (0.0f - t.y)),
            (0.0f * p.x + -0.0f * p.y) + (p.z + -t.z)};
}

}  // namespace

// Position and rotation together: one look at the parent's transform and one notice to the
// colliders, which matters when thousands of synapses are cloned under their neurons.
void World::placeObject(ObjectRef ref, Vec3 position, Quat rotation, bool tell) {
    Record* r = record(ref);
    if (!r) return;
    if (r->parent == kNone) {
        r->localPosition = position;
        setLocalRotationOf(ref.index(), rotation);
        if (tell) transformChanged(ref);
        return;
    }
    const Record& p = records_[r->parent];
    // A synapse under its neuron: a root, placed unturned and unscaled. Its matrix is a
    // translation, and inverting a general 4 x 4 matrix for it would cost more than the rest
    // of the clone's placing.
    if (p.parent == kNone && !p.rotated && !p.scaled && isFinite(p.localPosition) &&
        isFinite(position)) {
        r->localPosition = offsetFromUnturned(p.localPosition, position);
        setLocalRotationOf(ref.index(), turnUnderUnturned(rotation));
    } else {
        const ObjectRef parent = refOf(r->parent);
        r->localPosition = Vec3(glm::inverse(localToWorld(parent)) * Vec4(position, 1.0f));
        setLocalRotationOf(ref.index(), glm::normalize(glm::inverse(parent.rotation()) * rotation));
    }
    if (tell) transformChanged(ref);
}

// The synapses of a layer all take the same turn: it is worked out once for all of them. The
// turn is compared bit for bit, so that every bit of the result is the one the computation
// gives for it.
Quat World::turnUnderUnturned(Quat rotation) {
    if (!sameBits(rotation, lastTurn_.given) || !lastTurn_.known) {
        lastTurn_.local = glm::normalize(glm::inverse(Quat(1, 0, 0, 0)) * rotation);
        lastTurn_.given = rotation;
        lastTurn_.known = true;
    }
    return lastTurn_.local;
}

// A parent names its last child, and children link both ways up to kNone at either end:
// appending writes to the parent, the last child and the new one, and reads only the parent.
// A ring through the first child would have to read the last child's record for the first
// one, and a neuron gets its synapses one at a time, each long after the one before, when that
// record has left the caches.
void World::attachChild(std::uint32_t parent, std::uint32_t child) {
    Record& p = records_[parent];
    Record& c = records_[child];
    c.parent = parent;
    c.prevSibling = p.lastChild;
    c.nextSibling = kNone;
    if (p.lastChild != kNone) records_[p.lastChild].nextSibling = child;
    p.lastChild = child;
}

void World::detachChild(std::uint32_t child) {
    Record& c = records_[child];
    if (c.parent == kNone) return;
    Record& p = records_[c.parent];
    if (c.prevSibling != kNone) records_[c.prevSibling].nextSibling = c.nextSibling;
    if (c.nextSibling != kNone)
        records_[c.nextSibling].prevSibling = c.prevSibling;
    else
        p.lastChild = c.prevSibling;
    c.parent = c.prevSibling = c.nextSibling = kNone;
}

void World::setParent(ObjectRef child, ObjectRef parent, bool keepWorld) {
    Record* c = record(child);
    if (!c) return;
    Record* p = record(parent);
    // Refuse cycles: a parent inside the child's own subtree.
    for (std::uint32_t s = p ? parent.index() : kNone; s != kNone; s = records_[s].parent)
        if (s == child.index()) return;
    const Mat4 world = localToWorld(child);
    detachChild(child.index());
    if (p) attachChild(parent.index(), child.index());
    if (keepWorld) {
        const Mat4 parentWorld = p ? localToWorld(parent) : Mat4(1.0f);
        const Mat4 local = glm::inverse(parentWorld) * world;
        c->localPosition = Vec3(local[3]);
        const Quat parentRot = p ? parent.rotation() : Quat(1, 0, 0, 0);
        const Quat worldRot =
            glm::quat_cast(glm::mat3(glm::normalize(Vec3(world[0])), glm::normalize(Vec3(world[1])),
                                     glm::normalize(Vec3(world[2]))));
        setLocalRotationOf(child.index(), glm::normalize(glm::inverse(parentRot) * worldRot));
    }
    refreshActive(child.index(), p ? p->activeInHierarchy : true);
    transformChanged(child);
}

void World::destroyTree(std::uint32_t slot) {
    for (std::uint32_t ch = firstChildOf(slot); ch != kNone;) {
        const std::uint32_t next = nextChildOf(ch);
        destroyTree(ch);
        ch = next;
    }
    Record& r = records_[slot];
    routines_.stopAllOfObject(slot);
    ++componentsLost_;
    // A destroy hook may add components to the object: by index over the count it had,
    // re-reading the list, which a fifth component moves out of the record.
    const std::uint32_t components = r.components.size();
    for (std::uint32_t i = 0; i < components; ++i) {
        const Record::Entry e = r.components[i];
        PoolBase& p = poolFor(e.type);
        p.destroying(e.slot);
        p.flags(e.slot) &= static_cast<std::uint8_t>(~kSlotLive);
        pendingRelease_.push_back({e.type, e.slot});
    }
    if (!r.isTemplate) {
        unlink(byName_, r.name.id(), slot, &Record::nextSameName, &Record::prevSameName);
        unlink(byTag_, r.tag.id(), slot, &Record::nextSameTag, &Record::prevSameTag);
    }
    if (r.scaled) {
        scales_.erase(slot);
        r.scaled = false;
    }
    if (r.rotated) {
        rotations_.erase(slot);
        r.rotated = false;
    }
    r.alive = false;
    ++r.generation;  // every reference reads as none from now on
    pendingFreeObjects_.push_back(slot);
    --liveObjects_;
}

void World::destroy(ObjectRef object) {
    if (!record(object)) return;
    if (lastHovered_ == object) lastHovered_ = {};
    detachChild(object.index());
    ++destroying_;
    destroyTree(object.index());
    --destroying_;
}

void World::collect() {
    for (const ComponentKey& k : pendingRelease_)
        poolFor(k.type).release(k.slot);
    pendingRelease_.clear();
    for (std::uint32_t s : pendingFreeObjects_) {
        records_[s].components.clear();
        freeObjects_.push_back(s);
    }
    pendingFreeObjects_.clear();
}

ObjectRef World::find(Atom name) const {
    const Chain* chain = byName_.find(name.id());
    if (!chain) return {};
    for (std::uint32_t s = chain->head; s != kNone; s = records_[s].nextSameName)
        if (records_[s].activeInHierarchy) return refOf(s);
    return {};
}

std::vector<ObjectRef> World::findAllWithTag(Atom tag) const {
    std::vector<ObjectRef> out;
    forEachWithTag(tag, [&](ObjectRef r) { out.push_back(r); });
    return out;
}

void World::keepOnLoad(ObjectRef object) {
    if (Record* r = record(object)) {
        // Kept objects are roots, as in a game engine: keeping a child keeps its root.
        std::uint32_t s = object.index();
        while (records_[s].parent != kNone)
            s = records_[s].parent;
        records_[s].keep = true;
        (void)r;
    }
}

void World::setName(ObjectRef ref, Atom name) {
    Record* r = record(ref);
    if (!r || r->name == name) return;
    if (!r->isTemplate)
        unlink(byName_, r->name.id(), ref.index(), &Record::nextSameName, &Record::prevSameName);
    r->name = name;
    if (!r->isTemplate)
        link(byName_, name.id(), ref.index(), &Record::nextSameName, &Record::prevSameName);
}

void World::setTag(ObjectRef ref, Atom tag) {
    Record* r = record(ref);
    if (!r || r->tag == tag) return;
    if (!r->isTemplate)
        unlink(byTag_, r->tag.id(), ref.index(), &Record::nextSameTag, &Record::prevSameTag);
    r->tag = tag;
    if (!r->isTemplate)
        link(byTag_, tag.id(), ref.index(), &Record::nextSameTag, &Record::prevSameTag);
}

void World::refreshActive(std::uint32_t slot, bool parentActive) {
    Record& r = records_[slot];
    const bool active = parentActive && r.activeSelf && !r.isTemplate;
    const bool was = r.activeInHierarchy;
    r.activeInHierarchy = active;
    if (was != active) {
        for (const Record::Entry& e : r.components) {
            PoolBase& p = poolFor(e.type);
            if (active) {
                p.flags(e.slot) |= kSlotActive;
                if (!(p.flags(e.slot) & kSlotStarted))
                    pendingStarts_.emplaceBack(e.type, e.slot, p.generation(e.slot));
            } else {
                p.flags(e.slot) &= static_cast<std::uint8_t>(~kSlotActive);
            }
        }
        if (!active) ++componentsLost_;
    }
    if (was != active && transformListener_) transformListener_(refOf(slot));
    for (std::uint32_t ch = firstChildOf(slot); ch != kNone; ch = nextChildOf(ch))
        refreshActive(ch, active);
}

void World::setActive(ObjectRef ref, bool active) {
    Record* r = record(ref);
    if (!r || r->activeSelf == active) return;
    r->activeSelf = active;
    const bool parentActive = r->parent == kNone || records_[r->parent].activeInHierarchy;
    refreshActive(ref.index(), parentActive);
}

Mat4 World::localToWorld(ObjectRef ref) const {
    const Record* r = record(ref);
    if (!r) return Mat4(1.0f);
    Mat4 m = glm::translate(Mat4(1.0f), r->localPosition) *
             glm::mat4_cast(localRotationOf(ref.index())) *
             glm::scale(Mat4(1.0f), localScaleOf(ref.index()));
    if (r->parent != kNone) m = localToWorld(refOf(r->parent)) * m;
    return m;
}

void World::setLocalScale(ObjectRef ref, Vec3 scale) {
    Record* r = record(ref);
    if (!r) return;
    // Exact comparison: only a scale that reads back as (1, 1, 1) is left out of the table.
    if (scale == Vec3(1)) {
        if (r->scaled) scales_.erase(ref.index());
        r->scaled = false;
    } else {
        scales_[ref.index()] = scale;
        r->scaled = true;
    }
    transformChanged(ref);
}

void World::setLocalRotationOf(std::uint32_t slot, Quat rotation) {
    Record& r = records_[slot];
    // Bitwise: only a rotation that reads back as the identity, zeros of either sign included,
    // is left out of the table.
    const Quat identity(1, 0, 0, 0);
    if (sameBits(rotation, identity)) {
        if (r.rotated) rotations_.erase(slot);
        r.rotated = false;
    } else {
        rotations_[slot] = rotation;
        r.rotated = true;
    }
}

void World::transformChanged(ObjectRef r) {
    if (transformListener_) transformListener_(r);
    const Record* rec = record(r);
    if (!rec) return;
    transformLog_[transformChanges_ % kTransformLogSize] = r.index();
    ++transformChanges_;
    for (std::uint32_t ch = firstChildOf(r.index()); ch != kNone; ch = nextChildOf(ch))
        transformChanged(refOf(ch));
}

void World::logTransforms(std::uint32_t slot) {
    transformLog_[transformChanges_ % kTransformLogSize] = slot;
    ++transformChanges_;
    for (std::uint32_t ch = firstChildOf(slot); ch != kNone; ch = nextChildOf(ch))
        logTransforms(ch);
}

World::MemoryUse World::memoryUse() const {
    MemoryUse m;
    m.records = records_.blockCount() * decltype(records_)::kBlockSize * sizeof(Record);
    m.chains = byName_.bytes() + byTag_.bytes();
    m.scales = scales_.bucket_count() * sizeof(void*) +
               scales_.size() * (sizeof(void*) + sizeof(std::pair<const std::uint32_t, Vec3>));
    m.rotations =
        rotations_.bucket_count() * sizeof(void*) +
        rotations_.size() * (sizeof(void*) + sizeof(std::pair<const std::uint32_t, Quat>));
    m.startQueue = pendingStarts_.blockCount() * decltype(pendingStarts_)::kBlockSize *
                   sizeof(pendingStarts_[0]);
    m.freeLists =
        (freeObjects_.capacity() + pendingFreeObjects_.capacity()) * sizeof(std::uint32_t) +
        pendingRelease_.capacity() * sizeof(ComponentKey);
    return m;
}

// --- components ----------------------------------------------------------------------------------

PoolBase& World::poolFor(ComponentType type) {
    assert(type < pools_.size() && pools_[type]);
    return *pools_[type];
}

ObjectRef World::ownerInAnyWorld(const Component& c) {
    const ComponentKey k = c.key();
    for (const World* w : all_) {
        const PoolBase* p = w->poolOf(k.type);
        if (c.object_ < w->records_.size() && p && p->holds(k.slot, &c)) {
            const Record& r = w->records_[c.object_];
            return ObjectRef(c.object_, r.generation - (r.alive ? 0u : 1u));
        }
    }
    return {};
}

void World::startComponent(ComponentType type, std::uint32_t slot) {
    poolFor(type).runStart(slot);
}

void World::send(ObjectRef target, MessageId message, const MessageArg& arg) {
    const Record* r = record(target);
    if (!r || !r->activeInHierarchy) return;
    // Handlers may add components to this object: walk by index over a stable count, reading
    // the list afresh each time (a fifth component moves it out of the record). Records never
    // move, so only a handler can make the object's record stale: it is checked after each.
    const std::size_t n = r->components.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Record::Entry e = r->components[i];
        PoolBase* p = pools_[e.type].get();
        if (!p->messages) continue;
        const MessageTableBase::Handlers h = p->messages->handlers(message);
        if (!h.slot && !h.component) continue;
        // The slot flags lie apart from everything else a delivery reads, in a list that a
        // sender to random objects misses in. They are only needed while a destruction runs:
        // otherwise every component listed in a live record is live (see destroying_).
        assert(destroying_ > 0 || (p->flags(e.slot) & kSlotLive));
        if (destroying_ > 0 && !(p->flags(e.slot) & kSlotLive)) continue;
        if (h.slot)
            h.slot(*p, e.slot, arg);
        else
            h.component(p->at(e.slot), arg);
        if (!r->alive || r->generation != target.generation()) return;  // destroyed by it
    }
}

// --- frame ---------------------------------------------------------------------------------------

void World::registerScene(int index, SceneBuilder builder) {
    scenes_[index] = std::move(builder);
}

void World::loadScene(int index) {
    pendingScene_ = index;
}

void World::loadSceneNow(int index) {
    if (walking_ > 0) {
        // Never pull the scene from under a running hook.
        pendingScene_ = index;
        return;
    }
    auto it = scenes_.find(index);
    if (it == scenes_.end()) {
        std::fprintf(stderr, "neuroweave: no scene with index %d\n", index);
        return;
    }
    for (std::uint32_t s = 0; s < records_.size(); ++s) {
        Record& r = records_[s];
        if (r.alive && r.parent == kNone && !r.keep) destroy(refOf(s));
    }
    collect();
    lastHovered_ = {};
    sceneIndex_ = index;
    SceneBuilder builder = it->second;  // the builder may register scenes
    builder(*this);
    // A scene that asks for another one while it is built (a start scene handing over to the
    // network scene) is replaced before any frame runs, so no start-up sees the first one.
    if (pendingScene_ >= 0) {
        const int next = pendingScene_;
        pendingScene_ = -1;
        loadSceneNow(next);
    }
}

void World::flushStarts() {
    ++walking_;
    for (std::size_t i = 0; i < pendingStarts_.size(); ++i) {
        const PendingStart start = pendingStarts_[i];
        if (start.ofObject()) {
            runObjectStarts(start);
            continue;
        }
        const ComponentKey key{start.type(), start.slot()};
        const std::uint32_t gen = start.generation;
        PoolBase& p = poolFor(key.type);
        if (p.generation(key.slot) != gen) continue;
        const std::uint8_t f = p.flags(key.slot);
        if (!(f & kSlotLive) || (f & kSlotStarted) || !(f & kSlotActive)) continue;
        p.runStart(key.slot);
    }
    pendingStarts_.reset();
    pendingStarts_.trim(1);
    --walking_;
}

void World::runObjectStarts(PendingStart start) {
    const std::uint32_t slot = start.slot();
    const std::uint32_t generation = start.generation & PendingStart::kObjectGenerationMask;
    const std::uint32_t count = start.objectCount();
    // Each start-up may destroy the object or add components to it: the record is read again
    // for each component, and only the ones the entry names are started here.
    for (std::uint32_t i = 0; i < count; ++i) {
        const Record& r = records_[slot];
        if (!r.alive || (r.generation & PendingStart::kObjectGenerationMask) != generation ||
            i >= r.components.size())
            return;
        const Record::Entry e = r.components[i];
        PoolBase& p = poolFor(e.type);
        const std::uint8_t f = p.flags(e.slot);
        if (!(f & kSlotLive) || (f & kSlotStarted) || !(f & kSlotActive)) continue;
        p.runStart(e.slot);
    }
}

void World::runPhysicsStep() {
    ++walking_;
    for (std::size_t i = 0, n = pools_.size(); i < n; ++i)
        if (pools_[i] && pools_[i]->hasPhysicsStep) pools_[i]->runPhysicsStep();
    --walking_;
    ++physicsSteps_;
}

void World::runPointerHooks() {
    if (!hovered_) return;
    const PointerHover hover = hovered_();
    const ObjectRef now = hover.object;
    auto fire = [&](ObjectRef target, int event) {
        const Record* r = record(target);
        if (!r) return;
        const std::vector<Record::Entry> entries = r->components.toVector();
        for (const Record::Entry& e : entries)
            pools_[e.type]->pointerEvent(e.slot, event);
    };
    if (now != lastHovered_) {
        fire(lastHovered_, 1);
        fire(now, 0);
        lastHovered_ = now;
    }
    if (record(now) && hover.pressed) fire(now, 2);
}

void World::beginFrame(double dt) {
    if (dt < 0) dt = 0;
    deltaTime_ = dt;
    ++frameCount_;
    frameTicks_ += secondsToTicks(dt);
    flushStarts();

    const GameTicks fixed = std::max<GameTicks>(1, secondsToTicks(timing_.fixedDeltaTime));
    int steps = 0;
    while (physicsTicks_ + fixed <= frameTicks_) {
        if (steps == timing_.maxPhysicsStepsPerFrame) {
            // Too far behind: drop the remainder rather than spiral.
            physicsTicks_ = frameTicks_;
            break;
        }
        physicsTicks_ += fixed;
        now_ = physicsTicks_;
        routines_.setNow(now_);
        runPhysicsStep();
        collect();
        flushStarts();
        ++steps;
    }

    now_ = frameTicks_;
    routines_.setNow(now_);
    ++walking_;
    runPointerHooks();
    --walking_;
    collect();
    flushStarts();

    routines_.beginUpdatePhase();
    ++walking_;
    for (std::size_t i = 0, n = pools_.size(); i < n; ++i)
        if (pools_[i] && pools_[i]->hasUpdate) pools_[i]->runUpdate();
    routines_.runPass(now_);
    for (std::size_t i = 0, n = pools_.size(); i < n; ++i)
        if (pools_[i] && pools_[i]->hasLateUpdate) pools_[i]->runLateUpdate();
    --walking_;
    collect();
}

void World::frame(double dt) {
    beginFrame(dt);
    if (gui::passOpen()) guiPass();
    endFrame();
}

void World::guiPass() {
    ++walking_;
    for (std::size_t i = 0, n = pools_.size(); i < n; ++i)
        if (pools_[i] && pools_[i]->hasGui) pools_[i]->runGui();
    --walking_;
    collect();
}

void World::endFrame() {
    collect();
    if (pendingScene_ >= 0) {
        const int index = pendingScene_;
        pendingScene_ = -1;
        loadSceneNow(index);
    }
}

}  // namespace nw
