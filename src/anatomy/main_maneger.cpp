#include "anatomy/main_maneger.hpp"

#include <string>

#include "anatomy/advertising.hpp"
#include "anatomy/anatomy_services.hpp"
#include "anatomy/outside_pages.hpp"
#include "anatomy/screen_visibility.hpp"

namespace nw {

namespace {

void openPage(const std::string& address) {
    const AnatomyServices& services = anatomyServices();
    switch (openOutsideAddress(address, services.spawner)) {
        case OpenAddressResult::Opened:
            break;
        case OpenAddressResult::RejectedAddress:
            writeDebugLine("Not opening \"" + address +
                           "\": only https, http and market addresses are opened");
            break;
        case OpenAddressResult::StartFailed:
            writeDebugLine("Could not start xdg-open for \"" + address + "\"");
            break;
    }
}

}  // namespace

void MainManeger::start() {
    setShown(backMenuBtn, false);
    setShown(infoButton2, false);
}

void MainManeger::OnClick(int index) {
    // An index outside the list hides every panel and keeps j, so BackMenu still names a panel.
    if (showOnly(panel, index)) j = index;
    Advertising::instance().showInterstitial();
    writeDebugLine("Showwwww");
}

void MainManeger::infoPanelMethod(int index) {
    showOnly(infoPanel, index);
}

void MainManeger::BackMenu() {
    setShown(backMenuBtn, false);
    if (j >= 0 && j < static_cast<int>(panel.size()))
        setShown(panel[static_cast<std::size_t>(j)], false);
}

void MainManeger::infoButton(int /*index*/) {
    // The second-level panels belong to the first two body systems; the argument of the button
    // is ignored so that one information button serves every panel.
    if (j == 0) {
        if (!infopanel2.empty()) setShown(infopanel2[0], true);
    } else if (j == 1) {
        if (infopanel2.size() > 1) setShown(infopanel2[1], true);
        setShown(backfromheart, true);
    }
}

void MainManeger::RateUs() {
    openPage(storePageAddress(anatomyServices().settings));
}

void MainManeger::PrivacyPolicy() {
    openPage(privacyPolicyAddress(anatomyServices().settings));
}

}  // namespace nw
