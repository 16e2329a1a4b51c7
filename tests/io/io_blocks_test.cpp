/*
 * Builds the three input and output blocks and checks their structure: names, tags, components,
 * labels, key bindings, grid and placement. No test runs a frame, so what is checked has to be in
 * place when buildIoBlocks returns, without help from a component's start-up. Child order carries
 * meaning, because keys, digits and letters are matched to the elements by index.
 */
#include "io/io_blocks.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "io/block_markers.hpp"
#include "io/eye_f1.hpp"
#include "io/key_script.hpp"
#include "io/line_num.hpp"
#include "io/line_num_eye.hpp"
#include "io/out_script.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"

namespace nw {
namespace {

std::string labelOf(ObjectRef o) {
    // A missing label yields a marker text, so the comparison fails with a readable value and no
    // null is dereferenced.
    const TextLabel* t = o.get<TextLabel>();
    return t ? t->text : std::string("<no label>");
}

TEST(IoBlocks, ReceptorBlockHasSixteenElementsInAFourByFourGrid) {
    World w;
    w.makeCurrent();
    const IoBlocks b = buildIoBlocks(w, {0, 0, 0});
    ASSERT_EQ(w.find("Eye"), b.eye);
    const EyeF1& eye = *b.eye.get<EyeF1>();
    EXPECT_EQ(eye.Code1, Key::F1);
    EXPECT_EQ(eye.Code2, Key::F2);
    EXPECT_EQ(eye.Code3, Key::F3);
    EXPECT_EQ(labelOf(eye.TextF1), "F1 fire");
    EXPECT_EQ(labelOf(eye.TextF2), "F2 repeat");
    EXPECT_EQ(labelOf(eye.TextF3), "F3 edit");
    EXPECT_FALSE(eye.RepetBool());
    EXPECT_FALSE(eye.EditBool());

    // EyeBox lists exactly the children carrying a receptor, in child order.
    std::vector<ObjectRef> receptors;
    b.eye.forEachChild([&](ObjectRef c) {
        if (c.get<LineNumEye>()) receptors.push_back(c);
    });
    ASSERT_EQ(eye.EyeBox, receptors);
    ASSERT_EQ(receptors.size(), 16u);
    // Equal coordinates collapse in the sets. Sixteen receptors leaving four x and four y values
    // means that rows and columns line up exactly, without float drift.
    std::set<float> xs, ys;
    for (ObjectRef r : receptors) {
        EXPECT_EQ(r.tag(), Atom("Eye"));
        EXPECT_EQ(r.get<LineNumEye>()->Force(), 0.0f);
        EXPECT_EQ(r.localScale(), Vec3(40, 40, 1));
        xs.insert(r.localPosition().x);
        ys.insert(r.localPosition().y);
    }
    EXPECT_EQ(xs.size(), 4u);
    EXPECT_EQ(ys.size(), 4u);
}

TEST(IoBlocks, EntryAndExitBlocksHaveTenLabelledElements) {
    World w;
    w.makeCurrent();
    const IoBlocks b = buildIoBlocks(w, {0, 0, 0});
    ASSERT_EQ(w.find("BlokEnter"), b.enter);
    ASSERT_EQ(w.find("BlokExit"), b.exit);
    EXPECT_TRUE(b.enter.get<BlokEnterScript>());
    EXPECT_TRUE(b.exit.get<BlokExitScript>());
    ASSERT_EQ(b.enter.childCount(), 10u);
    ASSERT_EQ(b.exit.childCount(), 10u);
    // Key 0 comes last, as on a keyboard row, so index 9 is Digit0.
    const Key keys[] = {Key::Digit1, Key::Digit2, Key::Digit3, Key::Digit4, Key::Digit5,
                        Key::Digit6, Key::Digit7, Key::Digit8, Key::Digit9, Key::Digit0};
    const char* digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    const char* letters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"};
    for (std::uint32_t i = 0; i < 10; ++i) {
        const ObjectRef in = b.enter.child(i), out = b.exit.child(i);
        EXPECT_EQ(in.tag(), Atom("LetterOut"));
        EXPECT_EQ(out.tag(), Atom("LetterOut"));
        ASSERT_TRUE(in.get<OutScript>());
        // Fatal on purpose, because the next check dereferences the component.
        ASSERT_TRUE(in.get<KeyScript>());
        EXPECT_EQ(in.get<KeyScript>()->Code, keys[i]);
        EXPECT_TRUE(out.get<LineNum>());
        // The editor colours a linked element's letter through its first child.
        EXPECT_EQ(labelOf(in.child(0)), digits[i]);
        EXPECT_EQ(labelOf(out.child(0)), letters[i]);
    }
    // Ten entry and ten output elements, so nothing else in the world may carry the tag.
    EXPECT_EQ(w.findAllWithTag(Atom("LetterOut")).size(), 20u);
}

TEST(IoBlocks, BlocksFollowThePositionGiven) {
    World a, c;
    const IoBlocks atOrigin = buildIoBlocks(a, {0, 0, 0});
    const IoBlocks moved = buildIoBlocks(c, {100, -20, 5});
    // Two worlds are alive at once, so the one that owns the reference is made current before the
    // position is read through it.
    const auto pos = [](World& w, ObjectRef o) {
        w.makeCurrent();
        return o.position();
    };
    const Vec3 shift(100, -20, 5);
    EXPECT_EQ(pos(c, moved.eye), pos(a, atOrigin.eye) + shift);
    EXPECT_EQ(pos(c, moved.enter), pos(a, atOrigin.enter) + shift);
    // position() is the world position, so this shows the shift reaching a child through its
    // block.
    EXPECT_EQ(pos(c, moved.exit.child(9)), pos(a, atOrigin.exit.child(9)) + shift);
    // Receptors left of the entry letters, output elements on the right.
    c.makeCurrent();
    EXPECT_LT(moved.eye.position().x, moved.enter.position().x);
    EXPECT_LT(moved.enter.position().x, moved.exit.position().x);
}

}  // namespace
}  // namespace nw
