#pragma once
// Storage of all components of one type, and the walks that run their hooks.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "platform/component.hpp"
#include "platform/large_blocks.hpp"
#include "platform/message.hpp"
#include "platform/stable_vector.hpp"

namespace nw {

// Slots per storage block of a pool.
inline constexpr std::uint32_t kComponentBlockBits = 12;
inline constexpr std::uint32_t kComponentBlockSize = 1u << kComponentBlockBits;

enum SlotFlag : std::uint8_t {
    kSlotLive = 1,     // constructed and not destroyed
    kSlotStarted = 2,  // start() has run
    kSlotEnabled = 4,  // the component is enabled
    kSlotActive = 8,   // its object is active in the hierarchy (and not a template)
    // The element holds a constructed component, until the slot is released (a destroyed
    // component stays constructed until then, so that its methods can still finish).
    kSlotConstructed = 16,
    kSlotRunnable = kSlotLive | kSlotStarted | kSlotEnabled | kSlotActive,
};

class PoolBase {
  public:
    explicit PoolBase(ComponentType type) : type_(type) {}
    virtual ~PoolBase() = default;

    ComponentType type() const { return type_; }
    std::uint32_t capacity() const { return static_cast<std::uint32_t>(flags_.size()); }
    std::uint8_t& flags(std::uint32_t slot) { return flags_[slot]; }
    // The flags of every slot in order. Creating a component may move them: a walk that can
    // create components reads this again after each call that might.
    const std::uint8_t* flagData() const { return flags_.data(); }
    std::uint32_t generation(std::uint32_t slot) const { return generations_[slot]; }
    const std::uint32_t* generationData() const { return generations_.data(); }

    // The component in a slot, found by address arithmetic over the pool's blocks (no virtual
    // call: message delivery and look-ups run this for every synapse a neuron transmits along).
    Component* at(std::uint32_t slot) const {
        return reinterpret_cast<Component*>(blocks_[slot >> kPoolBlockBits] +
                                            (slot & (kPoolBlockSize - 1)) * stride_ + baseOffset_);
    }
    // Whether `c` is the component in the slot (the slot need not exist).
    bool holds(std::uint32_t slot, const Component* c) const {
        return (slot >> kPoolBlockBits) < blocks_.size() && at(slot) == c;
    }
    // The whole element that holds the slot's component, and its size in bytes.
    const void* element(std::uint32_t slot) const {
        return blocks_[slot >> kPoolBlockBits] + (slot & (kPoolBlockSize - 1)) * stride_;
    }
    std::size_t elementSize() const { return stride_; }
    virtual std::uint32_t create(ObjectRef owner, const Component* copyFrom) = 0;
    virtual void release(std::uint32_t slot) = 0;
    // Runs when the object is destroyed, before the component reads as gone.
    virtual void destroying(std::uint32_t slot) = 0;

    virtual void runStart(std::uint32_t slot) = 0;
    virtual void runPhysicsStep() = 0;
    virtual void runUpdate() = 0;
    virtual void runLateUpdate() = 0;
    virtual void runGui() = 0;
    virtual void pointerEvent(std::uint32_t slot, int event) = 0;  // 0 enter, 1 exit, 2 down

    // What the pool holds, in bytes, for memory accounting: its element blocks, the dense
    // arrays beside them, and the per-slot lists (flags, generations) at their capacity. The
    // list of freed slots lives in the freed elements and costs nothing more.
    struct Memory {
        std::size_t elements = 0, hot = 0, slotLists = 0;
    };
    virtual Memory memory() const = 0;

    // Makes room in the per-slot lists for `more` components beyond those the pool holds, for
    // a caller about to create that many at once: the lists then are not copied over and
    // over, each time into memory the system has to provide afresh, while they grow. It grows
    // them by no less than their own step, so that a large pool asked again and again for a
    // little more room is not copied whole each time.
    void reserve(std::size_t more) {
        const std::size_t n = flags_.size();
        if (n + more <= flags_.capacity()) return;
        const std::size_t capacity = std::max(n + more, nextCapacity(n));
        flags_.reserve(capacity);
        generations_.reserve(capacity);
    }

