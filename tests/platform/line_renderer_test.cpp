// A line's widths are stored narrower than the floats a caller gives: whatever a caller sets
// must read back bit for bit, through the getters and the line's own look, on the line and on
// every copy of it, however often it is set again.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace nw {
namespace {

std::uint32_t bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

void expectWidths(const LineRenderer& line, float start, float end) {
    EXPECT_EQ(bits(line.startWidth()), bits(start)) << start;
    EXPECT_EQ(bits(line.endWidth()), bits(end)) << end;
    const LineStyle own = line.ownStyle();
    EXPECT_EQ(bits(own.startWidth), bits(start));
    EXPECT_EQ(bits(own.endWidth), bits(end));
}

// What the program sets (a synapse's width in hundredths, the trend line's, the editor's), the
// edges of the narrow form, and widths it cannot hold.
std::vector<float> widths() {
    std::vector<float> w = {0.1f,
                            0.2f,
                            0.3f,
                            0.4f,
                            0.6f,
                            0.8f,
                            0.05f,
                            0.0f,
                            -0.0f,
                            1.0f,
                            655.34f,
                            655.35f,
                            655.33f,
                            1000.0f,
                            0.333f,
                            0.125f,
                            0.015f,
                            1e-7f,
                            -0.1f,
                            -1.0f,
                            1e-40f,
                            0.1f + 1e-8f,
                            std::nextafter(0.6f, 1.0f),
                            std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    for (int k = 0; k < 256; ++k)
        w.push_back(static_cast<float>(k) / 100.0f);  // as a synapse computes its width
    return w;
}

TEST(LineRenderer, WidthsReadBackExactlyOnTheLineAndOnItsCopies) {
    World w;
    w.makeCurrent();
    const ObjectRef tmpl = w.createTemplate("Line");
    LineRenderer& line = tmpl.add<LineRenderer>();
    expectWidths(line, 0.1f, 0.1f);  // the default
    const std::vector<float> all = widths();
    for (std::size_t i = 0; i < all.size(); ++i) {
        // Pairs in which either end, both or neither can be held narrow.
        const float start = all[i], end = all[(i * 7 + 3) % all.size()];
        SCOPED_TRACE(testing::Message() << start << " " << end);
        line.setWidths(start, end);
        expectWidths(line, start, end);

        const ObjectRef clone = w.clone(tmpl);
        LineRenderer& copy = *clone.get<LineRenderer>();
        expectWidths(copy, start, end);
        LineRenderer assigned;
        assigned.setWidths(0.25f, 1.0f / 3.0f);
        assigned = copy;
        expectWidths(assigned, start, end);
        // Changing or losing the original leaves its copies as they were.
        line.setWidths(1.0f / 3.0f, 0.5f);
        expectWidths(line, 1.0f / 3.0f, 0.5f);
        expectWidths(copy, start, end);
        {
            LineRenderer local(copy);
            expectWidths(local, start, end);
        }
        w.destroy(clone);
        w.frame(0.02);  // the copy is released
        expectWidths(assigned, start, end);
        expectWidths(line, 1.0f / 3.0f, 0.5f);
        line.setWidths(start, end);
    }
}

}  // namespace
}  // namespace nw
