#pragma once
// A sphere or box collider that follows its object; the physics queries find objects by it.

#include "platform/component.hpp"
#include "platform/math_types.hpp"
#include "platform/physics_world.hpp"

namespace nw {

struct Collider : Component {
    enum class Shape : std::uint8_t { Sphere, Box };
    Shape shape = Shape::Sphere;
    Vec3 center{0};       // offset in the object's frame
    float radius = 0.5f;  // sphere
    Vec3 size{1};         // box, before the object's scale

    // Registration follows the object's life: created with it (a template's collider stays
    // unregistered, out of play like the template), gone when it is destroyed.
    void onCreate();
    void onDestroy();
    // Call after changing shape, center, radius or size at run time.
    void refresh();

    ColliderId id;  // the physics handle; not meaningful on a copy until onCreate ran
};

}  // namespace nw
