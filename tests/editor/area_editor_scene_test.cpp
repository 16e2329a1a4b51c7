// The network scene hands the area editor its gizmo, templates and global area, and the editor
// finds the camera target by name at start-up.

#include <gtest/gtest.h>

#include "app/network_scenes.hpp"
#include "editor/manager_area.hpp"
#include "neuron/area_script.hpp"
#include "platform/world.hpp"
#include "scene/area_gizma.hpp"
#include "support/gui_test_driver.hpp"

namespace nw::test {
namespace {

TEST(AreaEditorScene, NetworkSceneSuppliesEveryObjectTheEditorUses) {
    World w;
    w.makeCurrent();
    GuiTestDriver gui;
    registerNetworkScenes(w);
    // The start scene's target is kept into the network scene.
    const ObjectRef target = w.create("Target");
    w.keepOnLoad(target);
    w.loadSceneNow(kNetworkScene);
    gui.frame([&] { w.frame(1.0 / 60.0); });

    const ObjectRef manager = w.find("Manager");
    ASSERT_TRUE(manager);
    const ManagerArea* editor = manager.get<ManagerArea>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->CamTarget, target);
    ASSERT_NE(editor->Gizma.get<AreaGizma>(), nullptr);
    EXPECT_FALSE(editor->Gizma.activeSelf()) << "shown only in add-area mode";
    const AreaScript* global = editor->GlobalArea.get<AreaScript>();
    ASSERT_NE(global, nullptr);
    EXPECT_TRUE(global->Global);
    ASSERT_NE(editor->templateAreaBox.get<AreaScript>(), nullptr);
    ASSERT_NE(editor->templateAreaBall.get<AreaScript>(), nullptr);
    EXPECT_FALSE(editor->templateAreaBox.get<AreaScript>()->BallBool);
    EXPECT_TRUE(editor->templateAreaBall.get<AreaScript>()->BallBool);
    EXPECT_TRUE(editor->hitArea.empty());
}

}  // namespace
}  // namespace nw::test
