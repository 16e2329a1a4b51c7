#include "io/line_num_eye.hpp"

#include "io/eye_f1.hpp"
#include "io/io_colors.hpp"
#include "io/link_line.hpp"
#include "platform/render_components.hpp"

namespace nw {
namespace {

const MessageId kActiveNeiron("ActiveNeiron");
const Atom kRunTimeEye("RunTimeEye");

}  // namespace

void LineNumEye::registerMessages(MessageTable<LineNumEye>& t) {
    t.on<&LineNumEye::RunRun>("RunRun");
    t.on<&LineNumEye::ApplyTarget>("ApplyTarget");
    t.on<&LineNumEye::ResetLink>("ResetLink");
    t.on<&LineNumEye::SelectOn>("SelectOn");
    t.on<&LineNumEye::SelectOff>("SelectOff");
}

void LineNumEye::start() {
    ResetLink();
}

void LineNumEye::Force(float value) {
    _Force = value;
    SelectOff();
}

void LineNumEye::SelectOff() {
    if (SpriteRenderer* sprite = get<SpriteRenderer>())
        sprite->color = toRgba8(io_look::receptorRest(_Force));
}

void LineNumEye::ApplyTarget(ObjectRef neuron) {
    NeironTarget = neuron;
}

void LineNumEye::ResetLink() {
    resetLinkEnds(gameObject(), NeironTarget);
}

void LineNumEye::RunRun() {
    if (!(_Force > 0.0f)) return;
    if (_Force == 1.0f) {
        fire();
        return;
    }
    // One pending firing at a time: a trigger during the wait neither restarts nor doubles it.
    if (!Active) startRoutine(kRunTimeEye, RunTimeEye());
}

Routine LineNumEye::RunTimeEye() {
    Active = true;
    // The delay is fixed now; a force changed during the wait does not shorten or cancel it.
    co_await wait(1.0f - _Force);
    fire();
    Active = false;
}

void LineNumEye::fire() {
    // The target is read at the moment of firing, so a link changed during a wait is honoured.
    if (NeironTarget) NeironTarget.send(kActiveNeiron);
    TimeBee = kFlashSteps;
    if (SpriteRenderer* sprite = get<SpriteRenderer>()) sprite->color = io_look::kFiring;
    paintLinkLine(gameObject(), io_look::kFiring);
}

void LineNumEye::physicsStep() {
    if (TimeBee == 1) {
        SelectOff();
        paintLinkLine(gameObject(), io_look::kReceptorLineRest);
    }
    TimeBee = TimeBee > 0 ? TimeBee - 1 : 0;
}

void LineNumEye::onPointerDown() {
    EyeF1* block = gameObject().parent().get<EyeF1>();
    if (!block) return;
    // In edit mode the press belongs to the editor, which links the element to a neuron.
    if (block->EditBool()) return;
    if (_Force == 1.0f) {
        Force(0.0f);
    } else if (_Force == 0.0f) {
        Force(1.0f);
    }
    SelectOff();
    block->SelectReceptor(gameObject());
}

}  // namespace nw
