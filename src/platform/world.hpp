#pragma once
// The scene: objects with names, tags, layers, transforms and components; templates and clones;
// named messages; timed routines; scenes loaded by index; the phases of a frame.
//
// [SECTION] objects        create, clone, destroy, find, keep across loads
// [SECTION] components     add, get, pools, hooks
// [SECTION] frame          start-ups, physics steps, updates, routines, GUI pass, scene loads

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/atom.hpp"
#include "platform/component_list.hpp"
#include "platform/component_pool.hpp"
#include "platform/message.hpp"
#include "platform/object_ref.hpp"
#include "platform/routine_scheduler.hpp"
#include "platform/stable_vector.hpp"

namespace nw {

class PhysicsScene;

// Layers the engine itself gives a meaning to; the rest are free for scenes.
namespace layers {
inline constexpr std::uint32_t kDefault = 0;
inline constexpr std::uint32_t kIgnoreRaycast = 2;
inline constexpr std::uint32_t kVolumes = 8;     // area volumes, target box: not seen by queries
inline constexpr std::uint32_t kBackground = 9;  // gradient plane
inline constexpr std::uint32_t kAll = 0xffffffffu;
// What picking and overlap queries see by default.
inline constexpr std::uint32_t kQueryMask =
    kAll & ~(1u << kIgnoreRaycast) & ~(1u << kVolumes) & ~(1u << kBackground);
}  // namespace layers

struct FrameTiming {
    double fixedDeltaTime = 0.02;  // seconds of game time per physics step
    int maxPhysicsStepsPerFrame = 8;
};

class World {
  public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world that ObjectRef, Component and routines act on. A new World becomes current when
    // none is; tests that keep several switch with makeCurrent().
    // Inline: a style source or a message handler asks for it once per item it serves.
    static World& current() {
        assert(current_ && "no current World");
        return *current_;
    }
    static bool hasCurrent() { return current_ != nullptr; }
    void makeCurrent() { current_ = this; }
    // Every world that exists, oldest first: a component reached while another world is
    // current finds its own among them.
    static const std::vector<World*>& all() { return all_; }

    // ---------------------------------------------------------------------------------------
    // [SECTION] objects
    ObjectRef create(std::string_view name = {}, ObjectRef parent = {});
    // A template is kept out of play: inactive, not found by name or tag, receives no hooks.
    ObjectRef createTemplate(std::string_view name);
    // Copies the object, its components' fields and its children. The clone is active and
    // in play even when the source is a template.
    ObjectRef clone(ObjectRef source, Vec3 position, Quat rotation, ObjectRef parent = {});
    ObjectRef clone(ObjectRef source);
    // A clone named `name` from the start, as a clone that is renamed at once ends up, without
    // being filed under the source's name on the way.
    ObjectRef cloneNamed(ObjectRef source, Vec3 position, Quat rotation, Atom name);
    // Makes room in the name index for this many more names, for a caller about to create as
    // many objects of names of their own: the index then does not grow step by step.
    void reserveNames(std::size_t more) { byName_.reserve(more); }
    // Makes room for `count` more clones of `source` (the object and its children) in the
    // stores of their components, for a caller about to make them one after another.
    void reserveClones(ObjectRef source, std::size_t count);
    // The object and its children read as none at once; their memory is reclaimed at the end
    // of the current phase, so a method of a destroyed component can still finish.
    void destroy(ObjectRef object);

    // Finds active objects only, as the earliest created one of that name.
    ObjectRef find(Atom name) const;
    ObjectRef find(std::string_view name) const { return find(Atom::lookup(name)); }
    // Active objects with the tag, in creation order.
    std::vector<ObjectRef> findAllWithTag(Atom tag) const;
    template <class Fn>
    void forEachWithTag(Atom tag, Fn&& fn) const;
    std::size_t objectCount() const { return liveObjects_; }

