#pragma once
// The overview cards of the viewer: one per body system, two second-level cards with more about
// the skeleton and the muscles, and the menu's help card. Texts use the info texts' markup.

#include <string_view>

#include "anatomy/body_drawings.hpp"

namespace nw {

std::string_view bodySystemName(BodySystem system);
std::string_view bodySystemOverview(BodySystem system);
std::string_view skeletonFacts();
std::string_view muscleFacts();
std::string_view viewerHelp();

}  // namespace nw
