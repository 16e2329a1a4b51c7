#pragma once
// A panel listing every key and pointer gesture of the network face; H or F10 shows and hides it.

#include <string>
#include <vector>

#include "platform/component.hpp"
#include "platform/input.hpp"

namespace nw {

struct KeyHelpOverlay : Component {
    bool visible = false;
    std::vector<std::string> lines;  // filled by the scene from its own key settings

    void update();
    void onGui();
};

}  // namespace nw
