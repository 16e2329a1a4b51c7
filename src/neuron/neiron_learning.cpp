#include "neuron/neiron_script.hpp"

namespace nw {

void NeironScript::Compass() {
    ExcitationTransfer();
}

// replaced by the learning change
void NeironScript::NewNeiron() {}

// replaced by the learning change
bool NeironScript::PointFromSphere(Vec3, Vec3, float) {
    return false;
}

// replaced by the learning change
void NeironScript::plasticSetTime(Vec2) {}

// replaced by the learning change
Routine NeironScript::PlasticTimeCoruntine(Vec2) {
    co_return;
}

}  // namespace nw
