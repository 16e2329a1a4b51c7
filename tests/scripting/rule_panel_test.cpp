// The rule panel driven with synthetic clicks and typing through the headless GUI.
//
// Where the controls sit on a 1280 x 720 screen: the boxed area starts at (500, 35) and its
// content at (504, 39); each rule row is an outer box (content from x 508) holding the
// condition box and the action box (content from x 512, 148 wide), with the "X" at the right
// (x 671 to 696) at the top of the row. Layout rows are 20 high and 3 apart, every box adds 4
// pixels of padding, so a row of two toolbars is 70 high. The y values below are the centres
// of the controls of the first rule for the kinds it has.

#include <array>
#include <string>
#include <vector>

#include "scripting_fixture.hpp"

namespace nw::test {
namespace {

constexpr float kX = 530;        // inside every full-width control and in toolbar cell 0
constexpr float kDeleteX = 683;  // the "X" column
// Toolbar cells "0", "N", "%" / "M", "!" / "P".
constexpr std::array<float, 4> kCell{530, 567, 605, 642};
constexpr float kConditionToolbarY = 57;
constexpr float kActionToolbarY = 88;  // below a condition toolbar
constexpr float kRowPitch = 70;        // a rule whose kinds are both unset

class RulePanel : public ScriptingWorld {
  protected:
    RulePanel() { scripting->VisibleEdit = true; }

