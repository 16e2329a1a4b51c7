// A loaded network fills the area editor's list and takes the editor's global area.

#include <gtest/gtest.h>

#include "editor/manager_area.hpp"
#include "netfile/net_scene.hpp"
#include "neuron/area_script.hpp"
#include "neuron/neiron_script.hpp"
#include "neuron/neuron_templates.hpp"
#include "platform/world.hpp"

namespace nw::test {
namespace {

TEST(AreaListLoad, LoadedAreasJoinTheListAndNeuronsTakeTheEditorsGlobalArea) {
    World w;
    w.makeCurrent();
    // Created first, so a search of all areas would find this one before the editor's.
    w.create("Other global").add<AreaScript>().Global = true;
    const NeuronTemplates t = createNeuronTemplates();
    const ObjectRef manager = w.create("Manager");
    ManagerArea& editor = manager.add<ManagerArea>();
    // The editor is given its global area by hand, as the fixture for the editor tests does,
    // because two other paths could otherwise decide the result: the decoy created above and the
    // order of creation.
    editor.GlobalArea = t.globalArea;
    const ObjectRef made = w.clone(t.boxArea, Vec3(0), Quat(1, 0, 0, 0));
    // One area is listed before the load, so the loaded ones must be appended at places 1 and 2
    // and not replace the list.
    editor.hitArea.push_back(made);

    NetReadResult read;
    NetArea box;
    box.Name = "Box";
    box.S = 4;
    box.H = 4;
    box.L = 4;
    // The copy keeps S, H and L at 4; the name, the ball flag and R are what set it apart.
    NetArea ball = box;
    ball.Name = "Ball";
    ball.BallBool = true;
    ball.R = 3;
    read.doc.areas = {box, ball};
    NetNeiron inGlobal;
    inGlobal.index = 1;
    inGlobal.IndexArea = kGlobalAreaRef;
    read.doc.neirons = {inGlobal};
    read.neironsComplete = true;

    NetLoadState state;
    const std::string error =
        buildNetwork(w, manager, read, {t.neiron, t.sinaps, t.ballArea, t.boxArea}, state);
    ASSERT_EQ(error, "");

    ASSERT_EQ(editor.hitArea.size(), 3u);
    EXPECT_EQ(editor.hitArea[0], made) << "areas already in the list keep their places";
    EXPECT_EQ(editor.hitArea[1], state.NewLidtArea[0]);
    EXPECT_EQ(editor.hitArea[2], state.NewLidtArea[1]);
    // The argument counts from 0 and the label from 1, so place 2 reads "3 - Ball".
    EXPECT_EQ(editor.ListButtonText(2), "3 - Ball");
    EXPECT_EQ(findGlobalArea(w, manager), t.globalArea);
    ASSERT_EQ(state.NewGameOjectList.size(), 1u);
    EXPECT_EQ(state.NewGameOjectList[0].get<NeironScript>()->Area, t.globalArea);
}

}  // namespace
}  // namespace nw::test
