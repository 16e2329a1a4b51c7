// A line keeps its points and its own look as numbers into tables that every line shares:
// whatever a caller sets must read back bit for bit, through the getters and the line's own look,
// on the line and on every copy of it, however often it is set again and whatever other lines
// set or give back meanwhile.

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <random>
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

std::array<std::uint32_t, 6> bitsOf(const std::array<Vec3, 2>& p) {
    return {bits(p[0].x), bits(p[0].y), bits(p[0].z), bits(p[1].x), bits(p[1].y), bits(p[1].z)};
}

// Many lines ending at a few shared points and at points of their own, set again and given
// back in a random order: every line keeps what it was given, and once the lines are gone the
// store holds no point of theirs.
TEST(LineRenderer, SharedPointsReadBackExactlyThroughChurn) {
    const std::size_t before = detail::linePoints.pointCount();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<Vec3> shared = {
        Vec3(0),       Vec3(-0.0f, 0, 0), Vec3(0, 0, -0.0f),
        Vec3(1, 2, 3), Vec3(nan, 1, 1),   Vec3(std::numeric_limits<float>::infinity(), 0, 1e-40f)};
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coord(-50, 50);
    const auto pick = [&]() {
        return rng() % 3 == 0 ? Vec3(coord(rng), coord(rng), coord(rng))
                              : shared[rng() % shared.size()];
    };
    {
        std::vector<std::unique_ptr<LineRenderer>> lines;
        std::vector<std::array<Vec3, 2>> want;
        for (int round = 0; round < 20000; ++round) {
            const std::uint32_t op = rng() % 5;
            if (lines.empty() || op == 0) {
                lines.push_back(std::make_unique<LineRenderer>());
                want.push_back({Vec3(0), Vec3(0)});
                const Vec3 a = pick(), b = pick();
                lines.back()->setPoints(a, b);
                want.back() = {a, b};
            } else {
                const std::size_t i = rng() % lines.size();
                if (op == 1) {
                    const Vec3 at = pick();
                    const int end = static_cast<int>(rng() % 2);
                    lines[i]->setPoint(end, at);
                    want[i][static_cast<std::size_t>(end)] = at;
                } else if (op == 2) {
                    lines.push_back(std::make_unique<LineRenderer>(*lines[i]));
                    want.push_back(want[i]);
                } else if (op == 3) {
                    const std::size_t j = rng() % lines.size();
                    *lines[j] = *lines[i];
                    want[j] = want[i];
                } else {
                    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
                    want.erase(want.begin() + static_cast<std::ptrdiff_t>(i));
                }
            }
            if (round % 1000 != 0 && round != 19999) continue;
            for (std::size_t k = 0; k < lines.size(); ++k)
                ASSERT_EQ(bitsOf(lines[k]->points()), bitsOf(want[k]))
                    << "line " << k << " after round " << round;
        }
    }
    EXPECT_EQ(detail::linePoints.pointCount(), before);
}

// More distinct own looks at once than the shared table holds: those past it are kept beside
// their lines, and every look reads back on the line and its copies; once they are given back,
// the table serves new looks again.
TEST(LineRenderer, LooksPastTheSharedTableReadBackExactly) {
    const auto lookOf = [](int i) {
        const auto c = static_cast<std::uint8_t>(i);
        return LineStyle{Rgba8{c, 1, 2, 3}, Rgba8{4, c, static_cast<std::uint8_t>(i >> 8), 5},
                         static_cast<float>(i) / 7.0f, -static_cast<float>(i)};
    };
    const auto expectLook = [](const LineRenderer& line, const LineStyle& look) {
        const LineStyle own = line.ownStyle();
        EXPECT_EQ(std::bit_cast<std::uint32_t>(own.startColor),
                  std::bit_cast<std::uint32_t>(look.startColor));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(line.endColor()),
                  std::bit_cast<std::uint32_t>(look.endColor));
        EXPECT_EQ(bits(line.startWidth()), bits(look.startWidth));
        EXPECT_EQ(bits(own.endWidth), bits(look.endWidth));
    };
    constexpr int kLooks = 600;
    std::vector<std::unique_ptr<LineRenderer>> lines, copies;
    for (int i = 0; i < kLooks; ++i) {
        lines.push_back(std::make_unique<LineRenderer>());
        lines.back()->setColors(lookOf(i).startColor, lookOf(i).endColor);
        lines.back()->setWidths(lookOf(i).startWidth, lookOf(i).endWidth);
    }
    for (int i = 0; i < kLooks; ++i) {
        copies.push_back(std::make_unique<LineRenderer>(*lines[static_cast<std::size_t>(i)]));
        // A line assigned over gives its old look back, whichever table held it.
        *lines[static_cast<std::size_t>(i)] = *lines[static_cast<std::size_t>(kLooks - 1 - i)];
    }
    for (int i = 0; i < kLooks; ++i) {
        SCOPED_TRACE(i);
        expectLook(*copies[static_cast<std::size_t>(i)], lookOf(i));
        expectLook(*lines[static_cast<std::size_t>(i)],
                   lookOf(i < kLooks / 2 ? kLooks - 1 - i : i));
    }
    lines.clear();
    copies.clear();
    LineRenderer later;
    later.setWidths(0.6f, 0.2f);
    expectLook(later, {Rgba8{255, 255, 255, 255}, Rgba8{255, 255, 255, 255}, 0.6f, 0.2f});
    EXPECT_NE(bits(LineRenderer{}.startWidth()), bits(0.6f)) << "a new line has the default look";
}

}  // namespace
}  // namespace nw
