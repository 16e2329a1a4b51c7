/*
 * Counts each interstitial request and logs it instead of showing anything, through one instance
 * created on first use.
 */
#include "anatomy/advertising.hpp"

#include "anatomy/anatomy_services.hpp"

namespace nw {

Advertising& Advertising::instance() {
    static Advertising advertising;
    return advertising;
}

void Advertising::showInterstitial() {
    ++interstitialRequests_;
    writeDebugLine("Interstitial advertisement requested: none is shown in the desktop build");
}

}  // namespace nw