    bool hasPhysicsStep = false, hasUpdate = false, hasLateUpdate = false, hasGui = false;
    MessageTableBase* messages = nullptr;
    // For a type whose timed routines read what its fields point to (dense arrays, other
    // components): the routine pass calls it a few resumptions ahead of resuming a routine of
    // the component, once the component's first lines, asked for earlier, have come, so that
    // the type asks for the rest. Stage 0 first, then stage 1 a little later for whatever only
    // what stage 0 asked for leads to; ahead of a paced step (see paced()), kPacedStepAhead
    // alone. `routine` is the routine's name. The component may no longer be constructed (a
    // routine started from a destroy hook outlives it): its element is still the pool's
    // memory, but what it pointed to may be gone, and only a prefetch may go there before the
    // type has checked the slot's flags.
    using RoutineAhead = void (*)(const PoolBase& pool, std::uint32_t slot, Atom routine,
                                  int stage);
    RoutineAhead routineAhead = nullptr;

  protected:
    // Freed slots are reused last freed first. The list runs through the freed elements
    // themselves (their last four bytes name the next freed slot), so that it costs nothing
    // per slot.
    std::uint32_t takeSlot() {
        if (freeHead_ != kNoSlot) {
            const std::uint32_t s = freeHead_;
            std::memcpy(&freeHead_, freeLink(s), sizeof freeHead_);
            return s;
        }
        // A component's base holds its slot in 24 bits.
        if (flags_.size() == Component::kMaxSlots)
            throw std::length_error("a component pool is full");
        if (flags_.size() == flags_.capacity()) growSlotLists();
        flags_.push_back(0);
        generations_.push_back(1);
        return static_cast<std::uint32_t>(flags_.size() - 1);
    }
    // After the component in the slot was destroyed: its element is free to hold the link.
    void freeSlot(std::uint32_t slot) {
        flags_[slot] = 0;
        ++generations_[slot];
        std::memcpy(freeLink(slot), &freeHead_, sizeof freeHead_);
        freeHead_ = slot;
    }

    static constexpr std::uint32_t kPoolBlockBits = kComponentBlockBits;
    static constexpr std::uint32_t kPoolBlockSize = kComponentBlockSize;

    ComponentType type_;
    std::vector<unsigned char*> blocks_;
    std::size_t stride_ = 0;
    std::ptrdiff_t baseOffset_ = 0;  // where the Component base sits inside the element
    std::vector<std::uint8_t> flags_;
    std::vector<std::uint32_t> generations_;

  private:
    static constexpr std::uint32_t kNoSlot = 0xffffffffu;

    unsigned char* freeLink(std::uint32_t slot) const {
        return blocks_[slot >> kPoolBlockBits] + (slot & (kPoolBlockSize - 1)) * stride_ + stride_ -
               sizeof(std::uint32_t);
    }
    // The per-slot lists grow by a quarter (and by at least a block's worth of slots) rather
    // than doubling: a pool of a million components would otherwise keep up to a million
    // slots' worth of lists it never uses.
    static std::size_t nextCapacity(std::size_t n) {
        return n + std::max<std::size_t>(kPoolBlockSize, n / 4);
    }
    void growSlotLists() {
        const std::size_t capacity = nextCapacity(flags_.size());
        flags_.reserve(capacity);
        generations_.reserve(capacity);
    }

    std::uint32_t freeHead_ = kNoSlot;  // the last slot freed, or kNoSlot
};

// A type may keep the fields its per-step work reads outside its elements, in blocks of arrays
// beside the pool (`T::HotBlock`, one per storage block of kComponentBlockSize slots), so that a
// walk over every component streams a few dense arrays instead of whole elements:
//
//   struct HotBlock { std::uint8_t a[kComponentBlockSize]; ... };    default-constructible
//   void bindHot(HotBlock&, std::uint32_t index, const T* copyFrom);  after construction,
//                                                  before onCreate: set up (or copy) its entry
//   void bindHotCopy(HotBlock&, std::uint32_t index, const HotBlock& from, std::uint32_t j);
//                        optional: in place of bindHot() for a copy of a component of this
//                        pool, whose entry (`j` of `from`) the pool gives without a look-up
//   static void physicsStepBlock(HotBlock&, const PoolBase&, std::uint32_t first, std::uint32_t
//   count);
//                        optional: replaces the per-component physicsStep walk, one call per block
//                        of `count` slots from `first` (their flags: pool.flagData() + first)
template <class T>
concept HasHotBlock = requires {
    typename T::HotBlock;
};

namespace detail {
template <class T>
struct HotBlocks {
    struct type {};
};
template <HasHotBlock T>
struct HotBlocks<T> {
    using type = std::vector<LargeBlockPtr<typename T::HotBlock>>;
};
}  // namespace detail

template <class T>
class ComponentPool final : public PoolBase {
    struct alignas(T) Storage {
        unsigned char bytes[sizeof(T)];
    };

