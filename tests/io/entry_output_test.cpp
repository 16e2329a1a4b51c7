/*
 * Checks how entry letters turn held keys into stimuli, how output elements show the activity of
 * the neuron they watch, and how the smaller label, camera-facing and block-marker components
 * behave. Most tests drive the shared scene in 20 ms frames: ApplyTarget links a neuron, keys go
 * in through frame(), and colours, widths and recorded stimuli are read back afterwards.
 * OutputElementTest puts a real neuron behind the first output element and waits out its first
 * fade, so its tests start from white. The index label and camera-facing tests build worlds of
 * their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "io/block_markers.hpp"
#include "io/index_script.hpp"
#include "io/io_colors.hpp"
#include "io/line_num.hpp"
#include "io/line_num_eye.hpp"
#include "io/lock_pic.hpp"
#include "io/out_script.hpp"
#include "io_scene_fixture.hpp"
#include "neuron/area_script.hpp"
#include "neuron/neiron_script.hpp"
#include "platform/gui.hpp"
#include "platform/render_components.hpp"

namespace nw {
namespace {

constexpr Rgba8 kLitBytes{240, 240, 89, 204};           // (0.94, 0.94, 0.35, 0.8)
constexpr Rgba8 kUnlitSpriteBytes{255, 255, 255, 102};  // (1, 1, 1, 0.4)
constexpr Rgba8 kUnlitLineBytes{255, 255, 255, 153};    // (1, 1, 1, 0.6)

class EntryOutputTest : public test::IoSceneTest {
  protected:
    ObjectRef letter(int i) const { return blocks.enter.child(static_cast<std::uint32_t>(i)); }
    ObjectRef output(int i) const { return blocks.exit.child(static_cast<std::uint32_t>(i)); }
    test::StimulusProbe& link(ObjectRef element) {
        ObjectRef n = neuronAt({0, 0, 500});
        element.send(MessageId("ApplyTarget"), n);
        return *n.get<test::StimulusProbe>();
    }
};

// Sprite and line share the lit colour but differ when unlit, alpha 102 against 153, so each is
// checked separately. The checks are non-fatal, so one call can report several mismatches.
void expectLetterLook(ObjectRef letter, bool lit) {
    const LineRenderer& line = *letter.get<LineRenderer>();
    EXPECT_EQ(letter.get<SpriteRenderer>()->color, lit ? kLitBytes : kUnlitSpriteBytes);
    EXPECT_EQ(line.startColor(), lit ? kLitBytes : kUnlitLineBytes);
    EXPECT_EQ(line.endColor(), lit ? kLitBytes : kUnlitLineBytes);
    EXPECT_EQ(line.startWidth(), lit ? 0.5f : 0.2f);
    EXPECT_EQ(line.endWidth(), lit ? 0.5f : 0.2f);
}

TEST_F(EntryOutputTest, HeldEntryKeyStimulatesEveryFrameAndUnlightsOnRelease) {
    test::StimulusProbe& one = link(letter(0));  // key 1
    test::StimulusProbe& two = link(letter(1));  // key 2, never pressed
    frame();
    // The key is newly pressed in the first of these frames and merely held in the other two.
    // Three stimuli therefore mean that the held state counts; reacting to the press alone would
    // leave one.
    frames(3, {Key::Digit1});
    EXPECT_EQ(one.frames.size(), 3u);
    EXPECT_TRUE(letter(0).get<OutScript>()->EnableLetter());
    expectLetterLook(letter(0), true);
    expectLetterLook(letter(1), false);

    frame();
    EXPECT_EQ(one.frames.size(), 3u);
    EXPECT_FALSE(letter(0).get<OutScript>()->EnableLetter());
    expectLetterLook(letter(0), false);
    EXPECT_TRUE(two.frames.empty());

    // The last letter is bound to 0; without a target it only lights.
    frame({Key::Digit0});
    expectLetterLook(letter(9), true);
}

TEST_F(EntryOutputTest, SceneKeysAreIgnoredWhileATextFieldHasFocus) {
    test::StimulusProbe& entry = link(letter(0));
    LineNumEye& receptor = *blocks.eye.child(0).get<LineNumEye>();
    // At force 1 the receptor waits 1 - 1 = 0 s, so F1 would fire it in the frame of the press and
    // no delay can hide a stimulus slipping through.
    receptor.Force(1.0f);
    test::StimulusProbe& fired = link(blocks.eye.child(0));
    std::string typed;
    // The field spans x 400 to 600 and y 100 to 130, so the pointer at (450, 115) lies inside it.
    // Move, press and release get a frame each, so successive GUI passes see them as a click.
    extraGui = [&] { gui::textFieldEdit({400, 100, 200, 30}, typed); };
    gui.moveTo(450, 115);
    frame();
    gui.context().feedPointerButton(0, true);
    frame();
    gui.context().feedPointerButton(0, false);
    frame();
    ASSERT_TRUE(gui::textFieldHasFocus());

    frames(2, {Key::Digit1, Key::F1});
    EXPECT_TRUE(entry.frames.empty());
    EXPECT_TRUE(fired.frames.empty());
    expectLetterLook(letter(0), false);

    extraGui = nullptr;  // the panel closes; the keys are the scene's again
    // Runs without the field, so its focus lapses, and releases both keys. The next frame then
    // counts as a new press.
    frame();
    frame({Key::Digit1, Key::F1});
    EXPECT_EQ(entry.frames.size(), 1u);
    EXPECT_EQ(fired.frames.size(), 1u);
}

class OutputElementTest : public EntryOutputTest {
  protected:
    OutputElementTest() {
        ObjectRef n = w.create("Neiron1");
        n.setPosition({10, 20, 300});
        neuron = &n.add<NeironScript>();
        // The target is applied before the first frame, so the element starts already linked.
        output(0).send(MessageId("ApplyTarget"), n);
        frame();
        // Settle the start-up fade, which runs because yellowFon starts at 0.
        frames(70);
    }
    Rgba8 colorOf(int i) const { return output(i).get<SpriteRenderer>()->color; }

    NeironScript* neuron = nullptr;
};

TEST_F(OutputElementTest, FadesToWhiteWithinOneAndAQuarterSecondsAndStays) {
    const Rgba8 unlinked = colorOf(1);
    ASSERT_EQ(colorOf(0), (Rgba8{255, 255, 255, 128})) << "start-up fade done";

    neuron->ActionN(true);
    frame();
    neuron->ActionN(false);
    // Yellow but for one frame's growth: 0.8 x 0.02 of blue.
    EXPECT_EQ(colorOf(0), toRgba8({1, 1, 0.016f, 0.5f}));
    EXPECT_EQ(output(0).get<LineRenderer>()->startColor(), colorOf(0));
    EXPECT_EQ(output(0).get<LineRenderer>()->endColor(), colorOf(0));

    // Blue rounds to 255 from about 0.998 on. At 0.016 a frame that takes 63 steps (63 x 0.016 =
    // 1.008); one was taken above, so about 62 remain, or 1.24 s, inside the accepted 1.2 to 1.25
    // s. The limit of 200 ends the loop if white is not reached.
    int framesToWhite = 0;
    while (colorOf(0).b < 255 && framesToWhite < 200) {
        frame();
        ++framesToWhite;
    }
    EXPECT_LE(framesToWhite * kDt, 1.25 + 1e-9);
    EXPECT_GE(framesToWhite * kDt, 1.2);
    // A colour byte stops at 255 and could not show a value still creeping up, so the field itself
    // is compared.
    const float rested = output(0).get<LineNum>()->yellowFon;
    frames(30);
    EXPECT_EQ(colorOf(0), (Rgba8{255, 255, 255, 128}));
    EXPECT_EQ(output(0).get<LineNum>()->yellowFon, rested) << "no growth once white";
    EXPECT_EQ(colorOf(1), unlinked) << "an element without target is never recoloured";
}

// Blue stuck at a single step of 0.016 means the fade is restarted in each frame before it grows.
// Without the restart the second frame would show 0.032, byte 8 instead of 4.
TEST_F(OutputElementTest, StaysYellowWhileItsNeuronStaysActive) {
    neuron->ActionN(true);
    for (int i = 0; i < 20; ++i) {
        frame();
        EXPECT_EQ(colorOf(0), toRgba8({1, 1, 0.016f, 0.5f})) << "frame " << i;
    }
}

TEST_F(EntryOutputTest, ResetLinkDrawsTheLineToTheCurrentTarget) {
    const ObjectRef elements[] = {blocks.eye.child(0), letter(2), output(3)};
    frame();
    for (ObjectRef e : elements) {
        const LineRenderer& line = *e.get<LineRenderer>();
        EXPECT_EQ(line.points()[0], e.position()) << e.name().str();
        EXPECT_EQ(line.points()[1], e.position()) << "no target yet: " << e.name().str();

        ObjectRef n = neuronAt({30, -40, 250});
        e.send(MessageId("ApplyTarget"), n);
        e.send(MessageId("ResetLink"));
        EXPECT_EQ(line.points()[0], e.position());
        EXPECT_EQ(line.points()[1], n.position()) << e.name().str();

        // No frame runs between the destruction and ResetLink, so the message itself has to notice
        // that the target is gone, with no help from an update.
        w.destroy(n);
        e.send(MessageId("ResetLink"));
        EXPECT_EQ(line.points()[1], e.position()) << "a destroyed target counts as none";
    }
}

TEST_F(EntryOutputTest, ResetLinkUnlightsTheEntryLetter) {
    frame({Key::Digit3});
    expectLetterLook(letter(2), true);
    letter(2).send(MessageId("ResetLink"));
    EXPECT_FALSE(letter(2).get<OutScript>()->EnableLetter());
    expectLetterLook(letter(2), false);
}

// The road of one stimulus through a real neuron: a receptor and an entry letter stimulate it,
// and the output element watching it lights while it responds.
TEST_F(OutputElementTest, ReceptorAndEntryLetterActivateARealNeuronThatLightsItsOutput) {
    ObjectRef n = output(0).get<LineNum>()->NeironTarget;
    blocks.eye.child(0).send(MessageId("ApplyTarget"), n);
    blocks.eye.child(0).get<LineNumEye>()->Force(1.0f);
    letter(0).send(MessageId("ApplyTarget"), n);
    struct Stimulus {
        Key key;
        const char* by;
    };
    for (const Stimulus& s : {Stimulus{Key::F1, "receptor"}, Stimulus{Key::Digit1, "letter"}}) {
        ASSERT_FALSE(neuron->ActionN()) << s.by;
        frame({s.key});
        EXPECT_TRUE(neuron->ActionN()) << s.by;
        // The colour is read one frame after the stimulus, so the result does not depend on
        // whether the output updates before or after the neuron within a frame.
        frame();
        EXPECT_EQ(colorOf(0), toRgba8({1, 1, 0.016f, 0.5f})) << s.by;
        // 80 frames are 1.6 s. The fade takes about 1.24 s of that, so the response has to end
        // within roughly the first 0.4 s.
        frames(80);  // the response ends after its answer time, then the output fades
        EXPECT_EQ(colorOf(0), (Rgba8{255, 255, 255, 128})) << s.by;
    }
}

TEST(IndexLabel, ShowsTheAreaNoveltyLevelAsAWholeNumber) {
    struct Case {
        std::vector<float> originalities;  // novelty messages; the level is their mean x 100
        const char* shown;
    };
    // 2.6 shows as 3 and 2.4 as 2, so the level is rounded, not cut off. The mean of 0.01 and 0.04
    // gives 2.5, shown as 3, where their sum would give 5. An area without messages reads 0.
    const Case cases[] = {{{0.026f}, "3"}, {{0.024f}, "2"}, {{0.01f, 0.04f}, "3"}, {{}, "0"}};
    for (const Case& c : cases) {
        World w;
        w.makeCurrent();
        ObjectRef area = w.create("Area(a)");
        area.add<AreaScript>();
        ObjectRef label = w.create("Index", area);
        label.add<TextLabel>();
        label.add<IndexScript>();
        w.frame(0.02);
        for (float o : c.originalities)
            area.send(MessageId("MessageOriginality"), o);
        w.frame(0.02);
        EXPECT_EQ(label.get<TextLabel>()->text, c.shown) << c.originalities.size();
    }
}

TEST(LockPic, TurnsForwardTowardsTheMainCameraKeepingUpright) {
    World w;
    w.makeCurrent();
    ObjectRef cam = w.create("Main Camera");
    cam.add<Camera>().isMain = true;
    cam.setPosition({0, 0, -500});
    ObjectRef pic = w.create("Pic");
    pic.add<LockPic>();
    for (Vec3 at : {Vec3(0, 0, 0), Vec3(200, 50, 10), Vec3(-300, -80, -600)}) {
        pic.setPosition(at);
        w.frame(0.02);
        const Vec3 toCam = glm::normalize(cam.position() - at);
        // Both vectors have length 1, so a dot product of 1 means they coincide. A level right
        // axis excludes a tilt, and up.y above 0 excludes the upside-down turn, which would pass
        // the other two checks.
        EXPECT_NEAR(glm::dot(pic.forward(), toCam), 1.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(pic.right(), Vec3(0, 1, 0)), 0.0f, 1e-5f) << "no roll";
        EXPECT_GT(pic.up().y, 0.0f);
    }
    // Straight below the camera there is no upright turn: the last one is kept.
    const Quat before = pic.rotation();
    // From here the direction to the camera is (0, 1, 0), parallel to world up, so the two cannot
    // yield a right axis.
    pic.setPosition({0, -100, -500});
    w.frame(0.02);
    EXPECT_EQ(pic.rotation(), before);
}

// The main camera's start-up component learns which objects the two blocks are.
struct BlockRecorder : Component {
    ObjectRef entry, exit;
    void onEntry(ObjectRef o) { entry = o; }
    void onExit(ObjectRef o) { exit = o; }
    static void registerMessages(MessageTable<BlockRecorder>& t) {
        t.on<&BlockRecorder::onEntry>(entryBlockStartedMessage());
        t.on<&BlockRecorder::onExit>(exitBlockStartedMessage());
    }
};

TEST_F(EntryOutputTest, BlockMarkersAnnounceTheirBlocksToTheMainCamera) {
    // The blocks were built by the fixture but have not run a frame yet. Camera and recorder have
    // to exist before the first one, when the blocks start and announce themselves.
    ObjectRef cam = w.create("Main Camera");
    cam.add<Camera>().isMain = true;
    BlockRecorder& recorder = cam.add<BlockRecorder>();
    frame();
    EXPECT_EQ(recorder.entry, blocks.enter);
    EXPECT_EQ(recorder.exit, blocks.exit);
}

}  // namespace
}  // namespace nw
