#include "io/eye_f1.hpp"

#include <string>

#include "io/io_colors.hpp"
#include "io/line_num_eye.hpp"
#include "io/scene_keys.hpp"
#include "platform/gui.hpp"
#include "platform/message.hpp"
#include "platform/number_text.hpp"
#include "platform/render_components.hpp"

namespace nw {
namespace {

const MessageId kRunRun("RunRun");
const Atom kTagEye("Eye");
const Atom kTagEyeEdit("EyeEdit");

void colorLabel(ObjectRef labelObject, bool lit) {
    if (TextLabel* label = labelObject.get<TextLabel>())
        label->color = lit ? io_look::kHighlight : io_look::kUnlit;
}

}  // namespace

std::string receptorForceLabel(std::string_view elementName, float force) {
    std::string text(elementName);
    text += " - Force : ";
    text += formatFixed2(force);
    text += "; Time ";
    text += formatFixed2(1.0f - force);
    return text;
}

void EyeF1::RepetBool(bool value) {
    _RepetBool = value;
    colorLabel(TextF2, value);
}

void EyeF1::EditBool(bool value) {
    _EditBool = value;
    colorLabel(TextF3, value);
    const Atom tag = value ? kTagEyeEdit : kTagEye;
    for (ObjectRef element : EyeBox)
        if (element) element.setTag(tag);
}

void EyeF1::SelectReceptor(ObjectRef element) {
    if (_SelectReceptor) _SelectReceptor.setLocalScale(io_look::kReceptorScale);
    _SelectReceptor = element;
    if (_SelectReceptor) _SelectReceptor.setLocalScale(io_look::kReceptorSelectedScale);
}

void EyeF1::RunEye() {
    for (ObjectRef element : EyeBox)
        if (element) element.send(kRunRun);
}

void EyeF1::update() {
    const bool triggerHeld = sceneKeyHeld(Code1);
    if (SpriteRenderer* sprite = get<SpriteRenderer>())
        sprite->color = triggerHeld ? io_look::kHighlight : io_look::kUnlit;
    colorLabel(TextF1, triggerHeld);
    // Nothing is selected while the trigger is held, so the force slider is hidden then.
    if (triggerHeld) SelectReceptor({});

    if (sceneKeyPressed(Code1) && !_RepetBool) RunEye();
    if (sceneKeyPressed(Code2)) {
        SelectReceptor({});
        RepetBool(!_RepetBool);
    }
    if (sceneKeyPressed(Code3)) {
        SelectReceptor({});
        EditBool(!_EditBool);
    }
    // Also in the frame repeat mode was switched on, so the first repeat is not a frame late.
    if (_RepetBool) RunEye();
}

void EyeF1::onGui() {
    if (!_SelectReceptor) return;
    LineNumEye* receptor = _SelectReceptor.get<LineNumEye>();
    if (!receptor) return;
    const float h = gui::screenHeight();
    // Written back on every pass, so the element's rest colour follows the slider as it moves.
    receptor->Force(gui::horizontalSlider({5, h - 15, 200, 30}, receptor->Force(), 0, 1));
    gui::label({5, h - 35, 300, 30},
               receptorForceLabel(_SelectReceptor.name().str(), receptor->Force()));
}

}  // namespace nw