    // Hints for a caller about to work through many objects a query found, long after they
    // were made: each starts the reads early so that the waits overlap. They change nothing and
    // ignore an object that does not exist.
    void prefetch(ObjectRef object) const { prefetchRecord(object.index_); }
    // What object.position() gives, without a call for an object that has no parent (a neuron
    // has none): for a caller that reads the positions of many. Zero for one that does not exist.
    Vec3 positionOf(ObjectRef object) const;
    // What `bool(object)` gives, inline.
    bool exists(ObjectRef object) const { return record(object) != nullptr; }
    // The same by the record's slot (Component::objectSlot()).
    void prefetchRecord(std::uint32_t slot) const;
    // Only the first line of the record: whether it lives, its flags, its layer and its
    // components, all that a message delivery reads.
    void prefetchHead(ObjectRef object) const { prefetchSlot(object.index_); }
    // The same by slot, for a caller holding slots that it is about to turn into references.
    // A quarter of the records have their head across two lines.
    void prefetchSlot(std::uint32_t slot) const {
        if (slot >= records_.size()) return;
        const auto* head = reinterpret_cast<const char*>(&records_[slot]);
        __builtin_prefetch(head);
        __builtin_prefetch(head + kHeadBytes - 1);
    }
    // The record of the object's last child, which a new child is linked after (for writing).
    void prefetchLastChild(ObjectRef object) const;

    void keepOnLoad(ObjectRef object);
    bool isTemplate(ObjectRef object) const;

    // ---------------------------------------------------------------------------------------
    // [SECTION] components
    template <class T>
    T& add(ObjectRef object);
    template <class T>
    T* get(ObjectRef object) const;
    template <class T>
    ComponentPool<T>& pool();
    template <class Fn>
    void forEachComponent(ObjectRef object, Fn&& fn) const;  // fn(ComponentType, Component&)

    void send(ObjectRef target, MessageId message, const MessageArg& arg);

    // Counts components added to objects that already existed (a clone's components do not
    // count: its object is new). A cache of what an object can receive holds while this holds.
    std::uint32_t componentsAddedCount() const { return componentsAdded_; }
    // Counts the objects whose components lost their live or active mark (destroyed, or no
    // longer active in the hierarchy). A cache of which pool slots hold live, active
    // components, with their generations, holds while this holds: a slot is taken again only
    // after its component was destroyed.
    std::uint32_t componentsLostCount() const { return componentsLost_; }

    // Names this world among all the program ever made, so that a cache of what a world looked
    // like is never taken for one made later at the same address.
    std::uint64_t id() const { return id_; }

    // Counts the changes of objects' position, rotation, scale, parent or layer: each changed
    // object counts once and so does each of its descendants, whose world transform moved with
    // it. A cache of where objects stand holds while this holds.
    std::uint64_t transformChangeCount() const { return transformChanges_; }
    // Calls fn(objectSlot) for each object changed since transformChangeCount() read `since`
    // (an object may come more than once, and may be gone or its slot reused since). Returns
    // false, without calling fn, when more changed than the world remembers: then the caller
    // must treat everything as changed.
    template <class Fn>
    bool forEachTransformChangeSince(std::uint64_t since, Fn&& fn) const;

    // What the object table and its indexes hold, in bytes, for memory accounting (the pools
    // report their own through PoolBase::memory()). Hash tables count their buckets and one
    // node of key and value per entry, without the allocator's own overhead.
    struct MemoryUse {
        std::size_t records = 0;     // the record blocks
        std::size_t chains = 0;      // the name and tag tables
        std::size_t scales = 0;      // the table of local scales other than 1
        std::size_t rotations = 0;   // the table of local rotations other than the identity
        std::size_t startQueue = 0;  // the blocks of component start-ups due
        std::size_t freeLists = 0;   // freed and to-be-freed objects and components
    };
    MemoryUse memoryUse() const;

    RoutineScheduler& routines() { return routines_; }
    // Colliders and the queries over them.
    PhysicsScene& physics() { return *physics_; }

