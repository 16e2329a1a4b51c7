// The area editor driven through the real loop and the headless GUI on a 1280 x 720 screen.
//
// Where the controls sit: the creation controls at the top from x 350; "Select NULL" and
// "Global Area" at x 1130; the list box at (1130, 72) with its rows from (1134, 76); the panel
// box at (1130, 225) with its rows from (1134, 229); the curve panel's grid at (10, 495) and its
// box at (10, 520) with the columns from (14, 524). Layout rows are 20 high and 3 apart.

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "editor/manager_area.hpp"
#include "neuron/area_script.hpp"
#include "neuron/neiron_script.hpp"
#include "neuron/neuron_templates.hpp"
#include "platform/render_components.hpp"
#include "platform/world.hpp"
#include "scene/area_gizma.hpp"
#include "scene/gizmo_objects.hpp"
#include "support/gui_test_driver.hpp"

namespace nw::test {
namespace {

constexpr double kDt = 1.0 / 60.0;

// Centres of the controls.
constexpr Vec2 kEditOrAdd{390, 20};
constexpr Vec2 kEnd{456, 20};
constexpr Vec2 kGridBox{382, 41};
constexpr Vec2 kGridBall{447, 41};
constexpr Vec2 kSelectNull{1190, 40};
constexpr Vec2 kGlobal{1190, 61};
constexpr Vec2 kDelete{1270, 61};
constexpr Vec2 kOpenClose{1115, 705};
constexpr float kListX = 1145;
float listRowY(int row) {
    return 86 + 23.0f * static_cast<float>(row);
}
// Panel rows from y 229; a box or ball area shows five rows above the counts that the global
// area does not.
float panelRowY(int row) {
    return 239 + 23.0f * static_cast<float>(row);
}
constexpr int kSliderR = 2, kSliderG = 3, kSliderB = 4;
constexpr int kPlastOk = 11, kBaseOk = 12;  // box or ball area
constexpr int kGlobalPlastOk = 7, kGlobalBaseOk = 8;
constexpr float kPanelLeft = 1136, kPanelRight = 1258;

class AreaEditor : public ::testing::Test {
  protected:
    AreaEditor() {
        w.makeCurrent();
        templates = createNeuronTemplates();
        target = w.create("Target");
        target.setPosition({5, 6, 7});
        ObjectRef manager = w.create("Manager");
        editor = &manager.add<ManagerArea>();
        editor->Gizma = buildAreaGizmo(w, Vec3(0));
        editor->templateAreaBox = templates.boxArea;
        editor->templateAreaBall = templates.ballArea;
        editor->GlobalArea = templates.globalArea;
        gizma = editor->Gizma.get<AreaGizma>();
        frame();
    }

    void frame() {
        gui.frame([this] { w.frame(kDt); });
    }
    void click(Vec2 at) {
        gui.click(at.x, at.y, [this] { w.frame(kDt); });
    }
    void drag(Vec2 from, Vec2 to) {
        gui.drag(from, to, [this] { w.frame(kDt); });
    }

    // An area made through the panel: the gizmo put at `at`, the mode entered, the name set.
    AreaScript& addBox(const std::string& name, Vec3 at) {
        click(kEditOrAdd);
        editor->Gizma.setPosition(at);
        editor->NameStrig = name;
        click(kEditOrAdd);
        return *editor->cloneArea.get<AreaScript>();
    }

    // A neuron whose own steps are off, so only the editor changes its values.
    NeironScript& neuron(ObjectRef area, const char* tag = "Neiron") {
        ObjectRef o = w.create("Neiron");
        o.setTag(tag);
        NeironScript& n = o.add<NeironScript>();
        n.Area = area;
        n.setEnabled(false);
        return n;
    }

