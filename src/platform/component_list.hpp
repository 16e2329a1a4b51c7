#pragma once
// The components of one object: a few held inline in the object's record, so that delivering a
// message or finding a component touches one cache line instead of chasing a heap array.
//
// An inline entry is one 32-bit word: the type in the top byte, the slot in the low 24 bits. A
// network holds a record per synapse, and a full entry of a 16-bit type and a 32-bit slot would
// take half as much again. An entry that does not fit a word (a type past 255, a slot past
// 16 million) sends the whole list to the heap, where entries are kept whole; so does a fifth
// component. The place of the inline words then holds the heap array's address, its capacity
// and the entry count.
//
// The list is 2-byte aligned and 18 bytes long so that the record can put it right after its
// generation and flags: the words then sit at a 4-byte boundary of the record all the same.

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "platform/component.hpp"

namespace nw {

struct ComponentEntry {
    ComponentType type;
    std::uint32_t slot;
};

class ComponentList {
  public:
    static constexpr std::uint32_t kInline = 4;  // a neuron has four
    static constexpr std::uint32_t kSlotBits = 24;
    static constexpr std::uint32_t kSlotMask = (1u << kSlotBits) - 1;
    static constexpr ComponentType kMaxPackedType = 255;

    // Whether the entry can be held in an inline word.
    static constexpr bool packs(ComponentEntry e) {
        return e.type <= kMaxPackedType && e.slot <= kSlotMask;
    }

    ComponentList() = default;
    ComponentList(const ComponentList&) = delete;
    ComponentList& operator=(const ComponentList&) = delete;
    ComponentList(ComponentList&& o) noexcept { take(o); }
    ComponentList& operator=(ComponentList&& o) noexcept {
        if (this != &o) {
            release();
            take(o);
        }
        return *this;
    }
    ~ComponentList() { release(); }

    // Reads entries by value: inline ones are unpacked, heap ones put together from the two
    // arrays there.
    class Iterator {
      public:
        ComponentEntry operator*() const {
            if (slots_) return {types_[i_], slots_[i_]};
            return unpack(word(words_, i_));
        }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.i_ == b.i_; }

      private:
        friend class ComponentList;
        Iterator(const std::uint16_t* words, const ComponentType* types, const std::uint32_t* slots,
                 std::uint32_t i)
            : words_(words), types_(types), slots_(slots), i_(i) {}
        const std::uint16_t* words_;
        const ComponentType* types_;
        const std::uint32_t* slots_;  // null while the entries are inline
        std::uint32_t i_;
    };

    Iterator begin() const {
        if (onHeap()) {
            const Heap h = heap();
            return {words_, h.types, h.slots, 0};
        }
        return {words_, nullptr, nullptr, 0};
    }
    Iterator end() const { return {words_, nullptr, nullptr, size()}; }
    std::uint32_t size() const { return onHeap() ? word(words_, kHeapSize) : count_; }
    ComponentEntry operator[](std::size_t i) const {
        if (onHeap()) {
            const Heap h = heap();
            return {h.types[i], h.slots[i]};
        }
        return unpack(word(words_, static_cast<std::uint32_t>(i)));
    }

    static constexpr std::uint32_t kNoSlot = 0xffffffffu;
    // The slot of the first entry of `type` whose slot `accept` takes, or kNoSlot: a look-up
    // of a component walks the words as they are, without putting each entry together.
    template <class Accept>
    std::uint32_t find(ComponentType type, Accept&& accept) const {
        if (!onHeap()) [[likely]] {
            for (std::uint32_t i = 0; i < count_; ++i) {
                const std::uint32_t w = word(words_, i);
                if ((w >> kSlotBits) == type && accept(w & kSlotMask)) return w & kSlotMask;
            }
            return kNoSlot;
        }
        const Heap h = heap();
        for (std::uint32_t i = 0, n = size(); i < n; ++i)
            if (h.types[i] == type && accept(h.slots[i])) return h.slots[i];
        return kNoSlot;
    }