    // The free list's link takes the last four bytes of a freed element.
    static_assert(sizeof(Storage) >= sizeof(std::uint32_t) && alignof(Storage) >= 4);

  public:
    ComponentPool() : PoolBase(componentType<T>()) {
        static_assert(decltype(storage_)::kBlockSize == kPoolBlockSize);
        stride_ = sizeof(Storage);
        hasPhysicsStep = requires(T & t) {
            t.physicsStep();
        }
        || requires {
            &T::physicsStepBlock;
        };
        hasUpdate = requires(T & t) {
            t.update();
        };
        hasLateUpdate = requires(T & t) {
            t.lateUpdate();
        };
        hasGui = requires(T & t) {
            t.onGui();
        };
        if constexpr (requires(const T& t, const PoolBase& p, Atom a) {
                          t.prefetchForRoutine(p, a, 0);
                      })
            routineAhead = [](const PoolBase& pool, std::uint32_t slot, Atom routine, int stage) {
                static_cast<const T*>(pool.at(slot))->prefetchForRoutine(pool, routine, stage);
            };
        if constexpr (requires(MessageTable<T> & m) { T::registerMessages(m); }) {
            T::registerMessages(table_);
            messages = &table_;
        }
    }
    ~ComponentPool() override {
        for (std::uint32_t s = 0; s < capacity(); ++s)
            if (flags_[s] & kSlotConstructed) item(s)->~T();
    }

    T* item(std::uint32_t slot) { return std::launder(reinterpret_cast<T*>(storage_[slot].bytes)); }

    // The block of dense arrays that holds the slot's entry (see HasHotBlock). Valid for every
    // slot the pool ever had, live or not.
    template <class U = T>
    requires HasHotBlock<U>
    typename U::HotBlock& hotBlock(std::uint32_t slot) { return *hot_[slot >> kPoolBlockBits]; }

    std::uint32_t create(ObjectRef owner, const Component* copyFrom) override {
        std::uint32_t slot = takeSlot();
        while (storage_.size() <= slot) {
            storage_.emplaceBack();
            if (storage_.blockCount() > blocks_.size())
                blocks_.push_back(reinterpret_cast<unsigned char*>(
                    storage_.blockData(storage_.blockCount() - 1)));
        }
        // Clones made in a row take the slots one after another, each first write going to
        // lines that a large build has long pushed out of the caches: the element about four
        // lines on is asked for now, so that its writes do not wait.
        if (const Storage* ahead = storage_.spareAt(kStorageAhead)) {
            const auto* bytes = reinterpret_cast<const char*>(ahead);
            for (std::size_t at = 0; at < sizeof(Storage); at += 64)
                __builtin_prefetch(bytes + at, 1);
        }
        T* c = copyFrom ? ::new (storage_[slot].bytes) T(*static_cast<const T*>(copyFrom))
                        : ::new (storage_[slot].bytes) T();
        flags_[slot] = kSlotConstructed;
        if constexpr (HasHotBlock<T>) {
            while (hot_.size() <= (slot >> kPoolBlockBits))
                hot_.push_back(makeInLargeBlock<typename T::HotBlock>());
            typename T::HotBlock& block = *hot_[slot >> kPoolBlockBits];
            const std::uint32_t index = slot & (kPoolBlockSize - 1);
            if constexpr (requires(T & t, typename T::HotBlock & h, std::uint32_t k) {
                              t.bindHotCopy(h, k, h, k);
                          }) {
                // A clone copies a component of this same pool.
                const std::uint32_t from = copyFrom ? copyFrom->key().slot : 0;
                if (copyFrom && holds(from, copyFrom))
                    c->bindHotCopy(block, index, *hot_[from >> kPoolBlockBits],
                                   from & (kPoolBlockSize - 1));
                else
                    c->bindHot(block, index, static_cast<const T*>(copyFrom));
            } else {
                c->bindHot(block, index, static_cast<const T*>(copyFrom));
            }
        }
        baseOffset_ = reinterpret_cast<unsigned char*>(static_cast<Component*>(c)) -
                      reinterpret_cast<unsigned char*>(c);
        c->object_ = owner.index();
        c->key_ = (std::uint32_t{type_} << Component::kSlotBits) | slot;
        if constexpr (std::is_base_of_v<ComponentWithOwner, T>)
            static_cast<ComponentWithOwner*>(c)->owner_ = owner;
        flags_[slot] = kSlotConstructed | kSlotLive | kSlotEnabled;
        if constexpr (requires(T & t) { t.onCreate(); }) c->onCreate();
        return slot;
    }

