/*
 * Draws the tutorial pictures from lines, boxes and ellipses in fixed picture coordinates, and
 * supplies the caption for each. drawTutorialPicture() picks a picture function by index; that
 * function draws the outer frame first, then its content, and the tap pointer, where there is one,
 * last so that it lies on top. Coordinates grow to the right and downward, and everything is laid
 * out for kTutorialPictureSize. The only shared state is the constant colours and captions.
 */
#include "anatomy/tutorial_pictures.hpp"

#include <array>

namespace nw {

namespace {

using sketch::Frame;
using sketch::Pen;

const RgbaF kFrameColour{0.55f, 0.6f, 0.72f, 1};
const RgbaF kControl{0.3f, 0.42f, 0.62f, 1};
const RgbaF kPointer{1, 1, 1, 1};
const RgbaF kHighlight{0.95f, 0.8f, 0.35f, 1};
const RgbaF kHeading{1, 0, 0, 1};
const RgbaF kTextLine{0.75f, 0.75f, 0.8f, 1};

// The order must match the cases in drawTutorialPicture(). An entry too many fails to compile, but
// a missing one silently becomes an empty caption.
constexpr std::array<std::string_view, kTutorialPictureCount> kCaptions{
    "Tap a body system in the menu to open its panel.",
    "Tap a label on the drawing to read about that part of the body.",
    "Turn the mouse wheel over a long text to scroll through it.",
    "Press Back to return to the menu, or Info for an overview of the body system.",
};

// An arrow pointer with its tip at `tip`, and rings that show a tap.
void pointer(const Frame& f, Vec2 tip, bool tapping) {
    // The other points are offsets from the tip, so callers place the arrow by the spot it
    // touches.
    sketch::polyline(f,
                     {tip, tip + Vec2(0, 24), tip + Vec2(6, 18), tip + Vec2(11, 28),
                      tip + Vec2(15, 26), tip + Vec2(10, 16), tip + Vec2(18, 16)},
                     true, {kPointer, 2});
    if (tapping) {
        sketch::ellipse(f, tip, {10, 10}, {kHighlight, 1.5f});
        // The outer ring repeats the highlight colour at half opacity, so the tap seems to fade
        // outward.
        sketch::ellipse(f, tip, {17, 17}, {{kHighlight.r, kHighlight.g, kHighlight.b, 0.5f}, 1});
    }
}

void screenFrame(const Frame& f) {
    sketch::rect(f, {10, 10}, {510, 290}, {kFrameColour, 2}, 8);
}

// The count includes the short red heading: 10 lines give one heading and nine text lines, 14
// units apart, the last 126 below the top.
void textLines(const Frame& f, Vec2 min, float width, int lines) {
    sketch::line(f, min, min + Vec2(width * 0.35f, 0), {kHeading, 3});
    for (int i = 1; i < lines; ++i) {
        const float length = (i % 3 == 2) ? width * 0.6f : width;
        sketch::line(f, min + Vec2(0, 14.0f * static_cast<float>(i)),
                     min + Vec2(length, 14.0f * static_cast<float>(i)), {kTextLine, 2});
    }
}

void menuPicture(const Frame& f) {
    screenFrame(f);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 3; ++col) {
            // Steps of 140 and 90 leave gaps of 20 and 30 between the 120 by 60 boxes. The last
            // box ends at (460, 230), inside the frame.
            const Vec2 min{60 + 140.0f * static_cast<float>(col),
                           80 + 90.0f * static_cast<float>(row)};
            // This box spans (200, 80) to (320, 140), and the pointer below taps at (262, 112)
            // within it; move both together.
            const bool chosen = row == 0 && col == 1;
            sketch::filledRect(f, min, min + Vec2(120, 60), kControl, 6);
            sketch::rect(f, min, min + Vec2(120, 60), {chosen ? kHighlight : kFrameColour, 2}, 6);
        }
    }
    pointer(f, {262, 112}, true);
}

