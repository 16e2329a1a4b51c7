// Saving the scene's network and loading it back through StartSceneScript.

#include <gtest/gtest.h>

#include "io/line_num.hpp"
#include "io/line_num_eye.hpp"
#include "io/out_script.hpp"
#include "net_scene_fixture.hpp"
#include "netfile/net_writer.hpp"

namespace nw::test {
namespace {

using Status = NetFileResult::Status;

// A network with every kind of item: both kinds of area, the four kinds of neuron with
// parameters off their defaults, the four kinds of synapse, rules with every kind of reference
// and a target in each block.
class SaveLoad : public NetSceneTest {
  protected:
    // Needs the network scene, so startProgram must have run. Values are set away from their
    // defaults because a neuron parameter at its default is not written and its loss would go
    // unnoticed.
    void buildNetwork() {
        ObjectRef box = area("box", false, {1, 2, 3});
        AreaScript& b = *box.get<AreaScript>();
        b.S = 4, b.H = 5, b.L = 6, b.ColorR = 0.25f, b.Spike1[2] = 0.5f, b.Spike2[15] = -3;
        ObjectRef ball = area("ball", true, {-1, 0, 0});
        AreaScript& l = *ball.get<AreaScript>();
        l.R = 1.5f, l.ColorB = 0.75f, l.Spike2[0] = -1;
        // The global area already exists in the scene, so it is looked up and changed rather than
        // created. It is not one of the two areas a load later reports as new.
        const ObjectRef global = findGlobalArea(w, manager);
        global.get<AreaScript>()->Spike1[0] = 7;

        // The creation order 5, 9, 7, 3 differs from the index order and the kinds are mixed, so a
        // mix-up between list position, index and kind would show in the text.
        ObjectRef n5 = neuron(5, 0, box, {0.5f, 0, 0});
        ObjectRef n9 = neuron(9, 2, ball, {0, 1.25f, 0});
        ObjectRef n7 = neuron(7, 1, global, {0, 0, -2});
        ObjectRef n3 = neuron(3, 3, {}, {3, 3, 3});
        n5.get<NeironScript>()->AnswerTime = 0.1f;
        NeironScript& a = *n9.get<NeironScript>();
        a.PlasticityDinamic = true, a.FocusDinamic = false, a.MaxForceSinaps = 100;
        a.LimitRecurrence = 9, a.thresholdDown() = 0.00001f;
        // One third is written as 0.3333333 and reads back as a slightly different float that
        // again writes the same seven digits. Comparing texts therefore works where comparing the
        // floats would not.
        n7.get<NeironScript>()->timeIgnore = 1.0f / 3.0f;
        // The four links use the types 0 to 3 once each. Neuron 5 owns two of them, neurons 9 and
        // 3 one each, and neuron 7 none.
        link(n5, n9, 0, 2.5f);
        link(n5, n7, 1, -1);
        link(n9, n3, 2, 30);
        link(n3, n5, 3, 0.5f);

        // The first rule refers to neurons and the global area, the second only to listed areas.
        // References left unset in either rule must survive the trip as well.
        ManagerScripting::ScriptNet& r1 = rules().ListScript.emplace_back();
        r1.TypeActivator = 1, r1.TypeAct = 1, r1.ANeiron = n9, r1.ActNeiron = n3;
        r1.AArea = global;
        ManagerScripting::ScriptNet& r2 = rules().ListScript.emplace_back();
        r2.TypeActivator = 3, r2.TypeAct = 3, r2.AArea = ball, r2.ActArea = box;
        r2.threshold = 0.5f, r2.hunger = false, r2.controller = false, r2.delay = 1;
        r2.delayStep = 0.25f, r2.ActMod = 0.75f, r2.TimeMod = 2;

        w.find("BlokEnter").child(2).get<OutScript>()->NeironTarget = n5;
        w.find("Eye").child(1).get<LineNumEye>()->NeironTarget = n9;
        w.find("BlokExit").child(4).get<LineNum>()->NeironTarget = n7;
        // The neuron helper does not move the counter, so it is set here to the largest index in
        // use.
        manager.get<ManagerScript>()->EndIndexNeiron = 9;
    }