    // ---------------------------------------------------------------------------------------
    // [SECTION] frame
    using SceneBuilder = std::function<void(World&)>;
    void registerScene(int index, SceneBuilder builder);
    // Takes effect at the end of the frame in which it is asked for.
    void loadScene(int index);
    void loadSceneNow(int index);
    int sceneIndex() const { return sceneIndex_; }

    FrameTiming& timing() { return timing_; }
    // Seconds of game time of the running phase (the step time inside a physics step).
    double time() const { return static_cast<double>(now_) * 1e-6; }
    GameTicks ticks() const { return now_; }
    double frameTime() const { return static_cast<double>(frameTicks_) * 1e-6; }
    double deltaTime() const { return deltaTime_; }
    std::uint64_t frameCount() const { return frameCount_; }
    std::uint64_t physicsStepCount() const { return physicsSteps_; }

    // One frame without the render and GUI parts: start-ups, physics steps, pointer hooks,
    // updates, routines, late updates. Then the caller renders, runs guiPass() inside its GUI
    // frame and calls endFrame().
    void beginFrame(double dt);
    void guiPass();
    void endFrame();
    // All three, for headless runs and tests. The GUI pass runs only inside an open GUI
    // frame: a pure simulation run has none, and its panels simply are not drawn.
    void frame(double dt);

    // The pointer hooks need the object under the pointer (a ray from the main camera) and
    // whether the primary button went down this frame; the physics bridge provides both.
    struct PointerHover {
        ObjectRef object;
        bool pressed = false;
    };
    void setPointerHookSource(std::function<PointerHover()> source) {
        hovered_ = std::move(source);
    }

    // --- used by ObjectRef; not for components ---
    struct Record;
    Record* record(ObjectRef r);
    const Record* record(ObjectRef r) const;
    ObjectRef refOf(std::uint32_t slot) const;
    void setName(ObjectRef r, Atom name);
    void setTag(ObjectRef r, Atom tag);
    void setActive(ObjectRef r, bool active);
    void setParent(ObjectRef child, ObjectRef parent, bool keepWorld);
    Mat4 localToWorld(ObjectRef r) const;
    void setWorldPose(ObjectRef r, Vec3 position, Quat rotation) {
        placeObject(r, position, rotation, true);
    }
    void transformChanged(ObjectRef r);
    void startComponent(ComponentType type, std::uint32_t slot);
    // The object a component of this world is on (see Component::gameObject()).
    ObjectRef ownerOf(const Component& c) const {
        const ComponentKey k = c.key();
        const PoolBase* p = poolOf(k.type);
        if (c.object_ < records_.size() && p && p->holds(k.slot, &c)) [[likely]] {
            const Record& r = records_[c.object_];
            // A destroyed object's record has its generation raised at once, but its components
            // stay constructed until the end of the phase and still name the object they were on.
            return ObjectRef(c.object_, r.generation - (r.alive ? 0u : 1u));
        }
        return ownerInAnyWorld(c);
    }
    PoolBase* poolOf(ComponentType type) const {
        return type < pools_.size() ? pools_[type].get() : nullptr;
    }

