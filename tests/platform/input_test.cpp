/*
 * Checks how Input turns raw events into per-frame state, how keys map to names and back, and that
 * the global instance is shared. A frame starts with beginFrame, then the setters report events,
 * then the queries are read. Held state and the pointer position carry over to the next frame,
 * while presses, releases, motion and scroll last until the next beginFrame. The order of calls in
 * each test is therefore part of what it checks.
 */
#include "platform/input.hpp"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace nw {
namespace {

// Puts the three answers together so that one comparison checks them all. held is the current
// state; pressed and released record changes within the frame, and all three can be true at once.
struct KeyView {
    bool held, pressed, released;
    friend bool operator==(const KeyView&, const KeyView&) = default;
};

// The order must match the fields of KeyView, since the braces fill them by position.
KeyView viewKey(const Input& in, Key key) {
    return {in.keyHeld(key), in.keyPressed(key), in.keyReleased(key)};
}

KeyView viewButton(const Input& in, int button) {
    return {in.pointerHeld(button), in.pointerPressed(button), in.pointerReleased(button)};
}

TEST(Input, KeyPressHoldAndReleaseAcrossFrames) {
    Input in;
    in.beginFrame();
    in.setKey(Key::G, true);
    EXPECT_EQ(viewKey(in, Key::G), (KeyView{true, true, false}));
    EXPECT_EQ(viewKey(in, Key::H), (KeyView{false, false, false})) << "other keys untouched";

    // A new frame drops the press but keeps the key held.
    in.beginFrame();
    EXPECT_EQ(viewKey(in, Key::G), (KeyView{true, false, false}));
    in.setKey(Key::G, true);  // key repeat from the window
    EXPECT_EQ(viewKey(in, Key::G), (KeyView{true, false, false}));

    in.beginFrame();
    in.setKey(Key::G, false);
    EXPECT_EQ(viewKey(in, Key::G), (KeyView{false, false, true}));

    in.beginFrame();
    // Releasing a key that is already up is no change, so released stays false.
    in.setKey(Key::G, false);
    EXPECT_EQ(viewKey(in, Key::G), (KeyView{false, false, false}));
}

TEST(Input, TapsWithinOneFrameAreNotLost) {
    Input in;
    in.beginFrame();
    in.setKey(Key::Space, true);
    in.setKey(Key::Space, false);
    // The key is up again by the time it is read, but both changes remain visible. Code that looks
    // at held alone would not notice the tap.
    EXPECT_EQ(viewKey(in, Key::Space), (KeyView{false, true, true}));
    in.beginFrame();
    EXPECT_EQ(viewKey(in, Key::Space), (KeyView{false, false, false}));

    // Released and pressed again in one frame while it was held.
    in.setKey(Key::Space, true);
    // Drops the press reported just above, so the key enters this frame simply held. The pressed
    // flag seen below can then come only from the second press.
    in.beginFrame();
    in.setKey(Key::Space, false);
    in.setKey(Key::Space, true);
    EXPECT_EQ(viewKey(in, Key::Space), (KeyView{true, true, true}));
}

TEST(Input, PointerButtonsFollowTheSameRules) {
    Input in;
    in.beginFrame();
    in.setPointerButton(1, true);
    EXPECT_EQ(viewButton(in, 1), (KeyView{true, true, false}));
    EXPECT_EQ(viewButton(in, 0), (KeyView{false, false, false}));
    // Button 1 stays down while button 2 is tapped, which shows that the buttons keep separate
    // state.
    in.setPointerButton(2, true);
    in.setPointerButton(2, false);
    EXPECT_EQ(viewButton(in, 2), (KeyView{false, true, true}));
    in.beginFrame();
    EXPECT_EQ(viewButton(in, 1), (KeyView{true, false, false}));
    EXPECT_EQ(viewButton(in, 2), (KeyView{false, false, false}));
    in.setPointerButton(1, false);
    EXPECT_EQ(viewButton(in, 1), (KeyView{false, false, true}));
}

TEST(Input, OutOfRangeKeysAndButtonsAreIgnored) {
    Input in;
    in.beginFrame();
    // Key::Count is the first value past the last key, and the others lie far outside on both
    // sides. Setting them must change nothing and asking about them must answer false.
    for (Key bad : {Key::Count, static_cast<Key>(-1), static_cast<Key>(30000)}) {
        in.setKey(bad, true);
        EXPECT_EQ(viewKey(in, bad), (KeyView{false, false, false}));
    }
    for (int bad : {-1, Input::kPointerButtonCount, 100}) {
        in.setPointerButton(bad, true);
        EXPECT_EQ(viewButton(in, bad), (KeyView{false, false, false}));
    }
    // Goes through the valid keys and buttons to make sure that no bad index ended up in the state
    // of a real one.
    for (int k = 0; k < kKeyCount; ++k)
        EXPECT_FALSE(in.keyHeld(static_cast<Key>(k)));
    for (int b = 0; b < Input::kPointerButtonCount; ++b)
        EXPECT_FALSE(in.pointerHeld(b));
}

TEST(Input, PointerMotionAndScrollAreFrameAxes) {
    Input in;
    in.beginFrame();
    in.setPointerPosition({400.0f, 300.0f});
    EXPECT_EQ(in.pointerPosition(), Vec2(400.0f, 300.0f));
    EXPECT_EQ(in.axisX(), 0.0f) << "the first position is no motion";
    EXPECT_EQ(in.axisY(), 0.0f);

    in.beginFrame();
    in.setPointerPosition({410.0f, 295.0f});
    in.setPointerPosition({430.0f, 290.0f});
    in.addPointerMotion({5.0f, 0.0f});
    // Motion adds up over the frame: 400 to 410 to 430 gives 30, and the direct motion adds 5, so
    // 35. Vertically 300 to 290 gives -10.
    EXPECT_FLOAT_EQ(in.axisX(), 35.0f * kPointerAxisPerPixel);
    EXPECT_FLOAT_EQ(in.axisY(), -10.0f * kPointerAxisPerPixel);
    in.addScroll(1.0f);
    in.addScroll(2.0f);
    EXPECT_FLOAT_EQ(in.scroll(), 3.0f * kScrollAxisPerNotch);

    in.beginFrame();
    EXPECT_EQ(in.axisX(), 0.0f);
    EXPECT_EQ(in.axisY(), 0.0f);
    EXPECT_EQ(in.scroll(), 0.0f);
    EXPECT_EQ(in.pointerPosition(), Vec2(430.0f, 290.0f)) << "the position stays";
    // Measured from the last position of the previous frame: 420 - 430 = -10 and 300 - 290 = 10.
    // The direct motion of 5 did not move that position.
    in.setPointerPosition({420.0f, 300.0f});
    EXPECT_FLOAT_EQ(in.axisX(), -10.0f * kPointerAxisPerPixel);
    EXPECT_FLOAT_EQ(in.axisY(), 10.0f * kPointerAxisPerPixel);
}

TEST(KeyNames, EveryKeyHasAUniqueNameThatMapsBack) {
    std::set<std::string> seen;
    for (int k = 0; k < kKeyCount; ++k) {
        const Key key = static_cast<Key>(k);
        const std::string_view name = keyName(key);
        // Stops here because an empty name would make the two checks below meaningless.
        ASSERT_FALSE(name.empty()) << k;
        // insert reports false in second when the name is already in the set, which means two keys
        // share it.
        EXPECT_TRUE(seen.insert(std::string(name)).second) << "duplicate name " << name;
        EXPECT_EQ(keyFromName(name), key) << name;
    }
    // Count is no key, so it has no name.
    EXPECT_TRUE(keyName(Key::Count).empty());
}

TEST(KeyNames, NamesSymbolsAliasesAndCase) {
    // Case does not matter, and a symbol and its spelled-out name give the same key. The whole
    // text has to match: " G" is not trimmed, and "10" or "GG" is not read as its first character.
    const struct {
        const char* name;
        std::optional<Key> key;
    } cases[] = {
        {"F1", Key::F1},
        {"f12", Key::F12},
        {"G", Key::G},
        {"g", Key::G},
        {"1", Key::Digit1},
        {"0", Key::Digit0},
        {"Space", Key::Space},
        {"SPACE", Key::Space},
        {"]", Key::RightBracket},
        {"[", Key::LeftBracket},
        {"=", Key::Equal},
        {"-", Key::Minus},
        {"LeftBracket", Key::LeftBracket},
        {"Return", Key::Enter},
        {"Esc", Key::Escape},
        {"UpArrow", Key::Up},
        {"PageDown", Key::PageDown},
        {"", std::nullopt},
        {"F13", std::nullopt},
        {"F0", std::nullopt},
        {"GG", std::nullopt},
        {"Ctrl+G", std::nullopt},
        {" G", std::nullopt},
        {"10", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keyFromName(c.name), c.key) << '"' << c.name << '"';
}

TEST(Input, GlobalInstanceIsSharedAndResettable) {
    // The instance lives as long as the process, so anything left by earlier code is wiped before
    // the test relies on it.
    input() = Input{};
    input().beginFrame();
    input().setKey(Key::F1, true);
    input().setPointerButton(0, true);
    input().setPointerPosition({10.0f, 20.0f});
    // A second call has to return the same object; the events set above must be visible through
    // it.
    const Input& again = input();
    EXPECT_TRUE(again.keyPressed(Key::F1));
    EXPECT_TRUE(again.pointerHeld(0));

    input() = Input{};
    EXPECT_FALSE(input().keyHeld(Key::F1));
    EXPECT_FALSE(input().pointerHeld(0));
    EXPECT_EQ(input().pointerPosition(), Vec2(0.0f));
    // The first position after a reset counts as no motion. Had the old x of 10 been kept, the
    // axis would show 40 pixels of movement.
    input().setPointerPosition({50.0f, 50.0f});
    EXPECT_EQ(input().axisX(), 0.0f) << "a reset forgets the old position too";
}

}  // namespace
}  // namespace nw
