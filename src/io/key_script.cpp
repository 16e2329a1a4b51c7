#include "io/key_script.hpp"

#include "io/out_script.hpp"
#include "io/scene_keys.hpp"

namespace nw {

void KeyScript::update() {
    // Set in every frame, lit or not: the letter's colours are rewritten each frame and a held
    // key stimulates the neuron once per frame.
    if (OutScript* letter = get<OutScript>()) letter->EnableLetter(sceneKeyHeld(Code));
}

}  // namespace nw
