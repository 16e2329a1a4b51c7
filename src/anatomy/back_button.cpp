/*
 * Swaps a body system's information object with the menu's back and info buttons, so one is hidden
 * while the other shows.
 */
#include "anatomy/back_button.hpp"

#include "anatomy/main_maneger.hpp"
#include "anatomy/screen_visibility.hpp"
#include "platform/world.hpp"

namespace nw {

namespace {

void showMenuButtons(ObjectRef manager, bool shown) {
    const MainManeger* menu = manager.get<MainManeger>();
    // Without a MainManeger the information object still toggles and only the buttons are left
    // alone.
    if (!menu) return;
    setShown(menu->backMenuBtn, shown);
    setShown(menu->infoButton2, shown);
}

}  // namespace

void backButton::infoPanel() {
    setShown(info, true);
    showMenuButtons(Manager, false);
}

void backButton::backbtn() {
    setShown(info, false);
    showMenuButtons(Manager, true);
}

void backButton::backFromSkull() {
    setShown(textPanel, false);
    setShown(backFromTaxtpanel, false);
}

}  // namespace nw