    // Each GUI pass is one frame of the loop, with its physics step.
    void click(float x, float y) {
        gui.click(x, y, [this] { w.frame(kStep); });
    }
    void typeInto(float x, float y, std::string_view text) {
        click(x, y);
        gui.type(text, [this] { w.frame(kStep); });
    }
};

TEST_F(RulePanel, HeaderButtonsToggleThePanelAndTheRunner) {
    scripting->VisibleEdit = false;
    click(kX + 70, 48);  // where "Add Script" sits once the panel is open
    EXPECT_TRUE(scripting->ListScript.empty()) << "a closed panel takes no clicks";

    click(540, 20);
    EXPECT_TRUE(scripting->VisibleEdit);
    click(kX + 70, 48);
    ASSERT_EQ(scripting->ListScript.size(), 1u);
    const Rule& added = scripting->ListScript.front();
    EXPECT_EQ(added.TypeActivator, 0);
    EXPECT_EQ(added.IndexANeiron, "1");
    EXPECT_TRUE(added.hunger);
    EXPECT_TRUE(added.controller);

    click(621, 20);
    EXPECT_FALSE(scripting->ScriptOnOff);
    click(621, 20);
    EXPECT_TRUE(scripting->ScriptOnOff);
    click(540, 20);
    EXPECT_FALSE(scripting->VisibleEdit);
}

TEST_F(RulePanel, ToolbarCellsChooseEachKindOnce) {
    for (int kind = 1; kind <= 3; ++kind) {
        SCOPED_TRACE(testing::Message() << "cell " << kind);
        scripting->ListScript.clear();
        Rule& r = addRule();
        click(kCell[kind], kActionToolbarY);
        EXPECT_EQ(r.TypeAct, kind);
        EXPECT_EQ(r.TypeActivator, 0);
        click(kCell[kind], kConditionToolbarY);
        EXPECT_EQ(r.TypeActivator, kind);
    }

    // Cell "0" keeps the toolbar; once a kind is chosen the toolbar is gone for good.
    scripting->ListScript.clear();
    Rule& r = addRule();
    click(kCell[0], kConditionToolbarY);
    EXPECT_EQ(r.TypeActivator, 0);
    click(kCell[1], kConditionToolbarY);
    ASSERT_EQ(r.TypeActivator, 1);
    for (float x : kCell)
        click(x, kConditionToolbarY);
    EXPECT_EQ(r.TypeActivator, 1);
}

TEST_F(RulePanel, DeleteOnTheSecondOfThreeRulesKeepsTheFirstAndTheThird) {
    for (float t : {1.0f, 2.0f, 3.0f})
        addRule().threshold = t;
    click(kDeleteX, 39 + kRowPitch + 10);
    std::vector<float> left;
    for (const Rule& r : scripting->ListScript)
        left.push_back(r.threshold);
    EXPECT_EQ(left, (std::vector<float>{1, 3}));
    EXPECT_EQ(scripting->DeleteList, nullptr);
}

TEST_F(RulePanel, FindTakesTheNeuronNamedByTheIndexText) {
    RuleProbe& seven = neuron(7);
    Rule& r = addRule();
    r.TypeActivator = 1;
    typeInto(kX, 125, "7");  // index field of the condition
    click(kX, 148);          // "Find"
    EXPECT_EQ(r.IndexANeiron, "17") << "typed after the new rule's \"1\"";
    EXPECT_FALSE(r.ANeiron) << "no Neiron17";

    r.IndexANeiron = "7";
    click(kX, 148);
    EXPECT_EQ(r.ANeiron, seven.gameObject());
    r.IndexANeiron = "never a neuron";
    click(kX, 148);
    EXPECT_FALSE(r.ANeiron);

    Rule& act = scripting->ListScript.emplace_front();
    act.TypeAct = 1;
    typeInto(kX, 156, "7");  // index field of the action, below a condition toolbar
    click(kX, 179);
    EXPECT_EQ(act.ActNeiron, seven.gameObject());
}

TEST_F(RulePanel, SelectedAreaTakesTheAreaEditorsChoice) {
    AreaScript& a = area("A");
    Rule& r = addRule();
    r.TypeActivator = 2;
    areaEditor->SelectArea = a.gameObject();
    click(kX, 102);
    EXPECT_EQ(r.AArea, a.gameObject());

    areaEditor->SelectArea = ObjectRef{};
    click(kX, 102);
    EXPECT_FALSE(r.AArea) << "no area chosen sets none";

    Rule& act = scripting->ListScript.emplace_front();
    act.TypeAct = 3;
    areaEditor->SelectArea = a.gameObject();
    click(kX, 133);
    EXPECT_EQ(act.ActArea, a.gameObject());
}

TEST_F(RulePanel, ActivityLevelOkReadsTheThresholdTextOnlyWhenItIsANumber) {
    Rule& r = addRule();
    r.TypeActivator = 2;
    r.threshold = 4;
    typeInto(kX + 40, 171, "2.5");
    click(kX, 194);  // "OK"
    EXPECT_EQ(r.threshold, 2.5f);

    for (const char* text : {"", "abc", "3x", "1,5"}) {
        r.thresholdString = text;
        click(kX, 194);
        EXPECT_EQ(r.threshold, 2.5f) << "text \"" << text << "\"";
    }

    click(515, 148);  // ">"
    EXPECT_FALSE(r.controller);
    click(515, 148);  // now "<"
    EXPECT_TRUE(r.controller);
}

// The time text is read before the threshold text; a time that does not read stops there.
TEST_F(RulePanel, OriginalityOkReadsTheTimeFirstInBothModes) {
    struct Case {
        const char* time;
        const char* threshold;
        float delay;
        float level;
    };
    const std::array<Case, 4> cases{{
        {"x", "7", 3, 5},
        {"", "7", 3, 5},
        {"0.5", "y", 0.5f, 5},
        {"0.5", "7", 0.5f, 7},
    }};
    Rule& r = addRule();
    r.TypeActivator = 3;
    for (const Case& c : cases) {
        r.delay = 3;
        r.delayStep = 3;
        r.threshold = 5;
        r.IndexANeiron = c.time;
        r.thresholdString = c.threshold;
        click(kX, 217);  // "OK" in hunger mode
        EXPECT_EQ(r.delay, c.delay) << c.time << " / " << c.threshold;
        EXPECT_EQ(r.delayStep, c.delay);
        EXPECT_EQ(r.threshold, c.level);
    }

    // Novelty mode hides the time text but still reads it: a new rule's "1".
    r.IndexANeiron = "1";
    r.thresholdString = "50";
    click(kX, 125);  // "Hunger (...)"
    ASSERT_FALSE(r.hunger);
    click(kX, 171);  // "OK" in novelty mode
    EXPECT_EQ(r.delay, 1);
    EXPECT_EQ(r.delayStep, 1);
    EXPECT_EQ(r.threshold, 50);
    click(kX, 125);  // "New (...)"
    EXPECT_TRUE(r.hunger);
}

TEST_F(RulePanel, ActionOkSetsTheShiftOrTheDurationAndTheScrollbarThePlasticity) {
    Rule& modulation = addRule();
    modulation.TypeAct = 2;
    modulation.ActModString = "-0.5";
    click(kX, 202);
    EXPECT_EQ(modulation.ActMod, -0.5f);
    modulation.ActModString = "bad";
    click(kX, 202);
    EXPECT_EQ(modulation.ActMod, -0.5f);

    scripting->ListScript.clear();
    Rule& plasticity = addRule();
    plasticity.TypeAct = 3;
    plasticity.ActMod = 0.25f;
    plasticity.ActModString = "2";
    click(kX, 243);
    EXPECT_EQ(plasticity.TimeMod, 2);
    EXPECT_EQ(plasticity.ActMod, 0.25f) << "the text is the duration here";

    gui.drag({512 + 0.25f * 148, 177}, {700, 177}, [this] { w.frame(kStep); });
    EXPECT_GT(plasticity.ActMod, 0.9f);
    EXPECT_LE(plasticity.ActMod, 1);
}

}  // namespace
}  // namespace nw::test