    // The network as text: the document is the field-by-field record of everything saved.
    std::string sceneText() { return netDocumentText(collectNetwork(w, manager)); }

    // Building scene 1 again gives an empty network, while startScript stays usable and receives
    // the new templates from the scene's setup.
    void newNetworkScene() {
        w.loadSceneNow(1);
        frame();
    }
};

TEST_F(SaveLoad, RoundTripGivesBackEveryItem) {
    startProgram();
    buildNetwork();
    const std::string before = sceneText();
    ASSERT_FALSE(startScript->SaveNet().failed()) << startScript->message;
    EXPECT_EQ(fileText("net1"), before);
    EXPECT_EQ(settings.getString("Path"), "net1");

    newNetworkScene();
    // A load adds to what is there, so leftovers from the old scene would spoil the comparison
    // that follows.
    ASSERT_EQ(w.findAllWithTag(Atom("Neiron")).size(), 0u);
    const NetFileResult r = startScript->LoadNet();
    ASSERT_EQ(r.status, Status::Done) << r.message;
    // The loaded network also runs through one frame, which must not change anything that is
    // saved.
    frame();
    EXPECT_EQ(sceneText(), before);

    // What the document does not show directly: names, counts, scale, links, the counter.
    EXPECT_EQ(manager.get<ManagerScript>()->EndIndexNeiron, 9);
    EXPECT_EQ(startScript->MaxIndex, 9);
    EXPECT_EQ(startScript->NewGameOjectList.size(), 4u);
    // The list follows the order of the document: box first, then ball, without the global area.
    ASSERT_EQ(startScript->NewLidtArea.size(), 2u);
    const ObjectRef ball = w.find("Area(ball)");
    ASSERT_TRUE(ball);
    EXPECT_EQ(ball, startScript->NewLidtArea[1]);
    // A ball is scaled to its diameter, 2 * 1.5 = 3 on each axis. The box below takes S, H and L
    // as its three sides.
    EXPECT_EQ(ball.localScale(), Vec3(3, 3, 3));
    EXPECT_EQ(w.find("Area(box)").localScale(), Vec3(4, 5, 6));
    // Neuron 9 is the only one in the ball, so a load has to count neurons into their areas just
    // as the editor does.
    EXPECT_EQ(ball.get<AreaScript>()->amount, 1);
    const ObjectRef n9 = w.find("Neiron9");
    ASSERT_TRUE(n9);
    EXPECT_EQ(n9.get<NeironScript>()->Area, ball);
    EXPECT_EQ(n9.get<NeironScript>()->hitSinaps.size(), 1u);
    // A synapse is a child of the neuron it starts from, not of its target.
    EXPECT_EQ(n9.get<NeironScript>()->hitSinaps[0].parent(), n9);
    EXPECT_EQ(w.find("Neiron3").get<NeironScript>()->Area, ObjectRef{});
    EXPECT_EQ(w.find("BlokExit").child(4).get<LineNum>()->NeironTarget, w.find("Neiron7"));
    EXPECT_EQ(startScript->OutputOject, w.find("BlokExit"));
    EXPECT_EQ(startScript->EntryOject, w.find("Eye"));
    const auto& loaded = rules().ListScript;
    ASSERT_EQ(loaded.size(), 2u);
    // The rule must point at the neuron object the load has just created, since the one it was
    // saved with went away with the old scene.
    EXPECT_EQ(loaded.front().ANeiron, n9);
    EXPECT_EQ(loaded.front().IndexANeiron, "1");  // a loaded rule's texts are a new rule's
    EXPECT_EQ(loaded.back().AArea, ball);
}

TEST_F(SaveLoad, LoadingOnlyAddsAndLoadedRulesFollowTheOldOnes) {
    startProgram();
    buildNetwork();
    ASSERT_FALSE(startScript->SaveNet().failed());
    // The scene still holds the network that was saved, so its 4 neurons become 8 and its 2 rules
    // become 4. Names now occur twice, and the new rules must still pick the new areas.
    startScript->LoadNet();
    EXPECT_EQ(w.findAllWithTag(Atom("Neiron")).size(), 8u);
    EXPECT_EQ(rules().ListScript.size(), 4u);
    // The second load's rules refer to the second load's areas.
    EXPECT_EQ(rules().ListScript.back().AArea, startScript->NewLidtArea[1]);
}

TEST_F(SaveLoad, CounterFollowsTheLargestIndexOrZero) {
    startProgram();
    NetDocument doc;
    for (int index : {5, 9, 7})
        doc.neirons.push_back({index, Vec3(0), 1, {}, 0, kNoAreaRef, 0, 0});
    writeFile("net1", netDocumentText(doc));
    // 20 is larger than any index in the file, so ending at 9 shows that the counter is replaced,
    // not merely raised.
    manager.get<ManagerScript>()->EndIndexNeiron = 20;
    ASSERT_EQ(startScript->LoadNet().status, Status::Done);
    EXPECT_EQ(manager.get<ManagerScript>()->EndIndexNeiron, 9);

    writeFile("net1", netDocumentText(NetDocument{}));
    ASSERT_EQ(startScript->LoadNet().status, Status::Done);
    EXPECT_EQ(manager.get<ManagerScript>()->EndIndexNeiron, 0);
}

TEST_F(SaveLoad, ReferencesThatFindNothing) {
    startProgram();
    // This neuron exists only in the scene, not in the document, so a reference to it can be found
    // only by name.
    ObjectRef n12 = neuron(12, 0, {}, Vec3(0));
    std::string text = netDocumentText(NetDocument{});
    const auto insert = [&](const std::string& before, const std::string& what) {
        text.insert(text.find(before), what);
    };
    // Target 77 exists nowhere and area -5 means none. The optional threshold is given although
    // the kind is a summator.
    insert("  <Scripts",
           "<N index='4' x='0' y='0' z='0' type='0' thresholdDown='-9' IndexArea='-5'>"
           "<S target='77' type='1' force='2'/></N>");
    // The rule mixes a neuron found by name (12), one whose text matches no name (07), no area
    // (-2) and the global area (-1).
    text.replace(text.find("<Scripts />"), 11,
                 "<Scripts><Script TypeActivator='1' TypeAct='1' ANeiron='12' AArea='-2' "
                 "threshold='0' controller='True' delay='0' delayStep='0' hunger='True' "
                 "ActNeiron='07' ActArea='-1' ActMod='0' TimeMod='0'/></Scripts>");
    text.replace(text.find("<output />"), 10, "<output><Element Index='1' target='77'/></output>");
    const ObjectRef exit1 = w.find("BlokExit").child(1);
    // Giving the place a target beforehand separates "left alone" from "cleared" when the
    // document's target is not found.
    exit1.get<LineNum>()->NeironTarget = n12;
    writeFile("net1", text);
    ASSERT_EQ(startScript->LoadNet().status, Status::Done) << startScript->message;

    const ObjectRef n4 = w.find("Neiron4");
    ASSERT_TRUE(n4);
    const NeironScript& n = *n4.get<NeironScript>();
    EXPECT_EQ(n.thresholdDown(), -9);  // stored on a summator too
    EXPECT_EQ(n.Area, ObjectRef{});    // the template's area
    ASSERT_EQ(n.hitSinaps.size(), 1u);
    const SinapsScript& s = *n.hitSinaps[0].get<SinapsScript>();
    // The synapse is created with its type and force even though its target is unknown; only the
    // reference stays empty.
    EXPECT_FALSE(s.NeironTarget());
    EXPECT_EQ(s.Force(), 2);
    EXPECT_EQ(s.TypeSinaps(), 1);
    const ManagerScripting::ScriptNet& rule = rules().ListScript.back();
    EXPECT_EQ(rule.ANeiron, n12);            // "12" finds Neiron12 by name
    EXPECT_EQ(rule.ActNeiron, ObjectRef{});  // "07" finds nothing
    EXPECT_EQ(rule.ActArea, findGlobalArea(w, manager));
    EXPECT_EQ(exit1.get<LineNum>()->NeironTarget, n12);  // left as it was
}

TEST_F(SaveLoad, BrokenDocumentStopsKeepsWhatWasBuiltAndSaysWhere) {
    startProgram();
    std::string text = netDocumentText(NetDocument{});
    text.insert(text.find("  <Scripts"),
                "  <N index='3' x='0' y='0' z='0' type='1' IndexArea='-1'/>\n"
                "  <N index='4' x='0' y='0' z='0' IndexArea='-1'/>\n");
    writeFile("net1", text);
    // With 20 beforehand, a counter recomputed from the one neuron built would show up as 3.
    manager.get<ManagerScript>()->EndIndexNeiron = 20;
    const NetFileResult r = startScript->LoadNet();
    EXPECT_EQ(r.status, Status::Failed);
    EXPECT_EQ(r.message,
              "cannot load \"net1\": N element 2 (index 4), attribute \"type\", line 4: "
              "required attribute is missing");
    EXPECT_EQ(startScript->message, r.message);
    EXPECT_TRUE(w.find("Neiron3"));
    EXPECT_FALSE(w.find("Neiron4"));
    EXPECT_EQ(manager.get<ManagerScript>()->EndIndexNeiron, 20);
    EXPECT_EQ(settings.getString("Path"), "net1");

    // The next load that works clears the message.
    writeFile("net1", netDocumentText(NetDocument{}));
    EXPECT_EQ(startScript->LoadNet().status, Status::Done);
    EXPECT_EQ(startScript->message, "");
}

TEST_F(SaveLoad, MissingFileDoesNothingAtAll) {
    startProgram();
    // A missing file is neither a success nor an error to report: the setting keeps its old name
    // and no message appears.
    settings.setString("Path", "other");
    startScript->PathFile = "absent";
    EXPECT_EQ(startScript->LoadNet().status, Status::NoFile);
    EXPECT_EQ(settings.getString("Path"), "other");
    EXPECT_EQ(startScript->message, "");
}

TEST_F(SaveLoad, OnlyPlainFileNamesAreSavedOrOpened) {
    startProgram();
    writeFile("victim", "keep");
    for (const char* name : {"", ".", "..", "../victim", "sub/net", "a\\b", "bad\nname"}) {
        SCOPED_TRACE(name);
        // The setting is reset for each name, so a change made by either the save or the load is
        // caught.
        settings.setString("Path", "before");
        startScript->PathFile = name;
        const NetFileResult saved = startScript->SaveNet();
        EXPECT_TRUE(saved.failed());
        EXPECT_NE(startScript->message.find("cannot save"), std::string::npos);
        EXPECT_TRUE(startScript->LoadNet().failed());
        EXPECT_EQ(settings.getString("Path"), "before");
    }
    EXPECT_EQ(fileText("victim"), "keep");
    // One entry means that none of the names produced a file or a subfolder beside the untouched
    // one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path() / "Data"),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(SaveLoad, SaveCreatesTheDataFolderAndReportsAFailedWrite) {
    startProgram();
    // The folder must be absent at this point, or the save below would not prove that it creates
    // it.
    ASSERT_FALSE(std::filesystem::exists(folder.path() / "Data"));
    ASSERT_FALSE(startScript->SaveNet().failed()) << startScript->message;
    EXPECT_EQ(fileText("net1"), netDocumentText(NetDocument{}));

    // A folder with content stands where the file should go, so the finished file cannot be put in
    // its place.
    std::filesystem::create_directories(folder.path() / "Data" / "dir" / "x");
    startScript->PathFile = "dir";
    const NetFileResult r = startScript->SaveNet();
    EXPECT_TRUE(r.failed());
    EXPECT_NE(r.message.find("\"dir\""), std::string::npos) << r.message;
    // The key takes the name all the same.
    EXPECT_EQ(settings.getString("Path"), "dir");
}

}  // namespace
}  // namespace nw::test
