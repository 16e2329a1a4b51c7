/*
 * Checks where anatomy texts and part labels are placed. layoutMarkupText turns coloured runs into
 * positioned pieces, and layoutPartLabels puts one label for each anchor into a left or a right
 * column. Text is measured by a function passed in, here a fixed width per character, so expected
 * positions are plain arithmetic and need no font. Entries, anchors and labels belong together by
 * index, so their counts must agree.
 */
#include <gtest/gtest.h>

#include "anatomy/body_drawings.hpp"
#include "anatomy/info_texts.hpp"
#include "anatomy/markup_text_layout.hpp"
#include "anatomy/part_label_layout.hpp"

namespace nw {
namespace {

const RgbaF kRed{1, 0, 0, 1};

// Every character 10 pixels wide, lines 20 pixels apart.
MarkupLayout layout(std::string_view source, float width) {
    return layoutMarkupText(parseColorMarkup(source), width, 20, [](std::string_view s) {
        return 10.0f * static_cast<float>(s.size());
    });
}

TEST(MarkupTextLayout, WrapsBetweenWordsAndKeepsColours) {
    // "aaa bbb" measures 70: it fits into 100 but breaks at 50, and the space at the break is
    // dropped. An empty line gives no piece but still takes its 20 pixels, so in "aaa\n\nbbb" the
    // second word lies at y 40 and the height is 60. Spaces between colours count as well: b
    // starts at x 20, after 10 for "a" and 10 for the space.
    const struct {
        const char* source;
        float width;
        std::vector<PlacedText> pieces;
        float height;
    } cases[] = {
        {"", 100, {}, 0},
        {"aaa bbb", 100, {{{0, 0}, "aaa bbb", std::nullopt}}, 20},
        {"aaa bbb", 50, {{{0, 0}, "aaa", std::nullopt}, {{0, 20}, "bbb", std::nullopt}}, 40},
        {"aaa\n\nbbb", 100, {{{0, 0}, "aaa", std::nullopt}, {{0, 40}, "bbb", std::nullopt}}, 60},
        {"\n<color=red>Skull:</color>\nText",
         100,
         {{{0, 20}, "Skull:", kRed}, {{0, 40}, "Text", std::nullopt}},
         60},
        {"a <color=red>b</color> c",
         100,
         {{{0, 0}, "a", std::nullopt}, {{20, 0}, "b", kRed}, {{40, 0}, "c", std::nullopt}},
         20},
        // A word wider than the box takes a line of its own and is not split.
        {"a bbbbbbbbbbbb c",
         50,
         {{{0, 0}, "a", std::nullopt},
          {{0, 20}, "bbbbbbbbbbbb", std::nullopt},
          {{0, 40}, "c", std::nullopt}},
         60},
        {"   lead", 100, {{{0, 0}, "lead", std::nullopt}}, 20},
    };
    for (const auto& c : cases) {
        const MarkupLayout result = layout(c.source, c.width);
        EXPECT_EQ(result.pieces, c.pieces) << "source: " << c.source;
        EXPECT_EQ(result.height, c.height) << "source: " << c.source;
    }
}

TEST(MarkupTextLayout, NoLineOfAnEntryPassesTheWidth) {
    constexpr float kWidth = 300;
    // At 7 pixels a character, 42 characters (294 pixels) fit into 300. Since words are not split,
    // this also requires that no word in these entries is longer than that.
    const MeasureText measure = [](std::string_view s) {
        return 7.0f * static_cast<float>(s.size());
    };
    for (const auto* table : {&skeletonEntries(), &circulatoryEntries()}) {
        for (int i = 0; i < table->size(); ++i) {
            const MarkupLayout result =
                layoutMarkupText(parseColorMarkup(*table->at(i)), kWidth, 16, measure);
            for (const PlacedText& piece : result.pieces) {
                EXPECT_LE(piece.position.x + measure(piece.text), kWidth) << piece.text;
            }
        }
    }
}

TEST(BodyDrawings, EveryEntryHasAPointOnItsDrawingAndALabelThatOverlapsNoOther) {
    const struct {
        BodySystem system;
        const InfoEntryTable& (*entries)();
    } systems[] = {
        {BodySystem::Skeleton, skeletonEntries}, {BodySystem::Muscles, muscleEntries},
        {BodySystem::Heart, heartEntries},       {BodySystem::Lungs, lungsEntries},
        {BodySystem::Digestive, stomachEntries}, {BodySystem::Circulatory, circulatoryEntries},
    };
    // The first two numbers, 20 and 650, are the left edges of the two columns; 70 is their top,
    // and they are as high as the drawing.
    const LabelColumns columns{20, 650, 210, 70, kBodyDrawingSize.y};
    for (const auto& s : systems) {
        const std::span<const Vec2> anchors = partAnchors(s.system);
        ASSERT_EQ(static_cast<int>(anchors.size()), s.entries().size());
        for (const Vec2 a : anchors) {
            EXPECT_TRUE(a.x >= 0 && a.x <= kBodyDrawingSize.x && a.y >= 0 &&
                        a.y <= kBodyDrawingSize.y);
        }
        const std::vector<ScreenRect> labels =
            layoutPartLabels(anchors, {250, 70}, kBodyDrawingSize.x * 0.5f, columns);
        ASSERT_EQ(labels.size(), anchors.size());
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const ScreenRect& r = labels[i];
            // An anchor left of the drawing's middle gets the left column; one exactly on the
            // middle goes to the right.
            EXPECT_EQ(r.x, anchors[i].x < kBodyDrawingSize.x * 0.5f ? 20.0f : 650.0f);
            EXPECT_GE(r.y, columns.top);
            EXPECT_LE(r.y + r.height, columns.top + columns.height);
            for (std::size_t k = 0; k < i; ++k) {
                const ScreenRect& o = labels[k];
                // Labels can only collide within one column, which equal x values show. The strict
                // comparisons allow two labels to touch edge to edge.
                const bool overlap = r.x == o.x && r.y < o.y + o.height && o.y < r.y + r.height;
                EXPECT_FALSE(overlap) << static_cast<int>(s.system) << ": " << i << " and " << k;
            }
        }
    }
}

TEST(PartLabelLayout, CrowdedLabelsMoveApartAndStayInTheirColumn) {
    // All x values are below the middle of 190, so all five labels compete for the left column.
    // Three anchors crowd around y 100 and two lie close to the bottom at 600.
    const Vec2 anchors[] = {{10, 100}, {12, 101}, {14, 102}, {16, 590}, {18, 599}};
    const LabelColumns columns{0, 500, 100, 0, 600};
    const std::vector<ScreenRect> labels = layoutPartLabels(anchors, {0, 0}, 190, columns);
    // The first label is centred on its anchor; the next two want nearly the same place and are
    // pushed down by one label height plus the gap each.
    EXPECT_EQ(labels[0].y, 100 - kPartLabelHeight / 2);
    EXPECT_EQ(labels[1].y, labels[0].y + kPartLabelHeight + kPartLabelGap);
    EXPECT_EQ(labels[2].y, labels[1].y + kPartLabelHeight + kPartLabelGap);
    // Centred on 599, the last label would pass the end of the column, so it rests on the bottom
    // edge and pushes the one before it upwards.
    EXPECT_EQ(labels[4].y, 600 - kPartLabelHeight);
    EXPECT_EQ(labels[3].y, labels[4].y - kPartLabelHeight - kPartLabelGap);
}

}  // namespace
}  // namespace nw
