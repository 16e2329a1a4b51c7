#pragma once
// The receptor block "Eye": one key triggers all its receptor elements, a second switches a
// repeat mode that triggers them every frame, a third an edit mode in which the editor links
// them to neurons. While an element is selected, a slider at the bottom left sets its force.

#include <string>
#include <string_view>
#include <vector>

#include "platform/component.hpp"
#include "platform/input.hpp"
#include "platform/object_ref.hpp"

namespace nw {

// The text beside the force slider: "<element name> - Force : 0.30; Time 0.70", the second
// number being the firing delay in seconds.
std::string receptorForceLabel(std::string_view elementName, float force);

class EyeF1 : public Component {
  public:
    // Scene values. A key code that no key produces (Key::Count) never reports a press.
    Key Code1 = Key::Count;  // trigger: held, the block is lit; pressed, fires all once
    Key Code2 = Key::Count;  // toggles repeat mode
    Key Code3 = Key::Count;  // toggles edit mode
    ObjectRef TextF1;        // labels lit while Code1 is held / repeat mode / edit mode is on
    ObjectRef TextF2;
    ObjectRef TextF3;
    std::vector<ObjectRef> EyeBox;  // the receptor elements, in the order they are triggered

    bool RepetBool() const { return _RepetBool; }
    void RepetBool(bool value);
    bool EditBool() const { return _EditBool; }
    // Also retags the elements: "EyeEdit" makes them linkable by the editor, "Eye" leaves
    // them to the pointer.
    void EditBool(bool value);
    ObjectRef SelectReceptor() const { return _SelectReceptor; }
    // The selected element is drawn slightly larger.
    void SelectReceptor(ObjectRef element);

    void RunEye();

    void update();
    void onGui();

  private:
    bool _RepetBool = false;
    bool _EditBool = false;
    ObjectRef _SelectReceptor;
};

}  // namespace nw
