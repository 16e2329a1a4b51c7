#include "neuron/sinaps_script.hpp"

namespace nw {

void SinapsScript::start() {
    line_ = get<LineRenderer>();
    if (!line_) return;
    line_->points[0] = gameObject().position();
    if (NeironTarget) line_->points[1] = NeironTarget.position();
}

}  // namespace nw
