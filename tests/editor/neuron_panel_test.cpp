// The neuron parameter panel and the synapse window through the headless GUI: "OK" writing the
// texts in order up to the first that does not parse, the kind grid, the area buttons, and the
// synapse window's force and kind.

#include <string>

#include "editor_fixture.hpp"

namespace nw::test {
namespace {

// Each test starts with n, a neuron of kind 2 counted in the global area, already selected, so the
// panel is open and its texts hold n's values. Tests that change n directly have to select it
// again before the texts follow.
class NeuronPanel : public EditorTest {
  protected:
    NeuronPanel() {
        n = neuron({0, 0, 0}, 2);
        editor->Selektor(n);
    }
    // Clicks count y from the top, so this is 15 pixels above the bottom edge.
    void pressOk() { click(165, kH - 15); }

    ObjectRef n;
};

// The twenty-one texts in the order "OK" applies them.
std::string ManagerScript::*const kTexts[] = {
    &ManagerScript::MaxAdderString,       &ManagerScript::DampferAdderString,
    &ManagerScript::thresholdTopString,   &ManagerScript::AnswerTimeString,
    &ManagerScript::TimeReposeString,     &ManagerScript::thresholdDownString,
    &ManagerScript::timeIgnoreString,     &ManagerScript::DempferBonusThresholdString,
    &ManagerScript::TimeEvaluationString, &ManagerScript::LimitRecurrenceString,
    &ManagerScript::thresholdTopUpString, &ManagerScript::AdaptationTimeString,
    &ManagerScript::thresholdAdaptString, &ManagerScript::MaxForceSinapsString,
    &ManagerScript::TimeChargeString,     &ManagerScript::FocusNeironString,
    &ManagerScript::MaxFocusNeironString, &ManagerScript::StepFocusString,
    &ManagerScript::PlasticityString,     &ManagerScript::BasicPlasticityString,
    &ManagerScript::StepPlasticityString,
};
// The neuron fields of the same rows, the int row left out (it is checked on its own).
template <float NeironScript::*F>
constexpr NeironFloatField f = &neironField<F>;
// Serves the values reached through a method that returns a float reference, while f serves plain
// members. Both give the same pointer type, which lets one table mix them.
template <float& (NeironScript::*F)()>
constexpr NeironFloatField h = &neironField<F>;
// Entry i must belong to the same row as entry i of kTexts, since the tests use one index for
// both. The null at 9 holds the place of LimitRecurrence, an integer, and every loop has to skip
// it.
const NeironFloatField kFloatFields[] = {
    h<&NeironScript::MaxAdder>,       h<&NeironScript::DampferAdder>,
    h<&NeironScript::thresholdTop>,   f<&NeironScript::AnswerTime>,
    f<&NeironScript::TimeRepose>,     h<&NeironScript::thresholdDown>,
    f<&NeironScript::timeIgnore>,     h<&NeironScript::DempferBonusThreshold>,
    f<&NeironScript::TimeEvaluation>, nullptr,
    f<&NeironScript::thresholdTopUp>, f<&NeironScript::AdaptationTime>,
    f<&NeironScript::thresholdAdapt>, f<&NeironScript::MaxForceSinaps>,
    f<&NeironScript::TimeCharge>,     f<&NeironScript::FocusNeiron>,
    f<&NeironScript::MaxFocus>,       f<&NeironScript::StepFocus>,
    f<&NeironScript::Plasticity>,     f<&NeironScript::BasicPlasticity>,
    f<&NeironScript::StepPlasticity>,
};

// What the panel's rows hold, read off a neuron at one moment.
struct PanelValues {
    // Slot 9 has no float field and stays 0.
    float floats[21] = {};
    std::int32_t LimitRecurrence = 0;
    bool FocusDinamic = false, PlasticityDinamic = false, NewNeironDinamic = false;
};
// The neuron is taken by non-const reference because the accessor methods in the table are not
// const.
PanelValues panelValues(NeironScript& n) {
    PanelValues v;
    for (int i = 0; i < 21; ++i)
        if (kFloatFields[i]) v.floats[i] = kFloatFields[i](n);
    v.LimitRecurrence = n.LimitRecurrence;
    v.FocusDinamic = n.FocusDinamic;
    v.PlasticityDinamic = n.PlasticityDinamic;
    v.NewNeironDinamic = n.NewNeironDinamic;
    return v;
}

TEST_F(NeuronPanel, OkStopsAtTheFirstTextThatIsNotANumberOfItsType) {
    // Row 9 takes a whole number, so trailing letters, a fraction and an empty text each stop "OK"
    // there; only "12" lets it run to the end.
    for (const char* limit : {"12a", "2.5", "", "12"}) {
        SCOPED_TRACE(limit);
        editor->Selektor(n);
        const PanelValues before = panelValues(script(n));
        for (int i = 0; i < 21; ++i)
            editor->*kTexts[i] = std::to_string(100 + i);
        // This must come after the loop, which has just put "109" into this same text.
        editor->LimitRecurrenceString = limit;
        // The three switches are flipped so that a write would show. They change only when all the
        // texts parse, so a stop at row 9 leaves them alone.
        editor->FocusDinamicSetting = !before.FocusDinamic;
        editor->PlasticityDinamicSetting = !before.PlasticityDinamic;
        editor->NewNeironDinamicSetting = !before.NewNeironDinamic;
        pressOk();

        const bool whole = std::string(limit) == "12";
        const PanelValues after = panelValues(script(n));
        for (int i = 0; i < 21; ++i) {
            if (!kFloatFields[i]) continue;
            SCOPED_TRACE(i);
            // Rows 0 to 8 come before the stop and take 100 to 108 in each round. Row 10 becomes
            // 110 only with "12" and otherwise keeps its earlier value.
            const float expected = i < 9 || whole ? static_cast<float>(100 + i) : before.floats[i];
            EXPECT_EQ(after.floats[i], expected);
        }
        EXPECT_EQ(after.LimitRecurrence, whole ? 12 : before.LimitRecurrence);
        EXPECT_EQ(after.FocusDinamic, whole ? !before.FocusDinamic : before.FocusDinamic);
        EXPECT_EQ(after.PlasticityDinamic,
                  whole ? !before.PlasticityDinamic : before.PlasticityDinamic);
        EXPECT_EQ(after.NewNeironDinamic,
                  whole ? !before.NewNeironDinamic : before.NewNeironDinamic);
        EXPECT_EQ(editor->LimitRecurrenceString, limit) << "the texts keep what was typed";
    }
}

TEST_F(NeuronPanel, UntouchedTextsWriteBackTheValuesLoadedAtSelection) {
    NeironScript& s = script(n);
    s.PlasticityDinamic = true;
    // Small fractions such as 0.05 and 0.005 must survive the way to text and back exactly, as the
    // comparison below allows no tolerance.
    s.AnswerTime = 0.05f;
    s.TimeCharge = 0.01f;
    s.DempferBonusThreshold() = 0.005f;
    // The constructor's selection loaded the texts before these values were set, so n is selected
    // again to load the new ones.
    editor->Selektor(n);
    const PanelValues loaded = panelValues(s);
    // Live values move after selection; the hidden texts still hold the loaded ones.
    s.Plasticity = 0.123f;
    s.FocusNeiron = 7;
    pressOk();
    const PanelValues now = panelValues(s);
    // Plasticity and FocusNeiron were changed after the load, so "OK" has to undo 0.123 and 7
    // here, while the untouched rows must come out as they went in.
    for (int i = 0; i < 21; ++i)
        EXPECT_EQ(now.floats[i], loaded.floats[i]) << i;
    EXPECT_EQ(now.LimitRecurrence, loaded.LimitRecurrence);
}

TEST_F(NeuronPanel, TheKindGridChangesTheKindAtOnce) {
    editor->Selektor(neuron({6, 0, 0}, 0));
    const ObjectRef m = editor->Selektor();
    // Cells are 45 pixels wide from x 5, so x 72 falls in the second one. No "OK" follows: the
    // grid writes to the neuron by itself.
    click(5 + 45 * 1 + 22, 40);  // "M"
    EXPECT_EQ(script(m).TypeIndexNeiron(), 1);
    EXPECT_EQ(m.get<SpriteRenderer>()->color, neironKindColor(1));
    EXPECT_EQ(editor->selGridInt, 1);
}

TEST_F(NeuronPanel, AreaButtonsMoveTheNeuronBetweenAreasAndKeepTheCounts) {
    const ObjectRef global = t.globalArea;
    // This count already includes n. Through the steps below it goes to g - 1, g, g - 1 and, at
    // the end, back to g.
    const int g = amountOf(global);
    // The button at this height depends on the neuron's area: it clears the global area or another
    // one, and with no area set it adds the global one.
    click(95, 90);  // "Clear Global Area"
    EXPECT_FALSE(script(n).Area);
    EXPECT_EQ(amountOf(global), g - 1);

    click(95, 115);  // "Add Included Area" with an empty area list: nothing
    EXPECT_FALSE(script(n).Area);

    // This box spans 95 to 105 in x, so the list is no longer empty but still holds no area around
    // the neuron at the origin.
    const ObjectRef far = area(false, {100, 0, 0}, Vec3(10));
    click(95, 115);  // no area holds the neuron: the global one takes it
    EXPECT_EQ(script(n).Area, global);
    EXPECT_EQ(amountOf(global), g);

    click(95, 90);
    // Listed after the far box and reaching from -5 to 5, it is found although the first entry
    // does not match.
    const ObjectRef box = area(false, {0, 0, 0}, Vec3(10));
    click(95, 115);
    EXPECT_EQ(script(n).Area, box);
    EXPECT_EQ(amountOf(box), 1);
    EXPECT_EQ(amountOf(far), 0);

    click(95, 90);  // "Clear Area"
    EXPECT_FALSE(script(n).Area);
    EXPECT_EQ(amountOf(box), 0);
    click(95, 90);  // "Add Global Area"
    EXPECT_EQ(script(n).Area, global);
    EXPECT_EQ(amountOf(global), g);
}

TEST_F(NeuronPanel, TheSynapseWindowWritesTheKindAlwaysAndTheForceOnlyWhenItParses) {
    const ObjectRef b = neuron({6, 0, 0});
    const ObjectRef s = link(n, b, 1.5f, 0);
    // Selecting comes after linking because targets are marked at selection. Without the mark, the
    // press on b would select b instead of opening the window.
    editor->Selektor(n);
    pressOn(b);
    ASSERT_TRUE(editor->WindowS);
    const ScreenRect r = editor->WindowsRect;
    // Turns positions inside the window into screen positions. The rectangle is a copy, still
    // valid after reopening because the window is placed from the pointer and b is pressed at the
    // same pixel.
    const auto inWindow = [&](float x, float y) { click(r.x + x, r.y + y); };
    SinapsScript& sinaps = *s.get<SinapsScript>();

    inWindow(5 + 48 * 2 + 24, 40);  // "C"
    EXPECT_EQ(editor->selSinapsInt, 2);
    EXPECT_EQ(sinaps.TypeSinaps(), 0) << "the grid alone changes nothing";

    // A force that does not parse still lets the kind through, and the window stays open so the
    // text can be corrected.
    editor->StringWindows = "abc";
    inWindow(165, 15);  // "OK"
    EXPECT_EQ(sinaps.Force(), 1.5f);
    EXPECT_EQ(sinaps.TypeSinaps(), 2);
    EXPECT_TRUE(editor->WindowS);

    // An unconfirmed panel text is planted to show that a successful "OK" loads the panel afresh
    // from the neuron.
    editor->MaxAdderString = "junk";
    editor->StringWindows = "3.25";
    inWindow(165, 15);
    EXPECT_EQ(sinaps.Force(), 3.25f);
    EXPECT_FALSE(editor->WindowS);
    EXPECT_EQ(editor->MaxAdderString, "30") << "the panel texts are reloaded";
    EXPECT_EQ(b.tag(), Atom("SelectSinaps"));

    pressOn(b);
    ASSERT_TRUE(editor->WindowS);
    EXPECT_EQ(editor->StringWindows, "3.25");
    inWindow(5 + 48 * 3 + 24, 40);  // "D"
    editor->StringWindows = "9";
    // Closing this way drops both pending edits, the 9 and kind D, so the synapse keeps 3.25 and
    // kind 2.
    inWindow(190, 15);  // "x"
    EXPECT_FALSE(editor->WindowS);
    EXPECT_EQ(sinaps.Force(), 3.25f);
    EXPECT_EQ(sinaps.TypeSinaps(), 2);
}

// What the window writes is what the synapse sends from its next transmission on.
TEST_F(NeuronPanel, AForceAndKindSetInTheSynapseWindowAreTransmittedNext) {
    const ObjectRef b = neuron({6, 0, 0});
    link(n, b, 1.5f, 0);
    // Within this test the name hides the fixture's camera target.
    NeironScript& target = script(b);
    // The window's clicks run frames, which damp the target's sums: what one transmission
    // adds is measured across it.
    const auto transmitted = [&](auto read) {
        // No frame runs between the two readings, so the difference is what this one transfer
        // added. The reader is passed in so that the sum and the threshold bonus are measured
        // alike.
        const float before = read();
        script(n).ExcitationTransfer();
        return read() - before;
    };
    const auto adder = [&] { return target.Adder(); };
    const auto bonus = [&] { return target.bonusThreshold(); };
    // Sets the baseline: the link sends its original force before the window touches it.
    EXPECT_FLOAT_EQ(transmitted(adder), 1.5f);

    editor->Selektor(n);
    pressOn(b);
    ASSERT_TRUE(editor->WindowS);
    const ScreenRect r = editor->WindowsRect;
    editor->StringWindows = "0.25";
    click(r.x + 165, r.y + 15);  // "OK"
    EXPECT_FLOAT_EQ(transmitted(adder), 0.25f);

    pressOn(b);
    ASSERT_TRUE(editor->WindowS);
    // The offset of 77 lies in the second cell, which spans 53 to 101. The earlier rectangle still
    // fits because b is pressed at the same pixel.
    click(r.x + 5 + 48 + 24, r.y + 40);  // "B"
    editor->StringWindows = "0.5";
    click(r.x + 165, r.y + 15);
    // Each measurement sends once more, so the next line checks a second transfer of kind B, not
    // this one.
    EXPECT_FLOAT_EQ(transmitted(bonus), 0.5f) << "kind B raises the threshold";
    EXPECT_FLOAT_EQ(transmitted(adder), 0) << "and leaves the sum";
}

TEST_F(NeuronPanel, DeleteNeuronStaysUsableWhileTheSynapseWindowIsOpen) {
    const ObjectRef b = neuron({6, 0, 0});
    link(n, b, 1.5f, 0);
    editor->Selektor(n);
    pressOn(b);
    ASSERT_TRUE(editor->WindowS);
    // The button belongs to the neuron panel at y 705, while the window beside b spans roughly 335
    // to 390, so it does not cover the button.
    click(55, kH - 15);  // "Delete neuron"
    frame();
    EXPECT_FALSE(n);
    EXPECT_FALSE(editor->Selektor());
}

}  // namespace
}  // namespace nw::test
