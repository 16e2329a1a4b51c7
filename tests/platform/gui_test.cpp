/*
 * Runs the immediate-mode gui through simulated input and checks what the controls return. In most
 * tests a draw lambda declares the controls and GuiTestDriver calls it while feeding in clicks,
 * drags, keys or wheel turns. Values live in the test: a control receives the current value,
 * returns or edits it, and the next pass gets the result back, so a lambda that dropped the result
 * would lose the change. Later tests call shareAxis and Layout directly, without a driver, and the
 * last one checks that misuse aborts with a message.
 */
#include "platform/gui.hpp"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/gui_layout.hpp"
#include "support/gui_test_driver.hpp"

namespace nw {
namespace {

using gui::Axis;
using gui::AxisClaim;
using gui::Layout;
using gui::LayoutRequest;
using test::GuiTestDriver;
namespace g = gui;

// ---- Buttons and hit areas -------------------------------------------------------------------

TEST(GuiButton, ClickReportsTrueOnceOnTheReleasePass) {
    GuiTestDriver gui;
    // One entry per call of draw, so the vector's length also checks the number of passes: three
    // for a click, one for a frame.
    std::vector<bool> perPass;
    auto draw = [&] { perPass.push_back(g::button({10, 10, 80, 20}, "OK")); };
    gui.click(50, 20, draw);
    EXPECT_EQ(perPass, (std::vector<bool>{false, false, true}));

    perPass.clear();
    gui.frame(draw);
    gui.frame(draw);
    EXPECT_EQ(perPass, (std::vector<bool>{false, false})) << "a click is reported once";

    perPass.clear();
    gui.click(200, 200, draw);
    EXPECT_EQ(perPass, (std::vector<bool>{false, false, false})) << "click outside";
}

TEST(GuiButton, PressOnOneButtonReleasedOverAnotherClicksNeither) {
    GuiTestDriver gui;
    int a = 0, b = 0;
    auto draw = [&] {
        // Adding the bool counts the clicks over all passes of the drag, so a click reported in
        // any one of them shows up in the total.
        a += g::button({0, 0, 50, 20}, "A");
        b += g::button({100, 0, 50, 20}, "B");
    };
    gui.drag({10, 10}, {110, 10}, draw);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
}

// The file panel row at the top right of a 1280-pixel screen: every control is hit on its first
// and last pixel column and missed one pixel outside, including the free column between buttons.
TEST(GuiButton, FilePanelRowIsHitExactlyAtItsPixels) {
    GuiTestDriver gui(1280, 720);
    // The buttons cover x 828 to 877, 879 to 928 and 930 to 979, and y 0 to 19. The right and
    // bottom edges are exclusive: 828 + 50 = 878 already misses "New".
    const float W = 1280;
    std::string path = "net1";
    std::string clicked;
    auto draw = [&] {
        if (g::button({W - 452, 0, 50, 20}, "New")) clicked = "New";
        path = g::textField({W - 300, 0, 300, 20}, path);
        if (g::button({W - 350, 0, 50, 20}, "Save")) clicked = "Save";
        if (g::button({W - 401, 0, 50, 20}, "Open")) clicked = "Open";
    };
    struct Probe {
        float x, y;
        const char* expected;
    };
    const Probe probes[] = {
        {828, 10, "New"},  {877, 10, "New"},  {827, 10, ""}, {878, 10, ""},
        {879, 10, "Open"}, {928, 10, "Open"}, {929, 10, ""}, {930, 0, "Save"},
        {979, 19, "Save"}, {979, 20, ""},     {900, 20, ""},
    };
    for (const Probe& p : probes) {
        // Cleared before every probe, otherwise a miss would still show the button hit by the
        // probe before it.
        clicked.clear();
        gui.click(p.x, p.y, draw);
        EXPECT_EQ(clicked, p.expected) << "at " << p.x << ", " << p.y;
    }
    // The field spans 980..1279: a press there focuses it, one left of it does not.
    gui.click(980, 10, draw);
    EXPECT_TRUE(g::textFieldHasFocus());
    gui.click(1279, 19, draw);
    EXPECT_TRUE(g::textFieldHasFocus());
    gui.click(979, 10, draw);  // last column of "Save"
    EXPECT_FALSE(g::textFieldHasFocus());
}

TEST(GuiButton, PointerOverGuiCoversControlsButNotLabelsOrEmptyScreen) {
    GuiTestDriver gui;
    auto draw = [&] {
        g::button({10, 10, 80, 20}, "OK");
        g::label({10, 40, 200, 20}, "Charge: 0");
        // The boxed area holds no controls, yet its background alone has to count as gui: the
        // probe at (350, 150) lies in its middle.
        g::beginArea({300, 100, 100, 100}, g::Style::Box);
        g::endArea();
    };
    struct Probe {
        float x, y;
        bool over;
    };
    for (const Probe& p : {Probe{20, 20, true}, Probe{20, 50, false}, Probe{350, 150, true},
                           Probe{600, 600, false}}) {
        // Moving takes no draw function, so a frame has to follow for the controls to be tested
        // against the new position.
        gui.moveTo(p.x, p.y);
        gui.frame(draw);
        EXPECT_EQ(g::pointerOverGui(), p.over) << "at " << p.x << ", " << p.y;
    }
}

// ---- Text fields -----------------------------------------------------------------------------

TEST(GuiTextField, TypingEditsTheTextWhileTheFieldHasFocus) {
    GuiTestDriver gui;
    std::string name = "ab";
    // The field returns the edited text and the test stores it for the next pass. Without that
    // assignment each pass would start from "ab" again.
    auto draw = [&] { name = g::textField({100, 100, 200, 20}, name); };
    gui.frame(draw);
    EXPECT_FALSE(g::textFieldHasFocus());

    // The field spans x 100 to 299 and the text is two letters long, so x 290 is far to the right
    // of it. Typing then appends: "ab" becomes "abc1".
    gui.click(290, 110, draw);  // the caret goes to the end of the text
    EXPECT_TRUE(g::textFieldHasFocus());
    gui.type("c1", draw);
    EXPECT_EQ(name, "abc1");
    gui.press(GuiKey::Backspace, draw);
    EXPECT_EQ(name, "abc");
    EXPECT_TRUE(g::textFieldHasFocus());

    gui.press(GuiKey::Enter, draw);
    EXPECT_FALSE(g::textFieldHasFocus()) << "Enter ends the edit";
    gui.type("zz", draw);
    EXPECT_EQ(name, "abc") << "keys typed without focus go nowhere";
}

TEST(GuiTextField, FocusSurvivesControlsAppearingBeforeIt) {
    GuiTestDriver gui;
    std::string text;
    bool extraControls = false;
    auto draw = [&] {
        // These controls come earlier in the pass, so a focus tied to the order of the calls would
        // shift to another field when they appear or go. The letters typed before, during and
        // after must all reach the same text.
        if (extraControls) {
            g::button({0, 0, 40, 20}, "x");
            // The returned text is dropped on purpose: this field is there to compete for the
            // focus, not to be edited.
            g::textField({0, 300, 100, 20}, "other");
        }
        // This variant edits the string in place, so nothing has to be assigned back.
        g::textFieldEdit({100, 100, 200, 20}, text);
    };
    gui.click(150, 110, draw);
    gui.type("a", draw);
    extraControls = true;
    gui.type("b", draw);
    extraControls = false;
    gui.type("c", draw);
    EXPECT_EQ(text, "abc");
    EXPECT_TRUE(g::textFieldHasFocus());
}

TEST(GuiTextField, ClickElsewhereEndsFocusAndTwoFieldsStayApart) {
    GuiTestDriver gui;
    std::string a, b;
    auto draw = [&] {
        g::textFieldEdit({0, 0, 100, 20}, a);
        g::textFieldEdit({0, 30, 100, 20}, b);
    };
    gui.click(50, 10, draw);
    gui.type("1", draw);
    // The click on the second field moves the focus there, so "2" must not be added to the first
    // text.
    gui.click(50, 40, draw);
    gui.type("2", draw);
    EXPECT_EQ(a, "1");
    EXPECT_EQ(b, "2");
    gui.click(500, 500, draw);
    EXPECT_FALSE(g::textFieldHasFocus());
}

// ---- Grids, toolbars, toggles ----------------------------------------------------------------

TEST(GuiSelection, GridAndToolbarReturnTheClickedCell) {
    struct Case {
        const char* what;
        float x, y;
        int expected;
    };
    // Kind grid at (5, 30, 180, 20): four cells of about 43 pixels.
    const Case kindGrid[] = {{"S", 10, 40, 0},
                             {"M", 60, 40, 1},
                             {"A", 110, 40, 2},
                             {"I", 180, 40, 3},
                             {"outside", 190, 40, 3}};
    GuiTestDriver gui;
    int kind = 2;
    auto draw = [&] { kind = g::selectionGrid({5, 30, 180, 20}, kind, {"S", "M", "A", "I"}, 4); };
    for (const Case& c : kindGrid) {
        gui.click(c.x, c.y, draw);
        EXPECT_EQ(kind, c.expected) << c.what;
    }

    // Two rows of two: the bottom-right cell is index 3.
    int cell = 0;
    const std::array<std::string, 4> texts{"a", "b", "c", "d"};
    auto twoRows = [&] { cell = g::selectionGrid({0, 100, 100, 42}, cell, texts, 2); };
    // With two columns the index is row * 2 + column. The point (75, 135) is in the lower row and
    // the right column, so 1 * 2 + 1 = 3.
    gui.click(75, 135, twoRows);
    EXPECT_EQ(cell, 3);
    gui.click(25, 105, twoRows);
    EXPECT_EQ(cell, 0);

    int tool = 0;
    auto bar = [&] { tool = g::toolbar({0, 200, 160, 20}, tool, {"0", "N", "%", "!"}); };
    // Four buttons share 160 pixels, about 40 each, so x 130 falls on the last one, index 3.
    gui.click(130, 210, bar);
    EXPECT_EQ(tool, 3);
    gui.frame(bar);
    EXPECT_EQ(tool, 3) << "the choice holds without further clicks";
}

TEST(GuiToggle, ClickFlipsTheValue) {
    GuiTestDriver gui;
    bool on = false;
    auto draw = [&] { on = g::toggle({10, 10, 150, 20}, on, "Focus Dynamics"); };
    gui.click(100, 20, draw);  // on the caption, not only the box
    EXPECT_TRUE(on);
    gui.click(15, 20, draw);
    EXPECT_FALSE(on);
    // The toggle ends at x 160, so this click misses it and the value must stay as it was.
    gui.click(200, 20, draw);
    EXPECT_FALSE(on);
}

// ---- Sliders and scrollbar -------------------------------------------------------------------

TEST(GuiSlider, HorizontalDragFollowsThePointerWithinItsEnds) {
    struct Case {
        float left, right, toX;
        float expected;
    };
    // Track (0, 0, 210, 30): the thumb's centre runs from x 5 to x 205.
    const Case cases[] = {
        {0, 1, 105, 0.5f},    {0, 1, 205, 1.0f}, {0, 1, 500, 1.0f},
        {0, 1, -50, 0.0f},    {1, 0, 55, 0.75f},  // ends in reverse order
        {-10, 10, 155, 5.0f},
    };
    for (const Case& c : cases) {
        GuiTestDriver gui;
        // Starting at the left value puts the thumb's centre at x 5, exactly where the drag takes
        // hold of it.
        float value = c.left;
        auto draw = [&] { value = g::horizontalSlider({0, 0, 210, 30}, value, c.left, c.right); };
        gui.drag({5, 15}, {c.toX, 15}, draw);
        EXPECT_NEAR(value, c.expected, 1e-4f) << c.left << ".." << c.right << " to " << c.toX;
    }
    GuiTestDriver gui;
    // No input is given here: passing 7 through a slider that ends at 1 is enough to clamp it.
    float outside = 7;
    gui.frame([&] { outside = g::horizontalSlider({0, 0, 210, 30}, outside, 0, 1); });
    EXPECT_EQ(outside, 1.0f) << "a value past an end comes back clamped";
}

TEST(GuiSlider, VerticalSliderHasItsTopValueAtTheTop) {
    struct Case {
        float toY;
        float expected;
    };
    // Track (0, 0, 20, 110), top 10, bottom -10: the thumb's centre runs from y 5 to y 105.
    for (const Case& c : {Case{0, 10}, Case{55, 0}, Case{105, -10}, Case{80, -5}}) {
        GuiTestDriver gui;
        // The value 3 puts the thumb's centre at y 40, while the press comes at y 50. The expected
        // values use the pointer's final y unshifted, so this starting distance of 10 must not
        // carry over into the drag.
        float value = 3;
        auto draw = [&] { value = g::verticalSlider({0, 0, 20, 110}, value, 10, -10); };
        gui.drag({10, 50}, {10, c.toY}, draw);
        EXPECT_NEAR(value, c.expected, 1e-4f) << "to y " << c.toY;
    }
}

TEST(GuiScrollbar, ValueStaysInLeftToRightMinusSize) {
    GuiTestDriver gui;
    // Range 0..100, thumb 20 of it: on a 200-pixel track the thumb is 40 pixels wide.
    float value = 0;
    auto draw = [&] { value = g::horizontalScrollbar({0, 0, 200, 15}, value, 20, 0, 100); };
    gui.drag({20, 7}, {100, 7}, draw);  // taken at its middle, moved 80 of 160 pixels of travel
    EXPECT_NEAR(value, 40, 1e-3f);
    // At value 40 the thumb covers x 80 to 120, so the second drag again takes it at its middle.
    gui.drag({100, 7}, {400, 7}, draw);
    EXPECT_NEAR(value, 80, 1e-3f) << "the thumb stops at right - size";

    // Size 0: a press on the track puts the thumb's centre under the pointer.
    float plastic = 0;
    auto zero = [&] { plastic = g::horizontalScrollbar({0, 50, 112, 15}, plastic, 0, 0, 1); };
    // x 56 is the middle of the 112-pixel track, hence 0.5. With size 0 the value can reach the
    // right end itself, which the clamped 3.0 below shows.
    gui.click(56, 57, zero);
    EXPECT_NEAR(plastic, 0.5f, 1e-3f);
    gui.frame([&] { plastic = g::horizontalScrollbar({0, 50, 112, 15}, 3.0f, 0, 0, 1); });
    EXPECT_EQ(plastic, 1.0f);
}

// ---- Areas, layout, scroll views -------------------------------------------------------------

TEST(GuiArea, AbsoluteControlsInsideAnAreaAreRelativeToIt) {
    GuiTestDriver gui;
    bool pressed = false;
    auto draw = [&] {
        g::beginArea({300, 200, 200, 100});
        // The button reports a click in one pass and false in the others, so the result is
        // gathered with |= and not overwritten. On screen it starts at (300 + 10, 200 + 10).
        pressed |= g::button({10, 10, 50, 20}, "In");
        g::endArea();
    };
    // This point would hit the button if its rectangle were taken as screen coordinates.
    gui.click(20, 20, draw);
    EXPECT_FALSE(pressed);
    gui.click(320, 220, draw);
    EXPECT_TRUE(pressed);
}

TEST(GuiLayout, StackedControlsAreHitWhereTheLayoutPutThem) {
    GuiTestDriver gui;
    std::string clicked;
    bool dynamics = false;
    auto draw = [&] {
        g::beginArea({5, 130, 180, 300}, g::Style::Box);
        g::layoutLabel("Max adder: ");
        if (g::layoutButton("first")) clicked = "first";
        dynamics = g::layoutToggle(dynamics, "Dynamic net");
        if (g::layoutButton("second")) clicked = "second";
        g::endArea();
    };
    // Root at (9, 134), rows 20 high, 3 apart: label 134, first 157, toggle 180, second 203.
    gui.click(90, 165, draw);
    EXPECT_EQ(clicked, "first");
    gui.click(90, 190, draw);
    EXPECT_TRUE(dynamics);
    gui.click(90, 210, draw);
    EXPECT_EQ(clicked, "second");
    // Cleared so that the earlier "second" cannot be taken for a result of the click on the label.
    clicked.clear();
    gui.click(90, 140, draw);
    EXPECT_EQ(clicked, "") << "the label row takes no click";
}

TEST(GuiLayout, RowOfBoxedGroupAndCappedButtonSharesTheWidth) {
    GuiTestDriver gui;
    // Both counters are checked after each click, so a click that reached the wrong button, or
    // both, is noticed.
    int deleted = 0, inBox = 0;
    auto draw = [&] {
        g::beginArea({500, 35, 200, 300});
        g::beginHorizontal();
        g::beginVertical(g::Style::Box);
        inBox += g::layoutButton("selected Area");
        g::endVertical();
        // Without the cap both items of the row would share the width. Capped at 25, the button
        // leaves 200 - 3 - 25 = 172 to the box, so the box covers x 500 to 672 and the button 675
        // to 700.
        deleted += g::layoutButton("X", g::maxWidth(25) | g::maxHeight(25));
        g::endHorizontal();
        g::endArea();
    };
    gui.frame(draw);  // the row learns its items, then shares: X gets 25, the box 172
    gui.click(700 - 12, 45, draw);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(inBox, 0);
    gui.click(500 + 150, 45, draw);
    EXPECT_EQ(inBox, 1);
    EXPECT_EQ(deleted, 1);
}

TEST(GuiScrollView, StoresAndAppliesItsPosition) {
    GuiTestDriver gui;
    // The view reads its offset from this variable and writes it back after wheel turns, so the
    // test can both check the position and set it.
    Vec2 scroll{0, 100};
    int clicked = -1;
    auto draw = [&] {
        g::beginArea({500, 35, 200, 200}, g::Style::Box);
        g::beginScrollView(scroll);
        for (int i = 0; i < 30; ++i) {
            if (g::layoutButton("rule " + std::to_string(i))) clicked = i;
        }
        g::endScrollView();
        g::endArea();
    };
    // Content starts at y 39 and rows are 23 apart: at y 64 sits row 1 unscrolled, row 5 at 100.
    gui.click(550, 64, draw);
    EXPECT_EQ(clicked, 5);
    EXPECT_EQ(scroll.y, 100);

    // Negative notches scroll down, 40 pixels each: 100 + 2 * 40 = 180.
    gui.wheel(550, 100, -2, draw);
    EXPECT_EQ(scroll.y, 180) << "two notches down";
    gui.wheel(550, 100, -100, draw);
    // Thirty rows take 30 * 23 pixels less the 3 after the last one, that is 687. The view shows
    // 200 - 2 * 4 = 192 of them, so the offset stops at 495.
    EXPECT_EQ(scroll.y, 30 * 23 - 3 - 192) << "clamped at the end of the content";
    gui.wheel(100, 100, 5, draw);
    EXPECT_EQ(scroll.y, 30 * 23 - 3 - 192) << "the wheel outside the view does nothing";

    scroll = {0, 0};
    // Back at offset 0, row 1 covers y 62 to 82, so the same point now hits it.
    gui.click(550, 64, draw);
    EXPECT_EQ(clicked, 1) << "a position set by the caller applies at once";
}

// Curve editor shape: a row of columns, each a fixed-width label over a vertical slider that
// takes the column's remaining height. Dragging one slider changes only its own value.
TEST(GuiScrollView, RowOfLabelledVerticalSlidersEditsEachValue) {
    GuiTestDriver gui;
    std::array<float, 3> values{0, 0, 0};
    Vec2 scroll{0, 0};
    auto draw = [&] {
        g::beginArea({10, 100, 400, 195}, g::Style::Box);
        g::beginScrollView(scroll);
        g::beginHorizontal();
        // By reference, because the slider's result is stored into the array itself; a copy would
        // lose the edit after each pass.
        for (float& v : values) {
            g::beginVertical();
            g::layoutLabel("0.0", g::width(40) | g::expandWidth(false));
            v = g::layoutVerticalSlider(v, 10, -10);
            g::endVertical();
        }
        g::endHorizontal();
        g::endScrollView();
        g::endArea();
    };
    // Content from (14, 104), 392 wide: columns of (392 - 6) / 3, each a 20-pixel label, then a
    // slider 18 wide and 100 high from y 127.
    gui.frame(draw);
    // The second column starts at 14 + 128.67 + 3 = 145.67, so x 154 is on its 18-pixel slider.
    // Value 0 puts the thumb at the middle, y 177, and y 120 is above the track, which clamps to
    // the top value 10.
    gui.drag({154, 177}, {154, 120}, draw);
    EXPECT_EQ(values, (std::array<float, 3>{0, 10, 0}));
    // The first slider covers x 14 to 32. Letting go at y 300, below the track, clamps to the
    // bottom value -10.
    gui.drag({20, 177}, {20, 300}, draw);
    EXPECT_EQ(values, (std::array<float, 3>{-10, 10, 0}));
}

// ---- Windows ---------------------------------------------------------------------------------

TEST(GuiWindow, DraggedByItsTitleReturnsTheMovedRect) {
    GuiTestDriver gui;
    ScreenRect rect{100, 100, 205, 55};
    int ok = 0;
    auto draw = [&] {
        // The window returns its rectangle and gets it back in the next pass. This round trip is
        // what lets the drag below add up and the program move the window by assigning to rect.
        rect = g::window(
            0, rect,
            [&](int) {
                ok += g::button({150, 30, 30, 20}, "OK");
            },
            "");
    };
    // The press at y 103 is 3 pixels below the window's top edge, on its title. The pointer moves
    // by (100, 50), so the corner goes from (100, 100) to (200, 150) and the size stays.
    gui.drag({110, 103}, {210, 153}, draw);
    EXPECT_EQ(rect, (ScreenRect{200, 150, 205, 55}));

    gui.click(265, 190, draw);  // the button moved with the window: (200 + 150, 150 + 30)
    EXPECT_EQ(ok, 0);
    // After the move the button covers x 350 to 379 and y 180 to 199. The click before this one
    // was inside the window but left of the button.
    gui.click(360, 190, draw);
    EXPECT_EQ(ok, 1);
    EXPECT_EQ(rect, (ScreenRect{200, 150, 205, 55})) << "a click on a control does not move it";

    // The rectangle passed in has to win over the position the drag left behind, so the next pass
    // must return it unchanged.
    rect = {10, 400, 205, 55};  // moved by the program
    gui.frame(draw);
    EXPECT_EQ(rect, (ScreenRect{10, 400, 205, 55}));
}

TEST(GuiWindow, StaysAboveAbsoluteControlsUnderIt) {
    GuiTestDriver gui;
    ScreenRect rect{0, 0, 205, 55};
    int below = 0, inside = 0;
    auto draw = [&] {
        // The window sits at (0, 0), so both buttons cover the same pixels. This one is drawn
        // first and must still not receive the click.
        below += g::button({150, 30, 50, 20}, "below");
        rect = g::window(
            3, rect,
            [&](int) {
                inside += g::button({150, 30, 50, 20}, "in");
            },
            "");
    };
    gui.click(170, 40, draw);
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(below, 0);
}

// ---- Layout rules (no ImGui) -----------------------------------------------------------------

TEST(GuiLayoutRules, ShareAxisFillsExpandersWithinTheirBounds) {
    struct Case {
        const char* what;
        std::vector<AxisClaim> claims;
        float available;
        std::vector<float> expected;
    };
    // The fields are whether the item takes spare room, its own size, its minimum and its maximum;
    // 1e9 works as no maximum.
    const AxisClaim fixed40{false, 40, 0, 1e9f};
    const AxisClaim open{true, 0, 0, 1e9f};
    const AxisClaim capped25{true, 0, 0, 25};
    const AxisClaim atLeast80{true, 0, 80, 1e9f};
    // The spacing of 3 comes off first. Two open items in 103 get 100 / 2 = 50 each. With a cap of
    // 25 the other gets 197 - 25 = 172, and with a minimum of 80 it gets 100 - 80 = 20. When the
    // room is too small, the fixed item keeps its 40 and the open one gets 0, never a negative
    // size.
    const Case cases[] = {
        {"two expanders share", {open, open}, 103, {50, 50}},
        {"fixed first", {fixed40, open}, 103, {40, 60}},
        {"cap passes its rest on", {open, capped25}, 200, {172, 25}},
        {"minimum beats the share", {atLeast80, open}, 103, {80, 20}},
        {"no room left", {fixed40, open}, 20, {40, 0}},
    };
    std::vector<float> out;
    for (const Case& c : cases) {
        shareAxis(c.claims, c.available, Layout::kSpacing, out);
        // Asserted, not expected, because the loop below indexes both vectors up to the size of
        // out.
        ASSERT_EQ(out.size(), c.expected.size()) << c.what;
        for (std::size_t i = 0; i < out.size(); ++i)
            EXPECT_FLOAT_EQ(out[i], c.expected[i]) << c.what;
    }
}

TEST(GuiLayoutRules, SecondPassPlacesExpandersFromTheFirstPassRecord) {
    Layout layout;
    std::vector<ScreenRect> rects;
    auto pass = [&] {
        // Emptied at the start of each pass, so rects[0] to rects[3] hold the second pass when
        // they are checked.
        rects.clear();
        layout.beginPass();
        layout.beginRoot(1, {10, 20}, {300, 100});
        std::uint32_t id = 0;
        // The explicit width of 40 has to replace the label's own 30, and expandWidth(false) keeps
        // it out of the sharing.
        LayoutRequest label{{30, 20}, g::width(40) | g::expandWidth(false), true, false};
        LayoutRequest button{{20, 20}, {}, true, false};
        layout.beginGroup(Axis::Horizontal, g::Style::None, {});
        rects.push_back(layout.next(label, id));
        rects.push_back(layout.next(button, id));
        rects.push_back(layout.next(button, id));
        layout.endGroup();
        rects.push_back(layout.next(button, id));
        layout.endRoot();
    };
    pass();
    // Sharing needs the number and kinds of items in the row, which are not known until the first
    // pass has gone through them.
    pass();
    // Row: 40 fixed, then (300 - 40 - 2 * 3) / 2 = 127 each; the next row 3 below the first.
    EXPECT_EQ(rects[0], (ScreenRect{10, 20, 40, 20}));
    EXPECT_EQ(rects[1], (ScreenRect{53, 20, 127, 20}));
    EXPECT_EQ(rects[2], (ScreenRect{183, 20, 127, 20}));
    // Outside the row the button is alone on its line, so it takes the full 300 pixels. Its y is
    // 20 + 20 + 3 = 43.
    EXPECT_EQ(rects[3], (ScreenRect{10, 43, 300, 20}));
}

// ---- Misuse ----------------------------------------------------------------------------------

TEST(GuiMisuseDeathTest, CallsOutsideAPassOrUnbalancedEndsAbortWithAMessage) {
    // In this style the test program is run anew for each death check instead of carrying on from
    // a plain fork, which is more reliable when threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The driver is built inside the statement, so it lives in the process that is expected to
    // die. Creating it alone opens no pass, hence the abort at the button.
    EXPECT_DEATH(
        {
            GuiTestDriver gui;
            g::button({0, 0, 10, 10}, "x");
        },
        "outside GuiContext::beginPass");
    EXPECT_DEATH(
        {
            GuiTestDriver gui;
            gui.frame([] { g::endArea(); });
        },
        "endArea without a matching beginArea");
    // Nothing is wrong at the call itself; the open area can be noticed only once the draw
    // function has returned.
    EXPECT_DEATH(
        {
            GuiTestDriver gui;
            gui.frame([] { g::beginArea({0, 0, 10, 10}); });
        },
        "left open");
}

}  // namespace
}  // namespace nw