    // One per object, and a network has one per synapse: 80 bytes. What a look-up and a message
    // delivery read (the generation, the flags, the layer, the components) comes first, in 24
    // bytes; prefetchHead() fetches them whether or not they cross a cache line.
    struct Record {
        std::uint32_t generation = 1;
        bool alive : 1 = false;
        bool activeSelf : 1 = true;
        bool activeInHierarchy : 1 = true;
        bool keep : 1 = false;
        bool isTemplate : 1 = false;
        // The local scale is not (1, 1, 1) and is kept in the scale table: nearly every object
        // of a network (a neuron, a synapse) has scale 1, and twelve bytes in each record would
        // be an eighth of it.
        bool scaled : 1 = false;
        // The local rotation is not the identity and is kept in the rotation table, for the
        // same reason: a network's objects are placed unrotated.
        bool rotated : 1 = false;
        std::uint8_t layer = 0;
        using Entry = ComponentEntry;
        ComponentList components;
        Atom name, tag;
        // Hierarchy and the per-name and per-tag chains, as slot numbers (kNone for none).
        // A parent names its last child, which a new child is linked after; children link
        // both ways, each list ending in kNone, so the parent needs no firstChild (see
        // firstChildOf()). Linking a child reads only the parent: the last child is written
        // to, never read, and a neuron wired long after its last synapse was made waits for
        // nothing.
        std::uint32_t parent = kNone;
        std::uint32_t lastChild = kNone;
        std::uint32_t nextSibling = kNone, prevSibling = kNone;
        std::uint32_t nextSameName = kNone, prevSameName = kNone;
        std::uint32_t nextSameTag = kNone, prevSameTag = kNone;
        // Creation order: a later object has a larger serial. Only live objects are compared,
        // so when the numbers run out they are given again from 1 (see allocObject()).
        std::uint32_t serial = 0;
        Vec3 localPosition{0};
    };
    static constexpr std::uint32_t kNone = 0xffffffffu;
    static_assert(sizeof(Record) == 80);
    // How many records past the newest one allocObject() starts loading.
    static constexpr std::size_t kRecordsAhead = 3;
    static constexpr std::size_t kHeadBytes = offsetof(Record, components) + sizeof(ComponentList);
    static_assert(kHeadBytes == 24);

    // The first child of the object in `slot` and the child after `child`, kNone for none.
    // The first is found by walking back from the last: every walk over the children reads
    // them all anyway.
    std::uint32_t firstChildOf(std::uint32_t slot) const {
        std::uint32_t c = records_[slot].lastChild;
        if (c == kNone) return kNone;
        while (records_[c].prevSibling != kNone)
            c = records_[c].prevSibling;
        return c;
    }
    std::uint32_t nextChildOf(std::uint32_t child) const { return records_[child].nextSibling; }

    // The local scale of the live object in `slot`.
    Vec3 localScaleOf(std::uint32_t slot) const {
        return records_[slot].scaled ? scales_.find(slot)->second : Vec3(1);
    }
    void setLocalScale(ObjectRef r, Vec3 scale);
    // The local rotation of the live object in `slot`.
    Quat localRotationOf(std::uint32_t slot) const {
        return records_[slot].rotated ? rotations_.find(slot)->second : Quat(1, 0, 0, 0);
    }
    void setLocalRotationOf(std::uint32_t slot, Quat rotation);

  private:
    friend struct WorldInternals;  // tests reach the serial numbers through it
    static inline World* current_ = nullptr;
    static inline std::vector<World*> all_;

    struct Chain {
        std::uint32_t head = kNone, tail = kNone;
    };
    // The chains of one index, found by the atom's id itself. Ids are handed out in the order
    // texts are first interned, so a network's names take a dense run of them, and a layer of
    // neurons named one after another files each name next to the one before: a hash table
    // would file them all over a table beyond the caches, with a node from the heap each.
    // Empty chains read {kNone, kNone}.
    class ChainTable {
      public:
        const Chain* find(std::uint32_t key) const {
            return key < chains_.size() && chains_[key].head != kNone ? &chains_[key] : nullptr;
        }
        Chain& operator[](std::uint32_t key) {
            if (key >= chains_.size()) [[unlikely]]
                grow(key);
            return chains_[key];
        }
        void erase(std::uint32_t key) { chains_[key] = Chain{}; }
        // Room for `more` ids beyond those the table covers, for names about to be interned.
        void reserve(std::size_t more) { chains_.reserve(chains_.size() + more); }
        std::size_t bytes() const { return chains_.capacity() * sizeof(Chain); }

      private:
        void grow(std::uint32_t key);
        std::vector<Chain> chains_;
    };

