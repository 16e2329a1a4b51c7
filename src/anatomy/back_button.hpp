#pragma once
// The back and information buttons inside a body-system panel, and the marker of back buttons.

#include "platform/component.hpp"
#include "platform/object_ref.hpp"

namespace nw {

class backButton : public Component {
  public:
    ObjectRef info;               // the information object these buttons open and close
    ObjectRef Manager;            // the object carrying the menu's MainManeger
    ObjectRef textPanel;          // a text panel of this body system
    ObjectRef backFromTaxtpanel;  // the back button of that text panel

    void infoPanel();
    void backbtn();
    void backFromSkull();
};

// Marks a back button in the scene; it has no fields and no behaviour.
class back : public Component {};

}  // namespace nw