    void release(std::uint32_t slot) override {
        if (flags_[slot] & kSlotConstructed) item(slot)->~T();
        freeSlot(slot);
    }

    void destroying(std::uint32_t slot) override {
        if constexpr (requires(T & t) { t.onDestroy(); }) item(slot)->onDestroy();
    }

    void runStart(std::uint32_t slot) override {
        flags_[slot] |= kSlotStarted;
        if constexpr (requires(T & t) { t.start(); }) item(slot)->start();
    }

    // The walks take the slot count at their start: components created during a walk have not
    // started yet and so are not due anyway.
    template <class Fn>
    void forEachRunnable(Fn&& fn) {
        const std::uint32_t n = capacity();
        for (std::uint32_t s = 0; s < n; ++s) {
            // Large elements are further apart than the hardware's stride detection follows
            // across pages: their first lines are asked for a few slots ahead.
            if constexpr (sizeof(T) > 2 * kCacheLine) {
                if (s + kWalkAhead < n) {
                    const unsigned char* ahead = storage_[s + kWalkAhead].bytes;
                    __builtin_prefetch(ahead);
                    __builtin_prefetch(ahead + kCacheLine);
                }
            }
            if ((flags_[s] & kSlotRunnable) == kSlotRunnable) fn(*item(s));
        }
    }

    // Every live component on an active object, started or not.
    template <class Fn>
    void forEachActive(Fn&& fn) {
        const std::uint32_t n = capacity();
        constexpr std::uint8_t need = kSlotLive | kSlotActive;
        for (std::uint32_t s = 0; s < n; ++s)
            if ((flags_[s] & need) == need) fn(*item(s));
    }

    // Every enabled component on an active object, started or not: what is on screen.
    template <class Fn>
    void forEachEnabled(Fn&& fn) {
        const std::uint32_t n = capacity();
        constexpr std::uint8_t need = kSlotLive | kSlotActive | kSlotEnabled;
        for (std::uint32_t s = 0; s < n; ++s)
            if ((flags_[s] & need) == need) fn(*item(s));
    }

    void runPhysicsStep() override {
        if constexpr (requires { &T::physicsStepBlock; }) {
            // Taken at the start, as the other walks do: slots added meanwhile have not started.
            const std::uint32_t n = capacity();
            for (std::uint32_t b = 0; b * kPoolBlockSize < n; ++b)
                T::physicsStepBlock(*hot_[b], *this, b * kPoolBlockSize,
                                    std::min(kPoolBlockSize, n - b * kPoolBlockSize));
        } else if constexpr (requires(T & t) { t.physicsStep(); }) {
            forEachRunnable([](T& c) { c.physicsStep(); });
        }
    }
    void runUpdate() override {
        if constexpr (requires(T & t) { t.update(); }) forEachRunnable([](T& c) { c.update(); });
    }
    void runLateUpdate() override {
        if constexpr (requires(T & t) { t.lateUpdate(); })
            forEachRunnable([](T& c) { c.lateUpdate(); });
    }
    void runGui() override {
        if constexpr (requires(T & t) { t.onGui(); }) forEachRunnable([](T& c) { c.onGui(); });
    }
    void pointerEvent(std::uint32_t slot, int event) override {
        if ((flags_[slot] & kSlotRunnable) != kSlotRunnable) return;
        T* c = item(slot);
        if constexpr (requires(T & t) { t.onPointerEnter(); })
            if (event == 0) c->onPointerEnter();
        if constexpr (requires(T & t) { t.onPointerExit(); })
            if (event == 1) c->onPointerExit();
        if constexpr (requires(T & t) { t.onPointerDown(); })
            if (event == 2) c->onPointerDown();
    }

    Memory memory() const override {
        Memory m;
        m.elements = storage_.blockCount() * decltype(storage_)::kBlockSize * sizeof(Storage);
        if constexpr (HasHotBlock<T>) m.hot = hot_.size() * sizeof(typename T::HotBlock);
        m.slotLists = flags_.capacity() * sizeof(flags_[0]) +
                      generations_.capacity() * sizeof(generations_[0]) +
                      blocks_.capacity() * sizeof(blocks_[0]);
        return m;
    }

  private:
    static constexpr std::size_t kCacheLine = 64;
    static constexpr std::uint32_t kWalkAhead = 4;

    static constexpr std::size_t kStorageAhead = (4 * 64 + sizeof(Storage) - 1) / sizeof(Storage);
    StableVector<Storage> storage_;
    [[no_unique_address]] typename detail::HotBlocks<T>::type hot_;
    MessageTable<T> table_;
};

}  // namespace nw