    template <class T>
    ComponentPool<T>& makePool();
    // For a component that is not in this world: a tool building a network in a world of its
    // own may reach it while another is current. None when no world holds it.
    static ObjectRef ownerInAnyWorld(const Component& c);
    std::uint32_t allocObject();
    PoolBase& poolFor(ComponentType type);
    void link(ChainTable& chains, std::uint32_t key, std::uint32_t slot,
              std::uint32_t Record::*next, std::uint32_t Record::*prev);
    // link() for a new object, which always goes last.
    void append(ChainTable& chains, std::uint32_t key, std::uint32_t slot,
                std::uint32_t Record::*next, std::uint32_t Record::*prev);
    void unlink(ChainTable& chains, std::uint32_t key, std::uint32_t slot,
                std::uint32_t Record::*next, std::uint32_t Record::*prev);
    bool indexed(const Record& r) const { return r.alive && !r.isTemplate; }
    void attachChild(std::uint32_t parent, std::uint32_t child);
    void renumberSerials();
    void detachChild(std::uint32_t child);
    void destroyTree(std::uint32_t slot);
    // The copy of the object in `src` under `parent`, named `name` if given, else as `src` is,
    // and placed at `pose` (world space) if given, else where `src` stands in its parent.
    struct Pose {
        Vec3 position;
        Quat rotation;
    };
    ObjectRef cloneTree(std::uint32_t src, std::uint32_t parent, const Atom* name = nullptr,
                        const Pose* pose = nullptr);
    // setWorldPose(), which `tell`s the transform's listener and log of the change; a clone
    // being made is placed without, before its components are.
    void placeObject(ObjectRef r, Vec3 position, Quat rotation, bool tell);
    // What transformChanged() logs for the object and its descendants, without the listener.
    void logTransforms(std::uint32_t slot);
    // The local rotation under an unturned parent of the world rotation `rotation`.
    [[gnu::noinline]] Quat turnUnderUnturned(Quat rotation);
    void refreshActive(std::uint32_t slot, bool parentActive);
    void flushStarts();
    void collect();
    void runPhysicsStep();
    void runPointerHooks();

