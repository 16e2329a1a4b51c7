// Presses in the 3D view through the real ray cast from the main camera: what each pick selects,
// links, creates or opens, the margins that never pick, and the synapse highlight.

#include <string>

#include "editor_fixture.hpp"
#include "io/eye_f1.hpp"
#include "io/out_script.hpp"
#include "platform/atom.hpp"

namespace nw::test {
namespace {

constexpr Rgba8 kGrey{221, 221, 221, 109};
constexpr Rgba8 kSelectedMark{204, 51, 51, 255};

bool tagged(ObjectRef o, const char* tag) {
    return o.tag() == Atom(tag);
}

TEST_F(EditorTest, PickingANeuronSelectsItAndMarksItsTargets) {
    ObjectRef a = neuron({0, 0, 0}, 2);
    ObjectRef b = neuron({6, 0, 0});
    link(a, b, 0.5f, 1);
    areas->BlokVisible = true;
    script(a).MaxAdder() = 12.5f;

    pressOn(a);
    ASSERT_EQ(editor->Selektor(), a);
    EXPECT_TRUE(a.get<LineRenderer>()->lineEnabled()) << "trend line shown while at rest";
    EXPECT_FALSE(areas->BlokVisible);
    EXPECT_EQ(editor->selGridInt, 2);
    EXPECT_TRUE(editor->SelP.activeSelf());
    EXPECT_EQ(editor->SelP.position(), a.position());
    EXPECT_TRUE(tagged(b, "SelectSinaps"));
    EXPECT_EQ(editor->MaxAdderString, "12.5");

    // Picking it again reloads the texts: unconfirmed edits are lost.
    editor->MaxAdderString = "99";
    pressOn(a);
    EXPECT_EQ(editor->Selektor(), a);
    EXPECT_EQ(editor->MaxAdderString, "12.5");

    // Empty space clears the neuron, the element and the receptor block's element together.
    EyeF1& eye = *blocks.eye.get<EyeF1>();
    eye.SelectReceptor(eye.EyeBox[0]);
    pressAt(emptyPixel());
    EXPECT_FALSE(editor->Selektor());
    EXPECT_FALSE(editor->SelektorLetterOut());
    EXPECT_FALSE(eye.SelectReceptor());
    EXPECT_TRUE(tagged(b, "Neiron"));
    EXPECT_FALSE(a.get<LineRenderer>()->lineEnabled());
    EXPECT_FALSE(editor->SelP.activeSelf());
}

TEST_F(EditorTest, AHitOnAnObjectOfAnotherTagKeepsTheSelection) {
    ObjectRef a = neuron({0, 0, 0});
    ObjectRef other = neuron({6, 0, 0});
    other.setTag("Untagged");
    pressOn(a);
    pressOn(other);
    EXPECT_EQ(editor->Selektor(), a);
}

TEST_F(EditorTest, AddSynapseModeLinksOtherNeuronsOnceAndIgnoresTheSelectedOne) {
    ObjectRef a = neuron({0, 0, 0});
    ObjectRef b = neuron({6, 0, 0});
    pressOn(a);
    click(95, 65);  // "Add synapse"
    ASSERT_TRUE(editor->AddSinapsBool);

    pressOn(a);  // the selected neuron itself: nothing
    EXPECT_TRUE(editor->AddSinapsBool);
    EXPECT_TRUE(script(a).hitSinaps.empty());

    pressOn(b);
    ASSERT_EQ(script(a).hitSinaps.size(), 1u);
    const ObjectRef s = script(a).hitSinaps[0];
    EXPECT_EQ(s.get<SinapsScript>()->NeironTarget(), b);
    EXPECT_EQ(s.get<SinapsScript>()->Force(), 0.0f);
    EXPECT_EQ(s.parent(), a);
    EXPECT_FALSE(editor->AddSinapsBool);
    EXPECT_EQ(editor->Selektor(), a);
    EXPECT_TRUE(tagged(b, "Neiron")) << "a new target is marked at the next selection only";

    // The new target still carries "Neiron": a second link to it is refused and the mode stays.
    editor->AddSinapsBool = true;
    pressOn(b);
    EXPECT_EQ(script(a).hitSinaps.size(), 1u);
    EXPECT_TRUE(editor->AddSinapsBool);
    EXPECT_FALSE(editor->WindowS);
}

TEST_F(EditorTest, PickingAMarkedTargetOpensTheSynapseWindowBesideThePointer) {
    ObjectRef a = neuron({0, 0, 0});
    ObjectRef b = neuron({6, 0, 0});
    ObjectRef c = neuron({-6, 0, 0});
    link(a, c, 1.0f, 0);
    const ObjectRef s = link(a, b, 2.5f, 3);
    pressOn(a);
    editor->AddSinapsBool = true;  // a marked target opens the window even in add-synapse mode

    pressOn(b);
    const Vec2 p = input().pointerPosition();
    ASSERT_TRUE(editor->WindowS);
    EXPECT_EQ(editor->SinapsEdit, s);
    EXPECT_EQ(editor->StringWindows, "2.5");
    EXPECT_EQ(editor->selSinapsInt, 3);
    // The GUI pass stores back the window's own rectangle, which lies on whole pixels.
    EXPECT_NEAR(editor->WindowsRect.x, p.x + 5, 1.0f);
    EXPECT_NEAR(editor->WindowsRect.y, kH - p.y - 25, 1.0f);
    EXPECT_EQ(editor->WindowsRect.width, 205);
    EXPECT_EQ(editor->WindowsRect.height, 55);
    EXPECT_EQ(script(a).hitSinaps.size(), 2u);

    // While the window is open no press in the view changes anything.
    pressAt(emptyPixel());
    pressOn(c);
    EXPECT_EQ(editor->Selektor(), a);
    EXPECT_EQ(editor->SinapsEdit, s);
}

TEST_F(EditorTest, AnEntryLetterLinksToTheNextNeuronPicked) {
    ObjectRef letter;
    for (ObjectRef o : w.findAllWithTag(Atom("LetterOut")))
        if (!letter && o.get<OutScript>()) letter = o;
    ASSERT_TRUE(letter);
    letter.setPosition({60, 0, 200});
    ObjectRef a = neuron({0, 0, 0});
    ObjectRef b = neuron({-6, 0, 0});
    pressOn(a);

    pressOn(letter);
    EXPECT_EQ(editor->SelektorLetterOut(), letter);
    EXPECT_TRUE(editor->SelectLetterOut);
    EXPECT_FALSE(editor->Selektor()) << "selecting an element deselects the neuron";
    EXPECT_EQ(letter.child(0).get<TextLabel>()->color, kSelectedMark);

    pressOn(b);
    EXPECT_EQ(letter.get<OutScript>()->NeironTarget, b);
    EXPECT_EQ(letter.get<LineRenderer>()->points()[1], b.position())
        << "the link line is reset before link mode ends";
    EXPECT_FALSE(editor->SelektorLetterOut());
    EXPECT_FALSE(editor->SelectLetterOut);
    EXPECT_FALSE(editor->Selektor());
    EXPECT_EQ(letter.child(0).get<TextLabel>()->color, (Rgba8{255, 255, 255, 255}));
}

TEST_F(EditorTest, AReceptorInEditModeIsMarkedAndLetGoWhenAnotherElementIsPicked) {
    EyeF1& eye = *blocks.eye.get<EyeF1>();
    const ObjectRef r0 = eye.EyeBox[0];
    const ObjectRef r1 = eye.EyeBox[5];
    r0.setPosition({-60, 0, 200});
    r1.setPosition({-60, 60, 200});

    pressOn(r0);
    EXPECT_FALSE(editor->SelektorLetterOut()) << "receptors outside edit mode are not linkable";

    eye.EditBool(true);
    pressOn(r0);
    ASSERT_EQ(editor->SelektorLetterOut(), r0);
    EXPECT_EQ(r0.get<SpriteRenderer>()->color, kSelectedMark);
    pressOn(r1);
    EXPECT_EQ(editor->SelektorLetterOut(), r1);
    EXPECT_NE(r0.get<SpriteRenderer>()->color, kSelectedMark) << "\"SelectOff\" repaints it";
}

struct MarginCase {
    const char* what;
    bool blokVisible;
    bool neuronSelected;
    Vec2 pixel;
    bool picks;
};

TEST_F(EditorTest, PressesInTheMarginsNeverPick) {
    const MarginCase cases[] = {
        {"bottom 25", false, false, {640, 25}, false},
        {"above bottom 25", false, false, {640, 26}, true},
        {"bottom 225 with spike panel", true, false, {640, 225}, false},
        {"above bottom 225", true, false, {640, 226}, true},
        {"panel edge x 200", false, true, {200, 400}, false},
        {"right of panel", false, true, {201, 400}, true},
        {"x 200 without selection", false, false, {200, 400}, true},
    };
    const ObjectRef first = neuron({0, 5, 0});
    for (const MarginCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Ray ray = screenPointToRay(view(), c.pixel);
        const ObjectRef n = neuron(ray.at(30));
        editor->Selektor(c.neuronSelected ? first : ObjectRef{});
        areas->BlokVisible = c.blokVisible;
        pressAt(c.pixel);
        EXPECT_EQ(editor->Selektor() == n, c.picks);
        w.destroy(n);
        frame();
    }
}

TEST_F(EditorTest, TheSelectedNeuronsSynapsesLightInTheirKindsColours) {
    ObjectRef a = neuron({0, 0, 0});
    const Rgba8 kindColors[] = {{255, 255, 0, 109}, {0, 255, 255, 109}, {255, 0, 255, 109}};
    ObjectRef s[4];
    for (int k = 0; k < 4; ++k)
        s[k] = link(a, neuron({6.0f * static_cast<float>(k + 1), 0, 0}), 0, k);
    pressOn(a);
    frame();  // physics steps move the pulses; the frame update paints over them
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const LineStyle drawn = s[k].get<LineRenderer>()->style();
        if (k < 3) {
            EXPECT_EQ(drawn.startColor, kindColors[k]);
            EXPECT_EQ(drawn.endColor, kindColors[k]);
        } else {
            EXPECT_EQ(drawn.startColor.r, 221) << "kind D keeps the pulse's colours";
        }
        EXPECT_FLOAT_EQ(drawn.startWidth, 0.3f);
        EXPECT_FLOAT_EQ(drawn.endWidth, 0.4f);
    }
    // Kinds changed while the neuron stays selected (as the synapse window's OK does): the
    // highlight follows, and a synapse turned to kind D shows the pulse's colours again.
    s[0].get<SinapsScript>()->TypeSinaps(3);
    s[3].get<SinapsScript>()->TypeSinaps(1);
    frame();
    EXPECT_EQ(s[0].get<LineRenderer>()->style().startColor.r, 221);
    EXPECT_EQ(s[0].get<LineRenderer>()->style().startColor.g, 221);
    EXPECT_EQ(s[3].get<LineRenderer>()->style().startColor, kindColors[1]);
    s[0].get<SinapsScript>()->TypeSinaps(0);
    s[3].get<SinapsScript>()->TypeSinaps(3);
    editor->Selektor(ObjectRef{});
    for (int k = 0; k < 4; ++k) {
        const LineRenderer& line = *s[k].get<LineRenderer>();
        EXPECT_EQ(line.startColor(), kGrey);
        EXPECT_EQ(line.endColor(), kGrey);
        EXPECT_FLOAT_EQ(line.startWidth(), 0.2f);
        EXPECT_FLOAT_EQ(line.endWidth(), 0.2f);
        EXPECT_EQ(line.style().startColor.r, 221) << "the pulse shows again";
    }
}

}  // namespace
}  // namespace nw::test

namespace nw {
namespace {

using test::EditorTest;

// A neuron is a pixel or two across from afar: a press a few pixels beside it still picks it,
// one farther away is empty space.
TEST_F(EditorTest, APressWithinAFewPixelsOfANeuronPicksIt) {
    camera.setPosition({0, 0, -600});  // the program's default distance: the neuron is tiny
    ObjectRef a = neuron({0, 0, 0});
    frame();
    const Vec2 at = screenOf(a.position());
    const struct {
        Vec2 offset;
        bool picks;
    } cases[] = {{{0, 0}, true}, {{3, 0}, true},   {{0, -5}, true},
                 {{4, 4}, true}, {{12, 0}, false}, {{0, 15}, false}};
    for (const auto& c : cases) {
        pressAt(emptyPixel());
        ASSERT_FALSE(editor->Selektor());
        pressAt(at + c.offset);
        EXPECT_EQ(static_cast<bool>(editor->Selektor()), c.picks)
            << c.offset.x << ", " << c.offset.y;
    }
}

}  // namespace
}  // namespace nw
