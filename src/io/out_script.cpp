/*
 * Lights or dims a letter and passes the lit state on to its target neuron. ApplyTarget stores the
 * target without moving the line, so ResetLink must follow.
 */
#include "io/out_script.hpp"

#include "io/io_colors.hpp"
#include "io/link_line.hpp"
#include "platform/render_components.hpp"

namespace nw {
namespace {

const MessageId kActiveNeiron("ActiveNeiron");

}  // namespace

void OutScript::registerMessages(MessageTable<OutScript>& t) {
    t.on<&OutScript::ApplyTarget>("ApplyTarget");
    t.on<&OutScript::ResetLink>("ResetLink");
}

void OutScript::start() {
    ResetLink();
}

void OutScript::EnableLetter(bool lit) {
    _EnableLetter = lit;
    const Rgba8 spriteColor = toRgba8(lit ? io_look::kLetterLit : io_look::kLetterUnlitSprite);
    const Rgba8 lineColor = toRgba8(lit ? io_look::kLetterLit : io_look::kLetterUnlitLine);
    const float width = lit ? io_look::kLetterLitWidth : io_look::kLetterUnlitWidth;
    if (SpriteRenderer* sprite = get<SpriteRenderer>()) sprite->color = spriteColor;
    if (LineRenderer* line = get<LineRenderer>()) {
        line->setColors(lineColor, lineColor);
        line->setWidths(width, width);
    }
    if (lit && NeironTarget) NeironTarget.send(kActiveNeiron);
}

void OutScript::ApplyTarget(ObjectRef neuron) {
    NeironTarget = neuron;
}

void OutScript::ResetLink() {
    // Dimming sends nothing, so relinking does not stimulate the new target; a key still held
    // lights the letter again at KeyScript's next update.
    EnableLetter(false);
    resetLinkEnds(gameObject(), NeironTarget);
}

}  // namespace nw
