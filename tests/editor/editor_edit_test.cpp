// Placing neurons at the placement gizmo, the neuron numbering, deleting a neuron, and saving
// while a neuron is selected.

#include "editor_fixture.hpp"
#include "netfile/net_scene.hpp"
#include "platform/atom.hpp"

namespace nw::test {
namespace {

// Both helpers click the same pixel, since the button there changes its meaning with the mode.
// Call openAddMode() first: outside the mode addNeuron() would only switch it on.
class EditorPlacing : public EditorTest {
  protected:
    void openAddMode() { click(250, 20); }  // "Edit"
    void addNeuron() { click(250, 20); }    // "Add neuron" takes its place
    // Looks the neuron up by the name built from the editor's counter, so after a refused
    // placement it returns the one placed before, and after that one is deleted an empty
    // reference.
    ObjectRef newest() const { return w.find("Neiron" + std::to_string(editor->EndIndexNeiron)); }
};

TEST_F(EditorPlacing, EditShowsTheGizmoAtTheTargetAndAddNeuronPlacesTheChosenKindThere) {
    openAddMode();
    ASSERT_TRUE(editor->AddNeironBool);
    EXPECT_TRUE(editor->GizmaNeiron.activeSelf());
    EXPECT_EQ(editor->GizmaNeiron.position(), target.position());

    // Cells are 32.5 pixels wide from x 210, so cell 3, counted from 0, starts at 307.5, and 16
    // more lands near its middle.
    click(210 + 32.5f * 3 + 16, 41);  // "I" in the add-neuron grid
    EXPECT_EQ(editor->selNewGrid, 3);
    // The counter holds the last index given out, so 11 must lead to "Neiron12".
    editor->EndIndexNeiron = 11;
    addNeuron();
    const ObjectRef n = w.find("Neiron12");
    ASSERT_TRUE(n);
    EXPECT_EQ(script(n).IndexNeiron, 12);
    EXPECT_EQ(script(n).TypeIndexNeiron(), 3);
    EXPECT_EQ(n.get<SpriteRenderer>()->color, neironKindColor(3));
    EXPECT_EQ(n.position(), target.position());
    EXPECT_TRUE(script(n).hitSinaps.empty());
    EXPECT_FALSE(editor->AddNeironBool);
    EXPECT_FALSE(editor->GizmaNeiron.activeSelf());

    openAddMode();
    click(315, 20);  // "END"
    EXPECT_FALSE(editor->AddNeironBool);
    EXPECT_FALSE(editor->GizmaNeiron.activeSelf());
    EXPECT_EQ(editor->EndIndexNeiron, 12);
}

TEST_F(EditorPlacing, ANewNeuronJoinsTheFirstAreaWhoseBoundsHoldIt) {
    // A scale of 20 gives half extents of 10 around each centre.
    const ObjectRef ball = area(true, {0, 0, 0}, Vec3(20));    // bounds +-10
    const ObjectRef boxA = area(false, {40, 0, 0}, Vec3(20));  // 30..50
    const ObjectRef boxB = area(false, {45, 0, 0}, Vec3(20));  // 35..55, listed later
    const ObjectRef global = t.globalArea;
    // The point (8, 8, 8) lies about 13.9 from the origin, beyond the ball's radius of 10, yet
    // each coordinate is under 10, so the bounds hold it. The four places are also at least 12
    // apart, which keeps neurons placed in earlier rounds from blocking later ones.
    struct Case {
        const char* what;
        Vec3 where;
        ObjectRef expected;
    } cases[] = {
        {"inside the ball's cube, outside the ball", {8, 8, 8}, ball},
        {"in both boxes", {40, 0, 0}, boxA},
        {"in the later box only", {52, 0, 0}, boxB},
        {"outside every area", {0, 30, 0}, global},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = amountOf(c.expected);
        const int globalBefore = amountOf(global);
        openAddMode();
        // The move has to follow openAddMode(), which puts the gizmo back at the camera target.
        editor->GizmaNeiron.setPosition(c.where);
        addNeuron();
        const ObjectRef n = newest();
        ASSERT_TRUE(n);
        EXPECT_EQ(script(n).Area, c.expected);
        EXPECT_EQ(amountOf(c.expected), before + 1);
        // When the global area is itself the expected one its count does rise, so the check that
        // it stays put applies to the other cases.
        if (c.expected != global) {
            EXPECT_EQ(amountOf(global), globalBefore);
        }
    }
}

TEST_F(EditorPlacing, AddNeuronIsRefusedNearANeuronButNotNearAMarkedTarget) {
    const ObjectRef a = neuron({0, 0, 0});
    const ObjectRef b = neuron({5, 0, 0});
    link(a, b);
    const int last = editor->EndIndexNeiron;

    openAddMode();
    editor->GizmaNeiron.setPosition({1.2f, 0, 0});  // a's collider (radius 0.5) within reach
    addNeuron();
    EXPECT_EQ(editor->EndIndexNeiron, last);
    EXPECT_TRUE(editor->AddNeironBool) << "the mode stays on";
    EXPECT_TRUE(editor->GizmaNeiron.activeSelf());

    // b is a synapse target of the selected neuron, tagged "SelectSinaps": it does not block.
    editor->Selektor(a);
    ASSERT_EQ(b.tag(), Atom("SelectSinaps"));
    // This is only 0.8 from b's centre, closer than the 1.2 that was refused beside a, so it is
    // b's tag that lets the placement through.
    editor->GizmaNeiron.setPosition({5.8f, 0, 0});
    addNeuron();
    EXPECT_EQ(editor->EndIndexNeiron, last + 1);
    EXPECT_FALSE(editor->AddNeironBool);
}

TEST_F(EditorPlacing, IndexesAreNotReusedAfterDeletingTheNewest) {
    openAddMode();
    addNeuron();
    const int k = editor->EndIndexNeiron;
    editor->Selektor(newest());
    click(55, kH - 15);  // "Delete neuron"
    ASSERT_FALSE(w.find("Neiron" + std::to_string(k)));
    openAddMode();
    editor->GizmaNeiron.setPosition({0, 20, 0});
    addNeuron();
    // Deleting neuron k leaves the counter at k, so the next index is k + 1 and the freed name is
    // not given out again.
    EXPECT_EQ(editor->EndIndexNeiron, k + 1);
    EXPECT_TRUE(w.find("Neiron" + std::to_string(k + 1)));
}

TEST_F(EditorTest, DeletingANeuronRemovesOnlyTheFirstSynapseToItFromEachNeuron) {
    const ObjectRef n = neuron({0, 0, 0});
    const ObjectRef a = neuron({5, 0, 0});
    const ObjectRef b = neuron({-5, 0, 0});
    const ObjectRef c = neuron({0, 5, 0});
    const ObjectRef first = link(a, n);
    const ObjectRef second = link(a, n);
    // The list of a is now first, second, aToB; the deletion must take out first alone and keep
    // the order of the rest.
    const ObjectRef aToB = link(a, b);
    const ObjectRef bToN = link(b, n);
    const ObjectRef own = link(n, c);
    const ObjectRef box = area(false, {0, 0, 0}, Vec3(20));
    // neuron() counted n in the global area, so moving it by hand means taking one off there. The
    // box's count is preset to 3 so that the drop to 2 shows.
    t.globalArea.get<AreaScript>()->amount -= 1;
    script(n).Area = box;
    box.get<AreaScript>()->amount = 3;

    editor->Selektor(n);
    ASSERT_EQ(c.tag(), Atom("SelectSinaps"));
    editor->DeleteNeiron();
    frame();

    EXPECT_FALSE(n);
    EXPECT_FALSE(own) << "its own synapses go with it";
    EXPECT_FALSE(editor->Selektor());
    EXPECT_EQ(c.tag(), Atom("Neiron"));
    EXPECT_EQ(amountOf(box), 2);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    EXPECT_EQ(script(a).hitSinaps, (std::vector<ObjectRef>{second, aToB}));
    EXPECT_FALSE(bToN);
    EXPECT_TRUE(script(b).hitSinaps.empty());
}

TEST_F(EditorTest, SavingWithANeuronSelectedKeepsItsTargets) {
    const ObjectRef a = neuron({0, 0, 0});
    const ObjectRef b = neuron({5, 0, 0});
    link(a, b, 1.5f);
    editor->Selektor(a);
    // At this point b carries "SelectSinaps" instead of "Neiron". Both neurons must still be
    // collected, and collecting clears the selection, which gives b its usual tag back.
    const NetDocument doc = collectNetwork(w, manager);
    EXPECT_EQ(doc.neirons.size(), 2u);
    EXPECT_FALSE(editor->Selektor());
    EXPECT_EQ(b.tag(), Atom("Neiron"));
}

}  // namespace
}  // namespace nw::test
