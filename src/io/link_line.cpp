#include "io/link_line.hpp"

#include "platform/render_components.hpp"

namespace nw {

void resetLinkEnds(ObjectRef element, ObjectRef target) {
    LineRenderer* line = element.get<LineRenderer>();
    if (!line) return;
    const Vec3 from = element.position();
    // The ends are world positions, whatever the scene set the line to.
    line->setUseWorldSpace(true);
    line->setPoints(from, target ? target.position() : from);
}

void paintLinkLine(ObjectRef element, Rgba8 color) {
    LineRenderer* line = element.get<LineRenderer>();
    if (!line) return;
    line->setColors(color, color);
}

}  // namespace nw
