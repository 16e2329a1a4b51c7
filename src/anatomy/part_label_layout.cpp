/*
 * Places one label rectangle per anchor in two columns beside a drawing. Anchors are split by the
 * midline into lists of indices, and each list is then laid out on its own: sorted by height,
 * pushed down to avoid overlap, and pushed back up from the bottom edge.
 */
#include "anatomy/part_label_layout.hpp"

#include <algorithm>
#include <numeric>

namespace nw {

namespace {

void placeColumn(std::vector<std::size_t>& members, std::span<const Vec2> anchors,
                 Vec2 drawingOrigin, float x, const LabelColumns& columns,
                 std::vector<ScreenRect>& out) {
    // Sorts indices, not anchors, so that results can return to the caller's order.
    std::sort(members.begin(), members.end(),
              [&](std::size_t a, std::size_t b) { return anchors[a].y < anchors[b].y; });
    constexpr float kStep = kPartLabelHeight + kPartLabelGap;
    const float lowest = columns.top + columns.height - kPartLabelHeight;
    std::vector<float> y(members.size());
    // Downwards: no label above its part's height than needed, none overlapping the one above.
    for (std::size_t k = 0; k < members.size(); ++k) {
        const float ideal = drawingOrigin.y + anchors[members[k]].y - kPartLabelHeight * 0.5f;
        y[k] = std::max(ideal, columns.top);
        if (k > 0) y[k] = std::max(y[k], y[k - 1] + kStep);
    }
    // Upwards: labels pushed past the bottom move back up, pushing the ones above them.
    for (std::size_t k = members.size(); k-- > 0;) {
        // With ideal heights 100 and 110 the first pass gives 100 and 126, a step of 26. If lowest
        // is 120, this pass turns them into 94 and 120.
        y[k] = std::min(y[k], lowest);
        if (k + 1 < members.size()) y[k] = std::min(y[k], y[k + 1] - kStep);
    }
    for (std::size_t k = 0; k < members.size(); ++k) {
        // Writes to the anchor's own index, so out[i] belongs to anchors[i].
        out[members[k]] = {x, y[k], columns.width, kPartLabelHeight};
    }
}

}  // namespace

std::vector<ScreenRect> layoutPartLabels(std::span<const Vec2> anchors, Vec2 drawingOrigin,
                                         float midlineX, const LabelColumns& columns) {
    std::vector<ScreenRect> out(anchors.size());
    std::vector<std::size_t> left, right;
    for (std::size_t i = 0; i < anchors.size(); ++i) {
        (anchors[i].x < midlineX ? left : right).push_back(i);
    }
    placeColumn(left, anchors, drawingOrigin, columns.leftX, columns, out);
    placeColumn(right, anchors, drawingOrigin, columns.rightX, columns, out);
    return out;
}

}  // namespace nw
