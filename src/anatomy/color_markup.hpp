#pragma once
// Colour markup of the info texts: "<color=red>heading</color>" spans inside plain text.
// The text box splits its string into runs of one colour each and draws them one after another.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math_types.hpp"

namespace nw {

// A stretch of text drawn in one colour; no colour means the text box's normal colour.
struct MarkupRun {
    std::string text;
    std::optional<RgbaF> colour;
    friend bool operator==(const MarkupRun&, const MarkupRun&) = default;
};

// Splits marked-up text into runs. Spans nest; a tag that is not a colour tag, names an unknown
// colour or has no partner is kept as literal text, so a slip in a text shows up on screen
// instead of swallowing the rest of the entry.
std::vector<MarkupRun> parseColorMarkup(std::string_view source);

// A colour value of a tag: a name ("red", "white", ...) or "#RRGGBB" / "#RRGGBBAA".
std::optional<RgbaF> parseMarkupColour(std::string_view value);

}  // namespace nw
