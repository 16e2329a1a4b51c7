/*
 * Passes the frame rate to the service callback, if one is set, once per enabling.
 */
#include "anatomy/max_fps.hpp"

#include "anatomy/anatomy_services.hpp"

namespace nw {

void MaxFPS::start() {
    if (enabled()) apply();
}

void MaxFPS::update() {
    apply();
}

void MaxFPS::apply() {
    if (const auto& setRate = anatomyServices().setTargetFrameRate) setRate(maxFPS);
    setEnabled(false);
}

}  // namespace nw
