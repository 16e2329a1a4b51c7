/*
 * Turns the watched neuron's activity into a colour for the element's sprite and link line, with
 * yellowFon carrying the fade from frame to frame. ApplyTarget just stores the target, so
 * ResetLink must follow to move the line.
 */
#include "io/line_num.hpp"

#include "io/io_colors.hpp"
#include "io/link_line.hpp"
#include "neuron/neiron_script.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace nw {

void LineNum::registerMessages(MessageTable<LineNum>& t) {
    t.on<&LineNum::ApplyTarget>("ApplyTarget");
    t.on<&LineNum::ResetLink>("ResetLink");
}

void LineNum::start() {
    ResetLink();
}

void LineNum::ApplyTarget(ObjectRef neuron) {
    NeironTarget = neuron;
}

void LineNum::ResetLink() {
    resetLinkEnds(gameObject(), NeironTarget);
}

void LineNum::update() {
    if (!NeironTarget) return;
    const NeironScript* neuron = NeironTarget.get<NeironScript>();
    if (!neuron) return;
    if (neuron->ActionN()) {
        yellowFon = 0;
    } else if (yellowFon >= 1.0f) {
        // Faded out: the element keeps its last colours until the neuron is active again.
        return;
    }
    // On an active frame the step is added to 0, so a 0.1 s frame shows 0.08; an overshoot past 1
    // is clamped by toRgba8 to full white.
    yellowFon += kFadePerSecond * static_cast<float>(world().deltaTime());
    const Rgba8 color = toRgba8(io_look::outputFade(yellowFon));
    if (SpriteRenderer* sprite = get<SpriteRenderer>()) sprite->color = color;
    paintLinkLine(gameObject(), color);
}

}  // namespace nw
