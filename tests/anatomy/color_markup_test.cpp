/*
 * Checks how colour tags in a text become a list of runs, each with its text and an optional
 * colour. parseMarkupColour reads a single colour, by name or as hex digits, and parseColorMarkup
 * splits a whole text by its tags. Markup that cannot be understood is kept as text, so parsing
 * has no error result.
 */
#include <gtest/gtest.h>

#include "anatomy/color_markup.hpp"

namespace nw {
namespace {

const RgbaF kRed{1, 0, 0, 1};
const RgbaF kLime{0, 1, 0, 1};
// A run without a colour of its own; it is different from a run that names a colour.
const std::nullopt_t kNormal = std::nullopt;

struct MarkupCase {
    const char* source;
    std::vector<MarkupRun> runs;
};

TEST(ColorMarkup, SplitsTextIntoColouredRuns) {
    // Neighbouring runs of the same colour merge, as in "ab", and an empty run is dropped. After
    // an inner tag closes, the outer colour applies again. A closing tag pairs with the nearest
    // open one, so in "<color=red>a<color=red>b</color>" only b is red and the first tag stays
    // visible.
    const MarkupCase cases[] = {
        {"", {}},
        {"plain text", {{"plain text", kNormal}}},
        {"<color=red>Skull:</color>", {{"Skull:", kRed}}},
        {"\n<color=red>Skull:</color>\nText",
         {{"\n", kNormal}, {"Skull:", kRed}, {"\nText", kNormal}}},
        {"<color=red>a</color><color=red>b</color>", {{"ab", kRed}}},
        {"<color=red>a<color=#00FF00>b</color>c</color>d",
         {{"a", kRed}, {"b", kLime}, {"c", kRed}, {"d", kNormal}}},
        {"<color=\"red\">q</color>", {{"q", kRed}}},
        {"<COLOR=Red>u</COLOR>", {{"u", kRed}}},
        {"<color=red></color>x", {{"x", kNormal}}},
        // Tags without a partner, unknown tags and unknown colours stay visible as text.
        {"<color=red>open to the end", {{"<color=red>open to the end", kNormal}}},
        {"a</color>b", {{"a</color>b", kNormal}}},
        {"<b>bold</b>", {{"<b>bold</b>", kNormal}}},
        {"<color=banana>x</color>", {{"<color=banana>x</color>", kNormal}}},
        {"<color=#12345>x</color>", {{"<color=#12345>x</color>", kNormal}}},
        {"<color=red x", {{"<color=red x", kNormal}}},
        {"<color=<color=red>y</color>", {{"<color=", kNormal}, {"y", kRed}}},
        {"<color=red>a<color=red>b</color>", {{"<color=red>a", kNormal}, {"b", kRed}}},
        {"1 < 2 > 0", {{"1 < 2 > 0", kNormal}}},
        {"<", {{"<", kNormal}}},
    };
    for (const MarkupCase& c : cases) {
        EXPECT_EQ(parseColorMarkup(c.source), c.runs) << "source: " << c.source;
    }
}

TEST(ColorMarkup, ReadsNamedAndHexColours) {
    EXPECT_EQ(parseMarkupColour("red"), kRed);
    EXPECT_EQ(parseMarkupColour("#ff0000"), kRed);
    // The optional last pair of digits is alpha: hex 80 is 128, and 128 / 255 is about 0.502. With
    // six digits alpha is 1, as the comparison with kRed shows.
    const std::optional<RgbaF> translucent = parseMarkupColour("#00FF0080");
    ASSERT_TRUE(translucent);
    EXPECT_FLOAT_EQ(translucent->a, 128.0f / 255.0f);
    EXPECT_EQ(translucent->g, 1.0f);
    EXPECT_FALSE(parseMarkupColour(""));
    EXPECT_FALSE(parseMarkupColour("#"));
    EXPECT_FALSE(parseMarkupColour("#gg0000"));
    // A name must match as a whole; starting with "red" is not enough.
    EXPECT_FALSE(parseMarkupColour("reddish"));
}

}  // namespace
}  // namespace nw
