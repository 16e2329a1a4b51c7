#pragma once
// The pictures of the first-run tutorial, drawn in code; each explains one gesture of the viewer.

#include <string_view>

#include "anatomy/sketch.hpp"
#include "platform/math_types.hpp"

namespace nw {

inline constexpr int kTutorialPictureCount = 4;
inline constexpr Vec2 kTutorialPictureSize{520, 300};

// Pictures outside 0 .. kTutorialPictureCount - 1 draw nothing and have an empty caption.
void drawTutorialPicture(int index, const sketch::Frame& frame);
std::string_view tutorialCaption(int index);

}  // namespace nw
