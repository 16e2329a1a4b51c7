#include "scene/target_cam_script.hpp"

#include "platform/gui.hpp"
#include "platform/render_components.hpp"

namespace nw {

void TargetCamScript::update() {
    // Typing into a panel's text field must not resize the box.
    if (gui::textFieldHasFocus()) return;
    targetKeys();
}

void TargetCamScript::targetKeys() {
    const Input& in = input();
    const ObjectRef o = gameObject();
    if (in.keyPressed(Code1)) {
        if (MeshRenderer* mesh = get<MeshRenderer>()) mesh->shown = !mesh->shown;
    }
    Vec3 s = o.localScale();
    if (in.keyPressed(CodeHorizonPlus)) s.x += 10;
    if (in.keyPressed(CodeHorizonMinus) && s.x > 20) s.x -= 10;
    if (in.keyPressed(CodeVerticalPlus)) s.y += 10;
    if (in.keyPressed(CodeVerticalMinus) && s.y > 20) s.y -= 10;
    if (s != o.localScale()) o.setLocalScale(s);
}

}  // namespace nw
