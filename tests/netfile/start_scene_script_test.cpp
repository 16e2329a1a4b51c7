// Start-up and the file panel, driven through the frame loop and the real (headless) GUI.

#include <gtest/gtest.h>

#include "net_scene_fixture.hpp"
#include "netfile/net_writer.hpp"

namespace nw::test {
namespace {

class StartUp : public NetSceneTest {
  protected:
    // A pointer click over the panel, as the loop delivers it: layout, press, release.
    void clickAt(float x, float y) {
        gui.moveTo(x, y);
        frame();
        gui.context().feedPointerButton(0, true);
        frame();
        gui.context().feedPointerButton(0, false);
        frame();
    }
    void writeOneNeuron(const std::string& name, int index) {
        NetDocument doc;
        doc.neirons.push_back({index, Vec3(0), 1, {}, 0, kNoAreaRef, 0, 0});
        writeFile(name, netDocumentText(doc));
    }
    void runSeconds(double seconds) {
        for (double t = 0; t < seconds; t += kDt)
            frame();
    }
};

TEST_F(StartUp, KeepsTheCameraOpensTheNetworkSceneAndLoadsTheLastFile) {
    writeOneNeuron("net2", 3);
    settings.setString("Path", "net2");
    ObjectRef target;
    w.registerScene(0, [&](World& world) {
        target = world.create("Target");
        ObjectRef cam = world.create("Main Camera");
        cam.add<Camera>().isMain = true;
        startScript = &cam.add<StartSceneScript>();
        startScript->PathFile = "scene value";
    });
    startProgram();
    EXPECT_EQ(w.sceneIndex(), 1);
    EXPECT_TRUE(target);
    ASSERT_TRUE(w.find("Main Camera"));
    EXPECT_EQ(startScript->PathFile, "net2");
    EXPECT_TRUE(w.find("Neiron3"));
    // The block markers of the network scene told the component where the blocks are.
    EXPECT_EQ(startScript->EntryOject, w.find("BlokEnter"));
    EXPECT_EQ(startScript->OutputOject, w.find("BlokExit"));
}

TEST_F(StartUp, WithoutThePathKeyTheSceneValueStays) {
    initialPathFile = "absent";
    startProgram();
    EXPECT_EQ(startScript->PathFile, "absent");
    EXPECT_FALSE(settings.hasKey("Path"));
    EXPECT_TRUE(w.find("Manager"));
}

// On a 1280 pixel screen: New 828..877, Open 879..928, Save 930..979, the field 980..1279.
TEST_F(StartUp, PanelControlsSitAtTheirRectangles) {
    initialPathFile = "";
    startProgram();
    clickAt(1100, 10);
    gui.type("net1", [this] { w.guiPass(); });
    frame();
    EXPECT_EQ(startScript->PathFile, "net1");

    clickAt(978, 19);  // Save's last column
    EXPECT_EQ(fileText("net1"), netDocumentText(NetDocument{}));
    EXPECT_EQ(settings.getString("Path"), "net1");

    // The free columns between the buttons do nothing.
    const ObjectRef manager = w.find("Manager");
    clickAt(878, 10);
    clickAt(929, 10);
    EXPECT_EQ(w.find("Manager"), manager);

    clickAt(828, 0);  // New's first pixel: the network scene is built again
    EXPECT_NE(w.find("Manager"), manager);
    EXPECT_EQ(startScript->PathFile, "net1");
}

TEST_F(StartUp, OpenReplacesTheSceneThenLoadsAfterAFifthOfASecond) {
    startProgram();
    writeOneNeuron("net1", 4);
    ObjectRef manager = w.find("Manager");
    ObjectRef extra = w.create("Neiron99");
    extra.setTag("Neiron");

    startScript->PathFile = "absent";
    clickAt(900, 10);
    EXPECT_EQ(w.find("Manager"), manager);  // no file: the network stays
    EXPECT_TRUE(extra);

    startScript->PathFile = "net1";
    clickAt(900, 10);
    EXPECT_FALSE(extra);
    EXPECT_NE(w.find("Manager"), manager);
    EXPECT_FALSE(w.find("Neiron4"));
    runSeconds(0.25);
    EXPECT_TRUE(w.find("Neiron4"));

    clickAt(850, 10);  // New after Open: the scene's own content, the name kept
    EXPECT_FALSE(w.find("Neiron4"));
    EXPECT_EQ(startScript->PathFile, "net1");
}

TEST_F(StartUp, FailuresAreShownUnderThePanel) {
    startProgram();
    startScript->PathFile = "../x";
    clickAt(955, 10);
    EXPECT_NE(startScript->message.find("cannot save \"../x\""), std::string::npos);
    clickAt(900, 10);
    EXPECT_NE(startScript->message.find("cannot open \"../x\""), std::string::npos);
    startScript->PathFile = "ok";
    clickAt(955, 10);
    EXPECT_EQ(startScript->message, "");
}

}  // namespace
}  // namespace nw::test
