#include "io/lock_pic.hpp"

#include <glm/gtc/quaternion.hpp>

#include "platform/scene_view.hpp"
#include "platform/world.hpp"

namespace nw {

void LockPic::update() {
    const ObjectRef camera = findMainCamera(world());
    if (!camera) return;
    const ObjectRef self = gameObject();
    const Vec3 toCamera = camera.position() - self.position();
    const float length = glm::length(toCamera);
    if (length <= 1e-6f) return;
    const Vec3 forward = toCamera / length;
    const Vec3 up(0, 1, 0);
    // Looking straight up or down leaves no turn about the up axis to keep; the object keeps
    // its last orientation rather than spin on rounding noise.
    if (glm::length(glm::cross(forward, up)) <= 1e-6f) return;
    // Local +z is forward in this engine's left-handed frame.
    self.setRotation(glm::quatLookAtLH(forward, up));
}

}  // namespace nw
