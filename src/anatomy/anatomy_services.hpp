#pragma once
// What the anatomy viewer needs from the program around it: the settings store, the frame-rate
// cap, quitting, the debug log and starting the page opener. The program fills these in once at
// start-up; tests replace them with recorders. Each one may be left empty: the operation that
// needs it then does nothing (the debug log falls back to standard error).

#include <functional>
#include <string_view>

#include "anatomy/open_address.hpp"

namespace nw {

class SettingsStore;

struct AnatomyServices {
    SettingsStore* settings = nullptr;
    std::function<void(int framesPerSecond)> setTargetFrameRate;
    std::function<void()> quit;
    std::function<void(std::string_view line)> debugLine;
    ProcessSpawner spawner;  // empty: spawnDetached
};

AnatomyServices& anatomyServices();

void writeDebugLine(std::string_view line);

}  // namespace nw