    StableVector<Record> records_;
    std::vector<std::uint32_t> freeObjects_;
    std::vector<std::uint32_t> pendingFreeObjects_;
    std::vector<ComponentKey> pendingRelease_;
    // Key and slot generation of each component whose start-up is due. Filled in blocks that
    // never move: a layered area queues a hundred thousand at once, and a growing array would
    // copy them over and over into memory touched for the first time. A large network queues
    // millions (some 20 MB) once, when it is built: the blocks come from the system, and all
    // but the first are given back once the queue is drained. The last few given back wait,
    // resident, for the next large clone; the rest go back to the system instead of staying
    // resident for good. Only the pages written to are resident, so a small scene's block
    // costs a page.
    // An entry is eight bytes, the key packed as in the Component base. A clone's components,
    // queued one after another with nothing between them, share one entry for its object: a
    // million synapses queue a million.
    struct PendingStart {
        // type << Component::kSlotBits | slot; type 0 (no component type) for an object's
        // entry, whose slot is then the object's.
        std::uint32_t key;
        // A component's: its slot generation. An object's: its first kObjectCountShift bits of
        // generation, and above them how many of its components, from the first, are due.
        // Those bits are enough: a slot is taken again only once its object was reclaimed at
        // the end of a phase, and the queue is drained every frame, so a slot's generation
        // moves on by a few at most before its entry is read.
        std::uint32_t generation;
        static constexpr std::uint32_t kObjectCountShift = 24;
        static constexpr std::uint32_t kMaxObjectCount = 255;
        static constexpr std::uint32_t kObjectGenerationMask = (1u << kObjectCountShift) - 1;
        PendingStart(ComponentType type, std::uint32_t slot, std::uint32_t gen)
            : key((std::uint32_t{type} << Component::kSlotBits) | slot), generation(gen) {}
        static PendingStart forObject(std::uint32_t slot, std::uint32_t objectGeneration) {
            return {0, slot,
                    (objectGeneration & kObjectGenerationMask) | (1u << kObjectCountShift)};
        }
        ComponentType type() const {
            return static_cast<ComponentType>(key >> Component::kSlotBits);
        }
        std::uint32_t slot() const { return key & (Component::kMaxSlots - 1); }
        bool ofObject() const { return type() == 0; }
        std::uint32_t objectCount() const { return generation >> kObjectCountShift; }
    };
    // Queues the start-up of the `index`th component (slot `c` of pool `p`) of the new object
    // in `slot`, right after those before it: onto the object's entry (at `entry`, kNoEntry
    // before the first) when nothing was queued since, else as an entry of its own.
    static constexpr std::size_t kNoEntry = ~std::size_t{0};
    void queueCloneStart(std::uint32_t slot, std::uint32_t index, PoolBase& p, std::uint32_t c,
                         std::size_t& entry);
    // Starts the components an object's entry names, as far as they are still due.
    void runObjectStarts(PendingStart start);
    static constexpr std::size_t kStartBlockBits = 16;
    static constexpr std::size_t kStartsAhead = 32;  // four lines
    StableVector<PendingStart, kStartBlockBits, SystemBlockSource> pendingStarts_;
    std::vector<std::unique_ptr<PoolBase>> pools_;
    ChainTable byName_, byTag_;
    // Local scales other than (1, 1, 1), by object slot (see Record::scaled).
    std::unordered_map<std::uint32_t, Vec3> scales_;
    // Local rotations other than the identity, by object slot (see Record::rotated).
    std::unordered_map<std::uint32_t, Quat> rotations_;
    std::uint32_t nextSerial_ = 1;
    std::uint32_t componentsAdded_ = 0;
    std::uint32_t componentsLost_ = 0;
    std::size_t liveObjects_ = 0;
    std::uint64_t id_;
    // The slots of the last changed objects, in a ring: change number c sits at c % its size.
    // Dragging a neuron changes it and its synapses each frame; a generator that places
    // thousands overflows the ring, and its readers then read everything once.
    static constexpr std::uint32_t kTransformLogSize = 4096;
    std::uint64_t transformChanges_ = 0;
    std::unique_ptr<std::uint32_t[]> transformLog_;

    RoutineScheduler routines_;
    std::unique_ptr<PhysicsScene> physics_;
    std::unordered_map<int, SceneBuilder> scenes_;
    int sceneIndex_ = -1;
    int pendingScene_ = -1;

