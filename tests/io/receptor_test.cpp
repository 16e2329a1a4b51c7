/*
 * Checks receptors and the block that controls them through simulated key and pointer input:
 * firing after a delay of one minus the force, the flash, repeat and edit mode, selection, and the
 * force slider. The fixture runs one frame first so that the elements have started, and receptors
 * are addressed by their index in EyeBox. Linked probes record the frame number of a stimulus, and
 * the timing tests compare whole lists of them, which catches early, late and extra firings alike.
 * With 20 ms frames a delay becomes a frame count: 0.5 s is 25 frames.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "io/eye_f1.hpp"
#include "io/io_colors.hpp"
#include "io/line_num_eye.hpp"
#include "io_scene_fixture.hpp"
#include "platform/render_components.hpp"

namespace nw {
namespace {

constexpr Rgba8 kFiring{240, 240, 20, 255};
constexpr Rgba8 kLineRest{255, 255, 255, 38};
constexpr Rgba8 kHighlight{240, 240, 89, 204};
constexpr Rgba8 kUnlit{255, 255, 255, 30};

// The rest colour of the element's sprite: alpha 0.15 + 0.85 x force, in bytes.
Rgba8 restColor(float force) {
    // Force 0.5 gives 0.15 + 0.425 = 0.575, which is byte 147.
    return toRgba8({1, 1, 1, 0.15f + 0.85f * force});
}

class ReceptorTest : public test::IoSceneTest {
  protected:
    ReceptorTest() {
        eye = blocks.eye.get<EyeF1>();
        frame();  // start-up of every element
    }
    ObjectRef element(int i) const { return eye->EyeBox[static_cast<std::size_t>(i)]; }
    LineNumEye& receptor(int i) const { return *element(i).get<LineNumEye>(); }
    Rgba8 spriteOf(int i) const { return element(i).get<SpriteRenderer>()->color; }
    LineRenderer& lineOf(int i) const { return *element(i).get<LineRenderer>(); }
    // Links element i to a new probe neuron.
    test::StimulusProbe& link(int i) {
        ObjectRef n = neuronAt({0, 0, 500});
        element(i).send(MessageId("ApplyTarget"), n);
        return *n.get<test::StimulusProbe>();
    }

    EyeF1* eye = nullptr;
};

TEST_F(ReceptorTest, OneTriggerFiresEachElementAfterOneMinusItsForce) {
    struct Case {
        float force;
        std::optional<int> framesAfterPress;  // none: never fires
    };
    // 20 ms frames: a wait of w seconds ends in the first frame at or after w.
    const std::vector<Case> cases = {
        {1.0f, 0}, {0.5f, 25}, {0.75f, 13}, {0.2f, 40}, {0.0f, std::nullopt},
    };
    std::vector<test::StimulusProbe*> probes;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        receptor(static_cast<int>(i)).Force(cases[i].force);
        probes.push_back(&link(static_cast<int>(i)));
    }
    frame({Key::F1});
    // Read after the frame has run, the counter still names that frame, so an offset of 0 means
    // the stimulus came in the frame of the press.
    const std::uint64_t pressFrame = w.frameCount();
    frames(60);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        if (c.framesAfterPress) {
            EXPECT_EQ(probes[i]->frames,
                      std::vector<std::uint64_t>{pressFrame + *c.framesAfterPress})
                << "force " << c.force;
        } else {
            EXPECT_TRUE(probes[i]->frames.empty()) << "force " << c.force;
        }
    }
}

TEST_F(ReceptorTest, FlashShowsForTenPhysicsStepsAlsoWithoutTarget) {
    receptor(0).Force(0.5f);
    EXPECT_EQ(spriteOf(0), restColor(0.5f));
    frame({Key::F1});
    EXPECT_TRUE(receptor(0).Active);
    frames(24);
    EXPECT_EQ(receptor(0).TimeBee, 0) << "not fired before its delay";
    frame();  // 0.5 s after the press
    EXPECT_FALSE(receptor(0).Active);
    // The counter still holds its full 10 at the end of the firing frame, so the countdown begins
    // with the next frame.
    EXPECT_EQ(receptor(0).TimeBee, 10);
    EXPECT_EQ(spriteOf(0), kFiring);
    EXPECT_EQ(lineOf(0).startColor(), kFiring);
    EXPECT_EQ(lineOf(0).endColor(), kFiring);

    frames(9);
    EXPECT_EQ(spriteOf(0), kFiring) << "still flashing after nine steps";
    frame();
    EXPECT_EQ(receptor(0).TimeBee, 0);
    EXPECT_EQ(spriteOf(0), (Rgba8{255, 255, 255, 147})) << "(1, 1, 1, 0.575)";
    EXPECT_EQ(lineOf(0).startColor(), kLineRest);
    EXPECT_EQ(lineOf(0).endColor(), kLineRest);
}

TEST_F(ReceptorTest, TriggerDuringPendingWaitStartsNoSecondFiring) {
    receptor(0).Force(0.5f);
    test::StimulusProbe& probe = link(0);
    frame({Key::F1});
    const std::uint64_t pressFrame = w.frameCount();
    frames(9);
    // This press falls in frame 10 of a 25-frame wait. Restarting the wait would move the firing
    // to frame 35, and queueing the press would add a second one; a single entry at 25 excludes
    // both.
    frame({Key::F1});  // second press, mid-wait
    frames(60);
    EXPECT_EQ(probe.frames, std::vector<std::uint64_t>{pressFrame + 25});

    // Once fired, the element accepts a new trigger.
    frame({Key::F1});
    const std::uint64_t again = w.frameCount();
    frames(30);
    EXPECT_EQ(probe.frames, (std::vector<std::uint64_t>{pressFrame + 25, again + 25}));
}

TEST_F(ReceptorTest, PendingFiringKeepsItsDelayButReachesTheTargetOfTheMoment) {
    receptor(0).Force(0.5f);
    test::StimulusProbe& first = link(0);
    frame({Key::F1});
    const std::uint64_t pressFrame = w.frameCount();
    frames(5);
    receptor(0).Force(0.9f);  // would be a 0.1 s wait if it restarted
    // The new target arrives in mid-wait. The delay was fixed at the press, but the target is
    // looked up at the moment of firing, so the first probe gets nothing.
    test::StimulusProbe& second = link(0);
    frames(40);
    EXPECT_TRUE(first.frames.empty());
    EXPECT_EQ(second.frames, std::vector<std::uint64_t>{pressFrame + 25});
}

TEST_F(ReceptorTest, RepeatModeFiresEveryFrameAtForceOneAndEachDelayAtLowerForce) {
    receptor(0).Force(1.0f);
    receptor(1).Force(0.5f);
    test::StimulusProbe& instant = link(0);
    test::StimulusProbe& delayed = link(1);

    frame({Key::F2});
    EXPECT_TRUE(eye->RepetBool());
    EXPECT_EQ(eye->TextF2.get<TextLabel>()->color, kHighlight);
    const std::uint64_t on = w.frameCount();
    EXPECT_EQ(instant.frames, std::vector<std::uint64_t>{on}) << "fires in the switching frame";

    frames(20);
    frame({Key::F1});  // the trigger adds nothing in repeat mode
    frames(39);
    // One firing in the switching frame plus 20 + 1 + 39 later frames make 61. The F1 press would
    // make it 62 if it counted.
    EXPECT_EQ(instant.frames.size(), 61u);
    EXPECT_EQ(instant.frames.back(), w.frameCount());
    EXPECT_EQ(spriteOf(0), kFiring) << "a flash renewed every frame never clears";
    // Each new wait starts in the frame after the previous firing.
    EXPECT_EQ(delayed.frames, (std::vector<std::uint64_t>{on + 25, on + 51}));

    frame({Key::F2});
    EXPECT_FALSE(eye->RepetBool());
    EXPECT_EQ(eye->TextF2.get<TextLabel>()->color, kUnlit);
    // Counted after the switching frame. The ten frames that follow are as long as a flash, so the
    // last one has cleared when the sprite is compared with its rest colour.
    const std::size_t fired = instant.frames.size();
    frames(10);
    EXPECT_EQ(instant.frames.size(), fired);
    EXPECT_EQ(spriteOf(0), restColor(1.0f));
}

TEST_F(ReceptorTest, TriggerKeyLightsTheBlockAndKeepsTheSelectionEmpty) {
    receptor(3).Force(0.3f);
    pressOver(element(3));
    ASSERT_EQ(eye->SelectReceptor(), element(3));
    EXPECT_EQ(element(3).localScale(), Vec3(45, 45, 1));

    for (int i = 0; i < 3; ++i) {
        // Set by hand because pressOver runs its frame with no key held, which would release F1.
        // Press and trigger have to meet in the same frame.
        hovered = element(3);
        pressNext = true;  // pressing again while the trigger is held
        frame({Key::F1});
        EXPECT_FALSE(eye->SelectReceptor());
        EXPECT_EQ(element(3).localScale(), Vec3(40, 40, 1));
        EXPECT_EQ(blocks.eye.get<SpriteRenderer>()->color, kHighlight);
        EXPECT_EQ(eye->TextF1.get<TextLabel>()->color, kHighlight);
    }
    frame();
    EXPECT_EQ(blocks.eye.get<SpriteRenderer>()->color, kUnlit);
    EXPECT_EQ(eye->TextF1.get<TextLabel>()->color, kUnlit);
}

TEST_F(ReceptorTest, PressTogglesOnlyForceZeroAndOneAndSelectsTheElement) {
    struct Case {
        float before, after;
    };
    // A press flips the two end values; 0.3 stands for the forces between them, which it must
    // leave alone.
    const Case cases[] = {{0.3f, 0.3f}, {1.0f, 0.0f}, {0.0f, 1.0f}};
    ObjectRef previous;
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        receptor(i).Force(c.before);
        pressOver(element(i));
        EXPECT_EQ(receptor(i).Force(), c.after) << "from " << c.before;
        EXPECT_EQ(spriteOf(i), restColor(c.after));
        EXPECT_EQ(eye->SelectReceptor(), element(i));
        EXPECT_EQ(element(i).localScale(), Vec3(45, 45, 1));
        if (previous) {
            EXPECT_EQ(previous.localScale(), Vec3(40, 40, 1));
        }
        previous = element(i);
    }
}

TEST_F(ReceptorTest, SliderEditsTheSelectedForceAndItsLabelGivesForceAndDelay) {
    receptor(5).Force(0.3f);
    pressOver(element(5));
    frames(3);
    EXPECT_EQ(receptor(5).Force(), 0.3f) << "the slider's pass writes the same value back";
    // Names count from one while EyeBox counts from zero, so index 5 is Receptor6. The time shown
    // is the delay, 1 - 0.30 = 0.70.
    EXPECT_EQ(receptorForceLabel(element(5).name().str(), receptor(5).Force()),
              "Receptor6 - Force : 0.30; Time 0.70");

    // Slider at x 5, y (height - 15), 200 wide: its thumb runs from x 10 to x 200.
    const float y = gui.height() - 8;
    gui.moveTo(10, y);
    frame();
    gui.context().feedPointerButton(0, true);
    frame();
    // Half of the thumb's path: (105 - 10) / 190 = 0.5.
    gui.moveTo(105, y);
    frame();
    gui.context().feedPointerButton(0, false);
    frame();
    EXPECT_NEAR(receptor(5).Force(), 0.5f, 1e-3f);
    EXPECT_EQ(spriteOf(5), restColor(receptor(5).Force()));
    EXPECT_EQ(receptorForceLabel("Receptor6", 0.5f), "Receptor6 - Force : 0.50; Time 0.50");
}

TEST_F(ReceptorTest, NoSliderWithoutSelection) {
    receptor(5).Force(0.3f);
    const float y = gui.height() - 8;
    gui.moveTo(10, y);
    frame();
    gui.context().feedPointerButton(0, true);
    frame();
    // With a slider here, x 180 would set (180 - 10) / 190, about 0.89, far from the 0.3 that has
    // to remain.
    gui.moveTo(180, y);
    frame();
    gui.context().feedPointerButton(0, false);
    frame();
    EXPECT_EQ(receptor(5).Force(), 0.3f);
}

TEST_F(ReceptorTest, EditModeRetagsLeavesPressesToTheEditorAndKeepsForces) {
    // Force 1 serves two checks below: a press outside edit mode would turn it to 0, and the
    // trigger fires it without delay.
    receptor(0).Force(1.0f);
    receptor(1).Force(0.3f);
    test::StimulusProbe& probe = link(0);
    pressOver(element(1));
    ASSERT_EQ(eye->SelectReceptor(), element(1));

    frame({Key::F3});
    EXPECT_TRUE(eye->EditBool());
    EXPECT_FALSE(eye->SelectReceptor());
    EXPECT_EQ(element(1).localScale(), Vec3(40, 40, 1));
    EXPECT_EQ(eye->TextF3.get<TextLabel>()->color, kHighlight);
    EXPECT_EQ(w.findAllWithTag(Atom("EyeEdit")).size(), 16u);
    EXPECT_TRUE(w.findAllWithTag(Atom("Eye")).empty());

    pressOver(element(0));
    EXPECT_EQ(receptor(0).Force(), 1.0f) << "no toggle in edit mode";
    EXPECT_FALSE(eye->SelectReceptor()) << "no selection in edit mode";

    frame({Key::F1});
    EXPECT_EQ(probe.frames.size(), 1u) << "the trigger still fires";

    frame({Key::F3});
    EXPECT_FALSE(eye->EditBool());
    EXPECT_EQ(eye->TextF3.get<TextLabel>()->color, kUnlit);
    EXPECT_EQ(w.findAllWithTag(Atom("Eye")).size(), 16u);
    EXPECT_EQ(receptor(0).Force(), 1.0f);
    EXPECT_EQ(receptor(1).Force(), 0.3f);
}

TEST_F(ReceptorTest, RepeatAndEditKeysClearTheSelection) {
    receptor(2).Force(0.3f);
    // The order matters. Repeat mode stays on in the second round and still allows selecting,
    // while edit mode does not, so F3 has to come last.
    for (Key k : {Key::F2, Key::F3}) {
        pressOver(element(2));
        ASSERT_EQ(eye->SelectReceptor(), element(2));
        frame({k});
        EXPECT_FALSE(eye->SelectReceptor()) << keyName(k);
    }
}

}  // namespace
}  // namespace nw
