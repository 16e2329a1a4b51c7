#pragma once
// The anatomy viewer's scene, built in code: the menu of body systems, one panel per system with
// its drawing, part labels and text box, the overview cards, the back and info buttons and the
// first-run tutorial.

#include <functional>
#include <string_view>

#include "platform/object_ref.hpp"

namespace nw {

class World;

struct AnatomySceneOptions {
    // When set, the menu has a button that runs it (the program switches to the network face).
    std::function<void()> switchToNetwork;
};

// Names of the scene's main objects.
inline constexpr std::string_view kAnatomyRootName = "Anatomy";
inline constexpr std::string_view kAnatomyMenuName = "Menu";
inline constexpr std::string_view kBackToMenuName = "Back To Menu";
inline constexpr std::string_view kInfoButtonName = "Info Button";
inline constexpr std::string_view kTutorialName = "Tutorial";
inline constexpr std::string_view kMenuHelpName = "Menu Help";

// Creates the objects in `world` (which must be the current world) and returns the root, which
// carries the ScreenCanvas, MainManeger, TraningScript and MaxFPS.
ObjectRef buildAnatomyScene(World& world, const AnatomySceneOptions& options = {});

}  // namespace nw
