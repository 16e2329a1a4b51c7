#pragma once
// Placing the part labels of a body-system drawing in two columns beside it: a part left of the
// midline gets a label in the left column, the others in the right one. Each label sits as near
// to the height of its part as the labels above and below it allow, so leader lines stay short
// and do not cross within a column.

#include <span>
#include <vector>

#include "platform/math_types.hpp"

namespace nw {

struct LabelColumns {
    float leftX = 0;
    float rightX = 0;
    float width = 0;
    float top = 0;
    float height = 0;
};

inline constexpr float kPartLabelHeight = 22;
inline constexpr float kPartLabelGap = 4;

// One rectangle per anchor (anchors are in drawing coordinates, `drawingOrigin` places them).
std::vector<ScreenRect> layoutPartLabels(std::span<const Vec2> anchors, Vec2 drawingOrigin,
                                         float midlineX, const LabelColumns& columns);

}  // namespace nw
