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
    ObjectRef gameObject() const { return object_; }
    ComponentKey key() const { return {type_, slot_}; }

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
        return object_.get<T>();
    }

  private:
    friend class World;
    template <class>
    friend class ComponentPool;

    ObjectRef object_;
    std::uint32_t slot_ = 0;
    ComponentType type_ = 0;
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
