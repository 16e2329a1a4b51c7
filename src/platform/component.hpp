#pragma once
// The base of every component. A component is a plain class with public fields that derives
// from Component and may define any of these hooks, which the engine calls when present:
//
//   void onCreate();       right after creation or cloning (a clone has its fields copied)
//   void onDestroy();      when its object is destroyed
//   void start();          once, at the next update phase after creation (fields already set)
//   void physicsStep();    every fixed physics step
//   void update();         every frame
//   void lateUpdate();     every frame, after the timed routines resumed
//   void onGui();          every GUI pass
//   void onPointerEnter(); void onPointerExit(); void onPointerDown();
//   static void registerMessages(MessageTable<T>&);   named messages it handles
//
// Components of one type live together in a pool whose elements never move.
//
// The base is eight bytes, for a network holds a few components per synapse: the owner's
// object slot, and the type and pool slot packed in one word. The owner's generation is not
// kept: while a component is constructed its object's record is the one it was made on, and
// the record's generation gives the reference back (see World::ownerOf()).

#include <cstdint>

#include "platform/atom.hpp"
#include "platform/object_ref.hpp"
#include "platform/routine.hpp"

namespace nw {

using ComponentType = std::uint16_t;

struct ComponentKey {
    ComponentType type = 0;
    std::uint32_t slot = 0;
    friend bool operator==(ComponentKey, ComponentKey) = default;
};

class Component {
  public:
    // Bounds of the packed word: types are given out once per class, and a pool holds fewer
    // than 16 million components (a large network has a million synapses).
    static constexpr std::uint32_t kSlotBits = 24;
    static constexpr std::uint32_t kMaxSlots = 1u << kSlotBits;
    static constexpr ComponentType kMaxType = 255;

    ObjectRef gameObject() const;
    // The slot of the object's record, without reading the record: for a loop that asks for
    // records ahead of using them.
    std::uint32_t objectSlot() const { return object_; }
    ComponentKey key() const {
        return {static_cast<ComponentType>(key_ >> kSlotBits), key_ & (kMaxSlots - 1)};
    }

    // A disabled component receives no hooks (messages still arrive, as in a game engine).
    bool enabled() const;
    void setEnabled(bool enabled);

    // Timed routines of this component, started and stopped by name.
    void startRoutine(Atom name, Routine routine);
    void stopRoutines(Atom name);
    void stopAllRoutines();
    bool isRoutineRunning(Atom name) const;

    template <class T>
    T* get() const {
        return gameObject().get<T>();
    }

  private:
    friend class World;
    template <class>
    friend class ComponentPool;

    // The slot of the owner's record in its world.
    std::uint32_t object_ = 0;
    // The type in the top byte, the pool slot below.
    std::uint32_t key_ = 0;
};
static_assert(sizeof(Component) == 8);

// The base for a type whose object is asked for where nothing else reads the object's record
// (a neuron listing itself in its area from a timed routine): the whole reference is kept, eight
// bytes more, and gameObject() reads no record. Only calls through the derived type see it.
class ComponentWithOwner : public Component {
  public:
    ObjectRef gameObject() const { return owner_; }

  private:
    template <class>
    friend class ComponentPool;
    ObjectRef owner_;
};

namespace detail {
ComponentType nextComponentType();
}

// A process-wide id per component type, given out on first use.
template <class T>
ComponentType componentType() {
    static const ComponentType id = detail::nextComponentType();
    return id;
}

}  // namespace nw