    FrameTiming timing_;
    GameTicks now_ = 0, frameTicks_ = 0, physicsTicks_ = 0;
    double deltaTime_ = 0;
    std::uint64_t frameCount_ = 0, physicsSteps_ = 0;
    std::function<PointerHover()> hovered_;
    std::function<void(ObjectRef)> transformListener_;
    ObjectRef lastHovered_;
    int walking_ = 0;  // > 0 while a hook walk runs: reclamation waits
    // > 0 while destroy() runs. A component loses its live mark only there, and its record
    // reads as dead once the object's components are all done, so outside it every component
    // listed in a live record is live. Within it a destroy hook may reach its own object, whose
    // earlier components are already gone while the record still lives.
    int destroying_ = 0;
    // The last rotation turnUnderUnturned() was asked for, and its answer.
    struct LastTurn {
        Quat given{1, 0, 0, 0};
        Quat local{1, 0, 0, 0};
        bool known = false;
    };
    LastTurn lastTurn_;
};

inline World& world() {
    return World::current();
}

inline World::Record* World::record(ObjectRef r) {
    if (r.generation_ == 0 || r.index_ >= records_.size()) return nullptr;
    Record& rec = records_[r.index_];
    return rec.alive && rec.generation == r.generation_ ? &rec : nullptr;
}

inline const World::Record* World::record(ObjectRef r) const {
    return const_cast<World*>(this)->record(r);
}

inline Vec3 World::positionOf(ObjectRef object) const {
    const Record* r = record(object);
    if (!r) return Vec3(0);
    return r->parent == kNone ? r->localPosition : object.position();
}

inline void World::prefetchRecord(std::uint32_t slot) const {
    if (slot >= records_.size()) return;
    const auto* bytes = reinterpret_cast<const char*>(&records_[slot]);
    for (std::size_t at = 0; at < sizeof(Record); at += 64)
        __builtin_prefetch(bytes + at);
    __builtin_prefetch(bytes + sizeof(Record) - 1);
}

inline void World::prefetchLastChild(ObjectRef object) const {
    const Record* r = record(object);
    if (r && r->lastChild != kNone) __builtin_prefetch(&records_[r->lastChild].nextSibling, 1);
}

template <class Fn>
bool World::forEachTransformChangeSince(std::uint64_t since, Fn&& fn) const {
    if (since > transformChanges_ || transformChanges_ - since > kTransformLogSize) return false;
    for (std::uint64_t c = since; c < transformChanges_; ++c)
        fn(transformLog_[c % kTransformLogSize]);
    return true;
}

// --- templates ---------------------------------------------------------------------------------

// The look-up inline, the making of a pool not: code that reads a pool once per item (a style
// source, a message) then costs an index and a test.
template <class T>
ComponentPool<T>& World::pool() {
    const ComponentType t = componentType<T>();
    if (t < pools_.size() && pools_[t]) [[likely]]
        return static_cast<ComponentPool<T>&>(*pools_[t]);
    return makePool<T>();
}

template <class T>
[[gnu::noinline]] ComponentPool<T>& World::makePool() {
    const ComponentType t = componentType<T>();
    if (t >= pools_.size()) pools_.resize(t + 1u);
    if (!pools_[t]) pools_[t] = std::make_unique<ComponentPool<T>>();
    return static_cast<ComponentPool<T>&>(*pools_[t]);
}

template <class T>
T& World::add(ObjectRef object) {
    assert(record(object) && "add() on an object that does not exist");
    ComponentPool<T>& p = pool<T>();
    const std::uint32_t slot = p.create(object, nullptr);
    Record* r = record(object);
    r->components.push_back({p.type(), slot});
    ++componentsAdded_;
    if (r->activeInHierarchy && !r->isTemplate) p.flags(slot) |= kSlotActive;
    if (!r->isTemplate) pendingStarts_.emplaceBack(p.type(), slot, p.generation(slot));
    return *p.item(slot);
}

template <class T>
T* World::get(ObjectRef object) const {
    const Record* r = record(object);
    if (!r) return nullptr;
    const ComponentType type = componentType<T>();
    auto* p = static_cast<ComponentPool<T>*>(poolOf(type));
    if (!p) return nullptr;
    const std::uint32_t slot =
        r->components.find(type, [&](std::uint32_t s) { return p->flags(s) & kSlotLive; });
    return slot != ComponentList::kNoSlot ? p->item(slot) : nullptr;
}

template <class Fn>
void World::forEachComponent(ObjectRef object, Fn&& fn) const {
    const Record* r = record(object);
    if (!r) return;
    // `fn` may add components to the object: by index over the count it had, re-reading the
    // list, which a fifth component moves out of the record.
    const std::uint32_t n = r->components.size();
    for (std::uint32_t i = 0; i < n; ++i) {
        const Record::Entry e = r->components[i];
        PoolBase* p = pools_[e.type].get();
        if (p->flags(e.slot) & kSlotLive) fn(e.type, *p->at(e.slot));
    }
}

template <class Fn>
void World::forEachWithTag(Atom tag, Fn&& fn) const {
    const Chain* chain = byTag_.find(tag.id());
    if (!chain) return;
    for (std::uint32_t s = chain->head; s != kNone;) {
        const Record& r = records_[s];
        const std::uint32_t next = r.nextSameTag;
        if (r.activeInHierarchy) fn(refOf(s));
        s = next;
    }
}

template <class T>
T& ObjectRef::add() const {
    return World::current().add<T>(*this);
}

}  // namespace nw
