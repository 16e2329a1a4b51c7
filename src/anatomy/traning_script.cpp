/*
 * Shows the tutorial pictures one at a time until a stored flag marks them as seen. start() reads
 * the flag and opens the overlay, next() moves currentImage forward, and finish() hides the
 * overlay and stores the flag that makes later starts return early.
 */
#include "anatomy/traning_script.hpp"

#include "anatomy/anatomy_services.hpp"
#include "anatomy/screen_visibility.hpp"
#include "platform/settings_store.hpp"

namespace nw {

void TraningScript::start() {
    const SettingsStore* settings = anatomyServices().settings;
    // With no settings store the tutorial is shown.
    if (settings && settings->getInt(kTrainingKey, 0) != 0) return;
    setShown(training, true);
    showOnly(trainingPics, currentImage);
}

void TraningScript::next() {
    // The cast keeps an empty list at -1, where the unsigned size would wrap round; with four
    // pictures the index stops at 3.
    if (currentImage < static_cast<int>(trainingPics.size()) - 1) {
        ++currentImage;
        showOnly(trainingPics, currentImage);
    }
}

void TraningScript::finish() {
    setShown(training, false);
    if (SettingsStore* settings = anatomyServices().settings) {
        if (!settings->setInt(kTrainingKey, 1)) {
            writeDebugLine("Could not store the finished tutorial: " + settings->lastError());
        }
    }
}

void TraningScript::Delete() {
    if (SettingsStore* settings = anatomyServices().settings) {
        if (!settings->deleteAll()) {
            writeDebugLine("Could not clear the settings: " + settings->lastError());
        }
    }
}

void TraningScript::Exit() {
    if (const auto& quit = anatomyServices().quit) quit();
}

}  // namespace nw
