/*
 * Checks text focus first, so both queries answer false during typing, whatever the key state.
 */
#include "io/scene_keys.hpp"

#include "platform/gui.hpp"

namespace nw {

bool sceneKeyHeld(Key key) {
    return !gui::textFieldHasFocus() && input().keyHeld(key);
}

bool sceneKeyPressed(Key key) {
    return !gui::textFieldHasFocus() && input().keyPressed(key);
}

}  // namespace nw
