#pragma once
// A handle to a scene object. It carries a generation count, so a reference to an object that has
// been destroyed reads as none everywhere, even after its slot is reused.

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/atom.hpp"
#include "platform/math_types.hpp"

namespace nw {

class MessageId;
struct MessageArg;
class Component;
using ComponentType = std::uint16_t;
template <class T>
ComponentType componentType();

class ObjectRef {
  public:
    ObjectRef() = default;

    // True while the object exists (not destroyed). Templates count as existing.
    bool alive() const;
    explicit operator bool() const { return alive(); }

    friend bool operator==(ObjectRef, ObjectRef) = default;

    // --- identity ---
    Atom name() const;
    void setName(Atom name) const;
    void setName(std::string_view name) const { setName(Atom(name)); }
    Atom tag() const;
    void setTag(Atom tag) const;
    void setTag(std::string_view tag) const { setTag(Atom(tag)); }
    std::uint32_t layer() const;
    void setLayer(std::uint32_t layer) const;
    bool activeSelf() const;
    bool activeInHierarchy() const;
    void setActive(bool active) const;

    // --- transform (world space unless named local) ---
    Vec3 position() const;
    void setPosition(Vec3 p) const;
    Quat rotation() const;
    void setRotation(Quat q) const;
    Vec3 localPosition() const;
    void setLocalPosition(Vec3 p) const;
    Quat localRotation() const;
    void setLocalRotation(Quat q) const;
    Vec3 localScale() const;
    void setLocalScale(Vec3 s) const;
    Vec3 lossyScale() const;
    Mat4 localToWorld() const;
    Vec3 forward() const;  // local +z in world space
    Vec3 right() const;    // local +x
    Vec3 up() const;       // local +y

    // --- hierarchy ---
    ObjectRef parent() const;
    // Keeps the world position and rotation (as a game engine's SetParent does by default).
    void setParent(ObjectRef parent, bool keepWorldTransform = true) const;
    std::uint32_t childCount() const;
    ObjectRef child(std::uint32_t index) const;  // in order of parenting
    template <class Fn>
    void forEachChild(Fn&& fn) const;

    // --- components ---
    template <class T>
    T* get() const;
    template <class T>
    T& add() const;  // defined in world.hpp

    // --- messages ---
    void send(const MessageId& message) const;
    void send(const MessageId& message, float value) const;
    void send(const MessageId& message, Vec2 value) const;
    void send(const MessageId& message, ObjectRef value) const;

    std::uint32_t index() const { return index_; }
    std::uint32_t generation() const { return generation_; }

  private:
    friend class World;
    friend class PhysicsScene;  // its hits name live objects by slot and generation
    ObjectRef(std::uint32_t index, std::uint32_t generation)
        : index_(index), generation_(generation) {}

    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;  // 0 never names an object
};

namespace detail {
Component* findComponent(ObjectRef object, ComponentType type);
ObjectRef firstChild(ObjectRef object);
ObjectRef nextSibling(ObjectRef object);
}  // namespace detail

template <class T>
T* ObjectRef::get() const {
    return static_cast<T*>(detail::findComponent(*this, componentType<T>()));
}

template <class Fn>
void ObjectRef::forEachChild(Fn&& fn) const {
    for (ObjectRef c = detail::firstChild(*this); c.alive();) {
        const ObjectRef next = detail::nextSibling(c);
        fn(c);
        c = next;
    }
}

}  // namespace nw

template <>
struct std::hash<nw::ObjectRef> {
    std::size_t operator()(nw::ObjectRef r) const noexcept {
        return (std::size_t{r.index()} << 32) ^ r.generation();
    }
};