    void push_back(ComponentEntry e) {
        if (!onHeap()) {
            if (count_ < kInline && packs(e)) {
                setWord(words_, count_, e.slot | (std::uint32_t{e.type} << kSlotBits));
                ++count_;
                return;
            }
            moveToHeap(2 * kInline);
        } else if (size() == word(words_, kHeapCapacity)) {
            moveToHeap(2 * word(words_, kHeapCapacity));
        }
        const std::uint32_t n = size();
        const Heap h = heap();
        h.slots[n] = e.slot;
        h.types[n] = e.type;
        setWord(words_, kHeapSize, n + 1);
    }

    void clear() {
        release();
        count_ = 0;
    }

    std::vector<ComponentEntry> toVector() const {
        std::vector<ComponentEntry> out;
        out.reserve(size());
        for (ComponentEntry e : *this)
            out.push_back(e);
        return out;
    }

  private:
    static constexpr std::uint16_t kOnHeap = 0xffff;
    // Words of the inline place while the list is on the heap: the address takes the first two.
    static constexpr std::uint32_t kHeapCapacity = 2, kHeapSize = 3;

    static std::uint32_t word(const std::uint16_t* words, std::uint32_t i) {
        std::uint32_t w;
        std::memcpy(&w, words + 2 * i, sizeof w);
        return w;
    }
    static void setWord(std::uint16_t* words, std::uint32_t i, std::uint32_t w) {
        std::memcpy(words + 2 * i, &w, sizeof w);
    }
    static ComponentEntry unpack(std::uint32_t w) {
        return {static_cast<ComponentType>(w >> kSlotBits), w & kSlotMask};
    }

    // The heap array holds the slots, then the types, for `capacity` entries.
    struct Heap {
        std::uint32_t* slots;
        ComponentType* types;
    };
    bool onHeap() const { return count_ == kOnHeap; }
    unsigned char* heapBytes() const {
        unsigned char* p;
        std::memcpy(&p, words_, sizeof p);
        return p;
    }
    Heap heap() const {
        unsigned char* p = heapBytes();
        return {reinterpret_cast<std::uint32_t*>(p),
                reinterpret_cast<ComponentType*>(p + word(words_, kHeapCapacity) *
                                                         sizeof(std::uint32_t))};
    }

    static constexpr std::size_t kEntryBytes = sizeof(std::uint32_t) + sizeof(ComponentType);

    // Moves the entries into a new heap array of `capacity` (more than there are).
    void moveToHeap(std::uint32_t capacity) {
        const std::uint32_t n = size();
        auto* p = static_cast<unsigned char*>(::operator new(capacity* kEntryBytes));
        auto* slots = reinterpret_cast<std::uint32_t*>(p);
        auto* types = reinterpret_cast<ComponentType*>(p + capacity * sizeof(std::uint32_t));
        for (std::uint32_t i = 0; i < n; ++i) {
            const ComponentEntry e = (*this)[i];
            slots[i] = e.slot;
            types[i] = e.type;
        }
        release();
        std::memcpy(words_, &p, sizeof p);
        setWord(words_, kHeapCapacity, capacity);
        setWord(words_, kHeapSize, n);
        count_ = kOnHeap;
    }
    void release() {
        if (onHeap()) ::operator delete(heapBytes());
    }
    void take(ComponentList& o) {
        std::memcpy(words_, o.words_, sizeof words_);
        count_ = std::exchange(o.count_, std::uint16_t{0});
    }

    // Entries while inline, kOnHeap once on the heap.
    std::uint16_t count_ = 0;
    // Four 32-bit words kept as 16-bit halves, which keeps the list 2-byte aligned.
    std::uint16_t words_[2 * kInline]{};
};

static_assert(sizeof(void*) <= 2 * sizeof(std::uint32_t));
static_assert(sizeof(ComponentList) == 18 && alignof(ComponentList) == 2);

}  // namespace nw
