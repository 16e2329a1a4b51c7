#pragma once
// Word wrapping of coloured text runs inside a text box of a given width.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "anatomy/color_markup.hpp"
#include "platform/math_types.hpp"

namespace nw {

struct PlacedText {
    Vec2 position{0, 0};  // top left, relative to the box's content corner
    std::string text;
    std::optional<RgbaF> colour;
    friend bool operator==(const PlacedText&, const PlacedText&) = default;
};

struct MarkupLayout {
    std::vector<PlacedText> pieces;
    float height = 0;  // of all lines laid out
};

// Width in pixels of a piece of text in the box's font.
using MeasureText = std::function<float(std::string_view)>;

// Breaks lines at "\n" and between words where a word would pass `width`; a word wider than the
// box gets a line of its own. Words of one colour on one line are joined into one piece.
MarkupLayout layoutMarkupText(const std::vector<MarkupRun>& runs, float width, float lineHeight,
                              const MeasureText& measure);

}  // namespace nw