    World w;
    GuiTestDriver gui;
    NeuronTemplates templates;
    ObjectRef target;
    ManagerArea* editor = nullptr;
    AreaGizma* gizma = nullptr;
};

// The sizes a new area takes from the gizmo: a ball's scale is its diameter on every axis
// while it stores the radius; a box stores and takes its full sizes.
TEST_F(AreaEditor, AddAreaSizesTheNewAreaFromTheGizmo) {
    struct Case {
        const char* what;
        Vec2 shape;
        Vec3 half;  // ball: radius in x
        const char* sizeText;
        Vec3 scale;
        Vec3 shl;
        float r;
    };
    const std::array<Case, 2> cases{{
        {"ball", kGridBall, {10, 0, 0}, "R10.0", {20, 20, 20}, {0, 0, 0}, 10},
        {"box", kGridBox, {10, 5, 2}, "20.0 x 10.0 x 4.0", {20, 10, 4}, {20, 10, 4}, 0},
    }};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        click(kEditOrAdd);
        ASSERT_TRUE(editor->AddAreaBool);
        EXPECT_TRUE(editor->Gizma.activeSelf());
        EXPECT_EQ(editor->Gizma.position(), target.position()) << "shown at the camera target";
        click(c.shape);
        const bool ball = c.shape == kGridBall;
        EXPECT_EQ(gizma->ball, ball);
        if (ball) {
            gizma->ActionBall(c.half.x);
        } else {
            gizma->ActionX(c.half.x);
            gizma->ActionY(c.half.y);
            gizma->ActionZ(c.half.z);
        }
        EXPECT_EQ(editor->GizmaSizeText(), c.sizeText);
        editor->Gizma.setPosition({1, 2, 3});
        click(kEditOrAdd);

        const ObjectRef made = editor->cloneArea;
        ASSERT_TRUE(made);
        const AreaScript& a = *made.get<AreaScript>();
        EXPECT_EQ(a.BallBool, ball) << "the template of the chosen shape";
        EXPECT_EQ(made.localScale(), c.scale);
        EXPECT_EQ(Vec3(a.S, a.H, a.L), c.shl);
        EXPECT_EQ(a.R, c.r);
        EXPECT_EQ(made.position(), Vec3(1, 2, 3));
        EXPECT_EQ(editor->hitArea.back(), made);
        EXPECT_FALSE(editor->AddAreaBool);
        EXPECT_FALSE(editor->Gizma.activeSelf());
    }
    EXPECT_EQ(editor->hitArea.size(), 2u);
}

TEST_F(AreaEditor, NumberLabelNameFieldAndEnd) {
    click(kEditOrAdd);
    EXPECT_EQ(editor->NewAreaNumberText(), "1 -");
    // Clicking past the end of the name puts the cursor there.
    click({475, 63});
    gui.type(" 2", [this] { w.frame(kDt); });
    EXPECT_EQ(editor->NameStrig, "Area brain 2");
    click(kEditOrAdd);
    ASSERT_EQ(editor->hitArea.size(), 1u);
    EXPECT_EQ(editor->hitArea[0].name().str(), "Area(Area brain 2)");
    EXPECT_EQ(editor->hitArea[0].get<AreaScript>()->Name, "Area brain 2");
    EXPECT_EQ(editor->NewAreaNumberText(), "2 -");

    click(kEditOrAdd);
    click(kEnd);
    EXPECT_FALSE(editor->AddAreaBool);
    EXPECT_FALSE(editor->Gizma.activeSelf());
    EXPECT_EQ(editor->hitArea.size(), 1u) << "\"End\" creates nothing";
    // Out of the mode the first button is "Edit Area" again.
    click(kEditOrAdd);
    EXPECT_TRUE(editor->AddAreaBool);
}

TEST_F(AreaEditor, ListButtonSelectsTheAreaAndMovesTheCameraTarget) {
    addBox("A", {10, 0, 0});
    AreaScript& b = addBox("B", {-20, 4, 9});
    b.ColorR = 0.5f;
    b.ColorG = 0.25f;
    b.ColorB = 0.75f;
    EXPECT_EQ(editor->ListButtonText(1), "2 - B");

    click({kListX, listRowY(1)});
    EXPECT_EQ(editor->SelectArea, b.gameObject());
    EXPECT_EQ(editor->SelectIndex, 2);
    EXPECT_EQ(target.position(), Vec3(-20, 4, 9));
    EXPECT_EQ((Vec3{editor->SelectR, editor->SelectG, editor->SelectB}), Vec3(0.5f, 0.25f, 0.75f));

    click(kSelectNull);
    EXPECT_FALSE(editor->SelectArea);
    click(kGlobal);
    EXPECT_EQ(editor->SelectArea, templates.globalArea);
}

TEST_F(AreaEditor, DeleteRemovesTheAreaAndRenumbersTheList) {
    AreaScript& a = addBox("A", {10, 0, 0});
    AreaScript& b = addBox("B", {20, 0, 0});
    const ObjectRef aObject = a.gameObject();
    const ObjectRef bObject = b.gameObject();
    NeironScript& member = neuron(aObject);
    b.amount = 3;

    click({kListX, listRowY(0)});
    ASSERT_EQ(editor->SelectArea, aObject);
    click(kDelete);
    EXPECT_FALSE(editor->SelectArea);
    EXPECT_FALSE(aObject.alive());
    ASSERT_EQ(editor->hitArea.size(), 1u);
    EXPECT_EQ(editor->hitArea[0], bObject);
    EXPECT_FALSE(member.Area) << "the neuron's reference now reads as none";
    EXPECT_EQ(b.amount, 3);

    EXPECT_EQ(editor->ListButtonText(0), "1 - B");
    click({kListX, listRowY(0)});
    EXPECT_EQ(editor->SelectArea, bObject);
    EXPECT_EQ(editor->SelectIndex, 1);

    // The global area has no "x".
    click(kGlobal);
    click(kDelete);
    EXPECT_EQ(editor->SelectArea, templates.globalArea);
    EXPECT_TRUE(templates.globalArea.alive());
}

TEST_F(AreaEditor, ColourSlidersRecolourTheAreaAtOnce) {
    AreaScript& a = addBox("A", {0, 0, 0});
    click({kListX, listRowY(0)});
    drag({kPanelLeft + 2, panelRowY(kSliderR)}, {kPanelRight + 40, panelRowY(kSliderR)});
    drag({kPanelRight, panelRowY(kSliderG)}, {kPanelLeft - 40, panelRowY(kSliderG)});
    const float mid = (kPanelLeft + kPanelRight) / 2;
    drag({kPanelLeft + 2, panelRowY(kSliderB)}, {mid, panelRowY(kSliderB)});

    EXPECT_EQ(a.ColorR, 1.0f);
    EXPECT_EQ(a.ColorG, 0.0f);
    EXPECT_GT(a.ColorB, 0.3f);
    EXPECT_LT(a.ColorB, 0.7f);
    const RgbaF shown = a.get<MeshRenderer>()->color;
    EXPECT_EQ(shown, (RgbaF{1, 0, a.ColorB, 0.25f}));
}

// "Plast. OK" and "base. OK" reach the area's neurons tagged "Neiron" only: the synapse
// targets of a neuron chosen in the neuron editor are tagged "SelectSinaps" for the while.
TEST_F(AreaEditor, PlasticityButtonsSkipOtherAreasAndSelectedSynapseTargets) {
    AreaScript& a = addBox("A", {0, 0, 0});
    AreaScript& other = addBox("B", {30, 0, 0});
    NeironScript& member = neuron(a.gameObject());
    NeironScript& target = neuron(a.gameObject(), "SelectSinaps");
    NeironScript& outside = neuron(other.gameObject());
    NeironScript& global = neuron(templates.globalArea);

    click({kListX, listRowY(0)});
    editor->PlasticForArea = 0.25f;
    click({kListX, panelRowY(kPlastOk)});
    EXPECT_EQ(member.Plasticity, 0.25f);
    EXPECT_EQ(member.BasicPlasticity, 1.0f);
    EXPECT_EQ(target.Plasticity, 1.0f);
    EXPECT_EQ(outside.Plasticity, 1.0f);
    EXPECT_EQ(global.Plasticity, 1.0f);

    editor->PlasticForArea = 0.5f;
    click({kListX, panelRowY(kBaseOk)});
    EXPECT_EQ(member.BasicPlasticity, 0.5f);
    EXPECT_EQ(member.Plasticity, 0.25f);
    EXPECT_EQ(target.BasicPlasticity, 1.0f);

    // The global area's panel has no colour rows, so its buttons sit higher.
    click(kGlobal);
    editor->PlasticForArea = 0.75f;
    click({kListX, panelRowY(kGlobalPlastOk)});
    click({kListX, panelRowY(kGlobalBaseOk)});
    EXPECT_EQ(global.Plasticity, 0.75f);
    EXPECT_EQ(global.BasicPlasticity, 0.75f);
    EXPECT_EQ(member.Plasticity, 0.25f);
}

TEST_F(AreaEditor, PlasticityScrollbarStaysWithinZeroAndOne) {
    addBox("A", {0, 0, 0});
    click({kListX, listRowY(0)});
    const float y = panelRowY(kPlastOk - 1);
    drag({kPanelLeft + 4, y}, {kPanelRight + 100, y});
    EXPECT_GT(editor->PlasticForArea, 0.9f);
    EXPECT_LE(editor->PlasticForArea, 1.0f);
    drag({kPanelRight - 4, y}, {kPanelLeft - 100, y});
    EXPECT_EQ(editor->PlasticForArea, 0.0f);
}

// Columns of the curve panel: (1082 - 15 * 3) / 16 wide and 3 apart from x 14, each a label
// row above a slider 18 wide whose middle is at y 597.
Vec2 curveSlider(int step) {
    return {23 + (1037.0f / 16 + 3) * static_cast<float>(step), 597};
}

TEST_F(AreaEditor, CurveSlidersWriteTheChosenCurve) {
    AreaScript& a = addBox("A", {0, 0, 0});
    click(kOpenClose);
    EXPECT_FALSE(editor->BlokVisible) << "no area chosen: no curve panel";

    click({kListX, listRowY(0)});
    click(kOpenClose);
    ASSERT_TRUE(editor->BlokVisible);
    const std::array<float, 16> negativeBefore = a.Spike2;

    drag(curveSlider(3), curveSlider(3) - Vec2(0, 150));
    drag(curveSlider(15), curveSlider(15) + Vec2(0, 150));
    std::array<float, 16> expected{};
    expected[3] = 10;
    expected[15] = -10;
    EXPECT_EQ(a.Spike1, expected);
    EXPECT_EQ(a.Spike2, negativeBefore);

    click({160, 505});  // "Negative"
    EXPECT_EQ(editor->selBlokInt, 1);
    drag(curveSlider(0), curveSlider(0) - Vec2(0, 150));
    EXPECT_EQ(a.Spike2[0], 10);
    EXPECT_EQ(a.Spike1, expected);

    click(kOpenClose);
    EXPECT_FALSE(editor->BlokVisible);
}

}  // namespace
}  // namespace nw::test