void labelPicture(const Frame& f) {
    screenFrame(f);
    const Pen body{kFrameColour, 1.5f};
    sketch::ellipse(f, {200, 60}, {14, 17}, body);
    sketch::polyline(f, {{182, 84}, {218, 84}, {212, 170}, {188, 170}}, true, body);
    sketch::line(f, {192, 170}, {186, 260}, body);
    sketch::line(f, {208, 170}, {214, 260}, body);
    sketch::line(f, {182, 88}, {166, 160}, body);
    sketch::line(f, {218, 88}, {234, 160}, body);
    // Each pair holds a label's upper left corner and the body point it names. The leader starts
    // halfway down the label's right edge: (40, 60) gives (130, 72).
    for (const auto& [label, target] :
         std::array<std::pair<Vec2, Vec2>, 2>{{{{40, 60}, {190, 58}}, {{40, 180}, {190, 220}}}}) {
        sketch::filledRect(f, label, label + Vec2(90, 24), kControl, 4);
        sketch::line(f, label + Vec2(90, 12), target, {kHighlight, 1.2f});
        sketch::filledEllipse(f, target, {3, 3}, kHighlight);
    }
    sketch::rect(f, {300, 40}, {490, 260}, {kFrameColour, 1.5f}, 4);
    textLines(f, {314, 60}, 160, 10);
    // The centre of the first label, which spans (40, 60) to (130, 84).
    pointer(f, {85, 72}, true);
}

void scrollPicture(const Frame& f) {
    screenFrame(f);
    sketch::rect(f, {60, 40}, {300, 260}, {kFrameColour, 1.5f}, 4);
    // Fourteen lines end at y 240, above the panel's lower edge at 260, and at x 276, which leaves
    // room for the scroll bar.
    textLines(f, {76, 58}, 200, 14);
    sketch::filledRect(f, {292, 60}, {296, 140}, kTextLine, 2);
    // A mouse seen from above, with its wheel and the two ways it turns.
    sketch::rect(f, {360, 90}, {440, 220}, {kPointer, 2}, 36);
    sketch::line(f, {400, 90}, {400, 140}, {kPointer, 1.5f});
    sketch::filledRect(f, {395, 104}, {405, 128}, kHighlight, 4);
    // The apex at y 64 lies above its ends, so this arrow points up; the next one mirrors it below
    // the mouse.
    sketch::polyline(f, {{390, 78}, {400, 64}, {410, 78}}, false, {kHighlight, 2});
    sketch::polyline(f, {{390, 232}, {400, 246}, {410, 232}}, false, {kHighlight, 2});
}

void backInfoPicture(const Frame& f) {
    screenFrame(f);
    sketch::filledRect(f, {30, 30}, {130, 64}, kControl, 4);
    sketch::rect(f, {30, 30}, {130, 64}, {kHighlight, 2}, 4);
    sketch::text(f, {62, 40}, "Back", kPointer);
    sketch::filledRect(f, {140, 30}, {210, 64}, kControl, 4);
    sketch::text(f, {162, 40}, "Info", kPointer);
    sketch::rect(f, {30, 90}, {490, 270}, {kFrameColour, 1}, 4);
    textLines(f, {300, 110}, 170, 9);
    sketch::ellipse(f, {150, 180}, {40, 60}, {kFrameColour, 1.5f});
    // The tip lies inside the Back button, the one with the highlighted outline.
    pointer(f, {80, 50}, true);
}

}  // namespace

void drawTutorialPicture(int index, const sketch::Frame& frame) {
    switch (index) {
        case 0:
            menuPicture(frame);
            break;
        case 1:
            labelPicture(frame);
            break;
        case 2:
            scrollPicture(frame);
            break;
        case 3:
            backInfoPicture(frame);
            break;
        default:
            break;
    }
}

std::string_view tutorialCaption(int index) {
    // Tested before the cast, because a negative index would turn into a huge unsigned one.
    if (index < 0 || index >= kTutorialPictureCount) return {};
    return kCaptions[static_cast<std::size_t>(index)];
}

}  // namespace nw
