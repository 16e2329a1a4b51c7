/*
 * Checks the way from GLFW window events to the engine's Input. keyFromGlfw translates key codes,
 * and InputFeed uses the window height to turn pointer positions from GLFW's top-down y into one
 * counted from the bottom. Input works in frames: beginFrame() comes first, then the events, then
 * the questions about that frame.
 */
#include "platform/gl/input_feed.hpp"

#include <set>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include "platform/gl/glfw_keys.hpp"

namespace nw {
namespace {

TEST(GlfwKeysTest, MapsGlfwCodesToEngineKeys) {
    struct Case {
        int glfw;
        std::optional<Key> key;
    };
    // Keypad Enter doubles as the normal Enter, whereas keypad digits and F13 have no engine key
    // and give nullopt.
    const Case cases[] = {
        {GLFW_KEY_A, Key::A},
        {GLFW_KEY_Z, Key::Z},
        {GLFW_KEY_0, Key::Digit0},
        {GLFW_KEY_9, Key::Digit9},
        {GLFW_KEY_F1, Key::F1},
        {GLFW_KEY_F10, Key::F10},
        {GLFW_KEY_F12, Key::F12},
        {GLFW_KEY_LEFT_BRACKET, Key::LeftBracket},
        {GLFW_KEY_RIGHT_BRACKET, Key::RightBracket},
        {GLFW_KEY_EQUAL, Key::Equal},
        {GLFW_KEY_MINUS, Key::Minus},
        {GLFW_KEY_UP, Key::Up},
        {GLFW_KEY_PAGE_DOWN, Key::PageDown},
        {GLFW_KEY_RIGHT_ALT, Key::RightAlt},
        {GLFW_KEY_KP_ENTER, Key::Enter},
        {GLFW_KEY_KP_1, std::nullopt},
        {GLFW_KEY_F13, std::nullopt},
        {GLFW_KEY_UNKNOWN, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyFromGlfw(c.glfw), c.key) << "GLFW key " << c.glfw;
}

// Walks the mapping backwards: it collects each key that some GLFW code reaches, then looks for
// gaps. A Key added without a mapping fails here, provided that the Key values run from 0 to
// kKeyCount - 1.
TEST(GlfwKeysTest, EveryEngineKeyHasAGlfwKey) {
    std::set<int> reached;
    for (int code = 0; code <= GLFW_KEY_LAST; ++code) {
        if (const auto key = keyFromGlfw(code)) reached.insert(static_cast<int>(*key));
    }
    for (int k = 0; k < kKeyCount; ++k) {
        EXPECT_TRUE(reached.count(k)) << "no GLFW key gives " << keyName(static_cast<Key>(k));
    }
}

TEST(InputFeedTest, TurnsWindowEventsIntoEngineInput) {
    Input input;
    double height = 100;
    // The height is passed as a function that reads the local variable, so a later change to it
    // reaches the feed without a further call.
    InputFeed feed(input, [&] { return height; });
    input.beginFrame();
    feed.key(GLFW_KEY_G, true);
    feed.key(GLFW_KEY_KP_7, true);  // no engine key: ignored
    feed.pointerButton(GLFW_MOUSE_BUTTON_RIGHT, true);
    feed.pointerPosition(10, 30);
    // The axes measure the way between the two positions: 15 - 10 = 5 to the right and 30 - 20 =
    // 10 upwards. The first position only sets the starting point and adds no movement.
    feed.pointerPosition(15, 20);
    feed.scroll(2);
    EXPECT_TRUE(input.keyPressed(Key::G));
    EXPECT_TRUE(input.pointerHeld(1));
    EXPECT_EQ(input.pointerPosition(), Vec2(15, 80));  // from the bottom of the window
    EXPECT_FLOAT_EQ(input.axisX(), 5 * kPointerAxisPerPixel);
    EXPECT_FLOAT_EQ(input.axisY(), 10 * kPointerAxisPerPixel);  // up the screen is positive
    EXPECT_FLOAT_EQ(input.scroll(), 2 * kScrollAxisPerNotch);

    input.beginFrame();
    height = 200;  // the window grew
    feed.key(GLFW_KEY_G, false);
    // The same window position as before now gives 200 - 20 = 180 and not 80, so the height is
    // read anew for the event.
    feed.pointerPosition(15, 20);
    EXPECT_TRUE(input.keyReleased(Key::G));
    EXPECT_EQ(input.pointerPosition(), Vec2(15, 180));
}

}  // namespace
}  // namespace nw
