#pragma once
// The components of one object: a few held inline in the object's record, so that delivering a
// message or finding a component touches one cache line instead of chasing a heap array.
//
// Types and slots are kept in two arrays rather than as an array of entries: an entry of a
// 16-bit type and a 32-bit slot would carry two bytes of padding, and a network holds a record
// per synapse. An object with more components than fit inline keeps them all on the heap, and
// the place of the inline slots then holds the heap array's address and capacity.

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

    // Reads entries by value: they are put together from the two arrays.
    class Iterator {
      public:
        ComponentEntry operator*() const { return {types_[i_], slots_[i_]}; }
        Iterator& operator++() {
            ++i_;
            return *this;
        }
        friend bool operator==(const Iterator& a, const Iterator& b) { return a.i_ == b.i_; }

      private:
        friend class ComponentList;
        Iterator(const ComponentType* types, const std::uint32_t* slots, std::uint32_t i)
            : types_(types), slots_(slots), i_(i) {}
        const ComponentType* types_;
        const std::uint32_t* slots_;
        std::uint32_t i_;
    };

    Iterator begin() const { return {typeData(), slotData(), 0}; }
    Iterator end() const { return {typeData(), slotData(), size_}; }
    std::uint32_t size() const { return size_; }
    ComponentEntry operator[](std::size_t i) const { return {typeData()[i], slotData()[i]}; }

    void push_back(ComponentEntry e) {
        if (size_ < kInline) {
            types_[size_] = e.type;
            slots_[size_] = e.slot;
            ++size_;
            return;
        }
        if (size_ == kInline || size_ == heapCapacity()) grow();
        Heap h = heap();
        h.slots[size_] = e.slot;
        h.types[size_] = e.type;
        ++size_;
    }

    void clear() {
        release();
        size_ = 0;
    }

    std::vector<ComponentEntry> toVector() const {
        std::vector<ComponentEntry> out;
        out.reserve(size_);
        for (ComponentEntry e : *this)
            out.push_back(e);
        return out;
    }

  private:
    // The heap array holds the slots, then the types, for `capacity` entries.
    struct Heap {
        std::uint32_t* slots;
        ComponentType* types;
    };
    bool onHeap() const { return size_ > kInline; }
    unsigned char* heapBytes() const {
        unsigned char* p;
        std::memcpy(&p, slots_, sizeof p);
        return p;
    }
    std::uint32_t heapCapacity() const { return slots_[2]; }
    Heap heap() const {
        unsigned char* p = heapBytes();
        return {reinterpret_cast<std::uint32_t*>(p),
                reinterpret_cast<ComponentType*>(p + heapCapacity() * sizeof(std::uint32_t))};
    }
    const ComponentType* typeData() const { return onHeap() ? heap().types : types_; }
    const std::uint32_t* slotData() const { return onHeap() ? heap().slots : slots_; }

    static constexpr std::size_t kEntryBytes = sizeof(std::uint32_t) + sizeof(ComponentType);

    void grow() {
        const std::uint32_t capacity = size_ == kInline ? 2 * kInline : 2 * heapCapacity();
        auto* p = static_cast<unsigned char*>(::operator new(capacity* kEntryBytes));
        auto* slots = reinterpret_cast<std::uint32_t*>(p);
        auto* types = reinterpret_cast<ComponentType*>(p + capacity * sizeof(std::uint32_t));
        std::memcpy(slots, slotData(), size_ * sizeof(std::uint32_t));
        std::memcpy(types, typeData(), size_ * sizeof(ComponentType));
        release();
        std::memcpy(slots_, &p, sizeof p);
        slots_[2] = capacity;
    }
    void release() {
        if (onHeap()) ::operator delete(heapBytes());
    }
    void take(ComponentList& o) {
        std::memcpy(types_, o.types_, sizeof types_);
        std::memcpy(slots_, o.slots_, sizeof slots_);
        size_ = std::exchange(o.size_, 0);
    }

    ComponentType types_[kInline]{};
    // On the heap: the array's address in the first two, its capacity in the third.
    std::uint32_t slots_[kInline]{};
    std::uint32_t size_ = 0;
};

static_assert(sizeof(void*) <= 2 * sizeof(std::uint32_t));
static_assert(sizeof(ComponentList) == 28);

}  // namespace nw
