#pragma once
// The anatomy menu: opens one body-system panel at a time, the information panels, and the two
// outside pages.

#include <vector>

#include "platform/component.hpp"
#include "platform/object_ref.hpp"

namespace nw {

class MainManeger : public Component {
  public:
    std::vector<ObjectRef> panel;       // the body-system panels, by index
    std::vector<ObjectRef> infoPanel;   // information panels, by index
    ObjectRef backMenuBtn;              // returns from an open panel to the menu
    std::vector<ObjectRef> infopanel2;  // second-level information panels; 0 and 1 are used
    ObjectRef infoButton2;              // the information button next to backMenuBtn
    ObjectRef backfromheart;            // back button shown with infopanel2 element 1

    // The panel opened last. One value for the whole process, so that it survives leaving and
    // re-entering the menu scene.
    static inline int j = 0;

    void start();

    void OnClick(int index);
    void infoPanelMethod(int index);
    void BackMenu();
    void infoButton(int index);
    void RateUs();
    void PrivacyPolicy();
};

}  // namespace nw
