/*
 * Drives a whole anatomy scene through the AnatomySceneTest fixture: a test clicks objects by
 * name, then reads back visibility, settings, the log, spawned commands or requested frame rates.
 * A first start brings up the tutorial, which blocks the menu, so tests of the menu call
 * finishTutorial() before they click. MainManeger::j is static and carries the index of the panel
 * last opened from the menu to the info button. restart() starts the scene again over the same
 * settings, which shows what is kept between runs.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "anatomy/back_button.hpp"
#include "anatomy/info_text_components.hpp"
#include "anatomy/info_texts.hpp"
#include "anatomy/max_fps.hpp"
#include "anatomy/traning_script.hpp"
#include "anatomy_fixture.hpp"

namespace nw::test {
namespace {

// The order matters: a panel's position here is the index that OnClick takes and that
// MainManeger::j holds, so Heart is 2 and Lungs is 3.
const char* const kPanels[] = {"Panel Skeleton", "Panel Muscles", "Panel Heart",
                               "Panel Lungs",    "Panel Stomach", "Panel Circulatory system"};

// Counts entries equal to the whole line; an entry that merely contains the text does not count.
int countLines(const std::vector<std::string>& log, std::string_view line) {
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

TEST_F(AnatomySceneTest, FirstStartShowsTutorialUntilItIsFinished) {
    EXPECT_TRUE(shown("Tutorial"));
    EXPECT_TRUE(shown("Tutorial Picture 0"));
    EXPECT_FALSE(shown("Tutorial Picture 1"));

    // Two steps lead from picture 0 to picture 2.
    click("Tutorial Next");
    click("Tutorial Next");
    EXPECT_FALSE(shown("Tutorial Picture 0"));
    EXPECT_TRUE(shown("Tutorial Picture 2"));
    click("Tutorial Finish");
    EXPECT_FALSE(shown("Tutorial"));
    // The fallback of 0 makes a missing key fail this check, so finishing must really have stored
    // the 1.
    EXPECT_EQ(settings().getInt("training", 0), 1);

    // The new start has only the stored settings to go by, so a hidden tutorial shows that the
    // flag is read back.
    restart();
    EXPECT_FALSE(shown("Tutorial"));
}

TEST_F(AnatomySceneTest, NextStopsAtTheLastPicture) {
    // Six steps from picture 0 reach index 6 at most, so the check below also needs the list to
    // hold no more than seven pictures.
    for (int i = 0; i < 6; ++i)
        click("Tutorial Next");
    const TraningScript& tutorial = *root.get<TraningScript>();
    EXPECT_EQ(tutorial.currentImage, static_cast<int>(tutorial.trainingPics.size()) - 1);
    // Comparing i + 1 leaves out the last picture and avoids the unsigned wrap that size() - 1
    // would give on an empty list.
    for (std::size_t i = 0; i + 1 < tutorial.trainingPics.size(); ++i) {
        EXPECT_FALSE(tutorial.trainingPics[i].activeSelf()) << i;
    }
    EXPECT_TRUE(tutorial.trainingPics.back().activeInHierarchy());
}

TEST_F(AnatomySceneTest, TutorialKeepsTheMenuFromTakingClicks) {
    // The Advertising instance is shared, so the count is compared with this earlier reading and
    // not with zero.
    const int requests = Advertising::instance().interstitialRequests();
    click("Menu Heart");
    EXPECT_FALSE(shown("Panel Heart"));
    EXPECT_EQ(Advertising::instance().interstitialRequests(), requests);
    finishTutorial();
    click("Menu Heart");
    EXPECT_TRUE(shown("Panel Heart"));
}

TEST_F(AnatomySceneTest, DeleteClearsEveryKeyAndTheTutorialReturns) {
    finishTutorial();
    // Path has nothing to do with the tutorial; its removal shows that the button clears more than
    // the training key.
    ASSERT_TRUE(settings().setString("Path", "brain.xml"));
    click("Clear Settings");
    EXPECT_FALSE(settings().hasKey("training"));
    EXPECT_FALSE(settings().hasKey("Path"));

    restart();
    EXPECT_TRUE(shown("Tutorial"));
    EXPECT_TRUE(shown("Tutorial Picture 0"));
}

TEST_F(AnatomySceneTest, MenuOpensOnePanelAndBackMenuClosesIt) {
    finishTutorial();
    EXPECT_FALSE(shown(kBackToMenuName));
    EXPECT_FALSE(shown(kInfoButtonName));

    click("Menu Heart");
    // Only i == 2 may be shown, so this checks both that Heart opened and that the other five
    // panels stayed closed.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(shown(kPanels[i]), i == 2) << kPanels[i];
    EXPECT_EQ(MainManeger::j, 2);
    EXPECT_TRUE(shown(kBackToMenuName));
    EXPECT_TRUE(shown(kInfoButtonName));

    click(kBackToMenuName);
    EXPECT_FALSE(shown("Panel Heart"));
    EXPECT_FALSE(shown(kBackToMenuName));
    EXPECT_FALSE(shown(kInfoButtonName));

    // A second BackMenu hides panel 2 again and changes nothing else.
    const std::vector<bool> before = activeFlags();
    menu().BackMenu();
    EXPECT_EQ(activeFlags(), before);
    // Closing a panel does not reset j: it names the last panel opened even when none is open.
    EXPECT_EQ(MainManeger::j, 2);
}

TEST_F(AnatomySceneTest, EveryMenuClickAsksForAnInterstitial) {
    finishTutorial();
    const int before = Advertising::instance().interstitialRequests();
    click("Menu Lungs");
    click(kBackToMenuName);
    click("Menu Lungs");
    menu().OnClick(3);  // the same panel again, while it is open
    // Three requests come from two clicks on Lungs and the direct OnClick(3). The Back click adds
    // none, and a panel that is already open still counts as a new request.
    EXPECT_EQ(Advertising::instance().interstitialRequests(), before + 3);
    EXPECT_EQ(countLines(log, "Showwwww"), 3);
}

TEST_F(AnatomySceneTest, OnClickOutsideThePanelsHidesThemAllAndKeepsJ) {
    finishTutorial();
    click("Menu Muscles");
    ASSERT_EQ(MainManeger::j, 1);
    // 6 is the first index past the six panels, -1 lies below them and 100 far beyond. Muscles is
    // open only for the first round, so index 6 is the one that shows an open panel being hidden.
    for (const int index : {6, -1, 100}) {
        const int before = Advertising::instance().interstitialRequests();
        menu().OnClick(index);
        for (const char* panel : kPanels)
            EXPECT_FALSE(shown(panel)) << index << " " << panel;
        // j keeps the 1 from Muscles, since an index without a panel is not stored, yet the
        // request for an advertisement is still made.
        EXPECT_EQ(MainManeger::j, 1);
        EXPECT_EQ(Advertising::instance().interstitialRequests(), before + 1);
    }
}

TEST_F(AnatomySceneTest, InfoButtonFollowsTheOpenPanel) {
    finishTutorial();
    MainManeger& m = menu();
    ASSERT_EQ(m.infopanel2.size(), 2u);

    // infopanel2 has entries 0 and 1 only, so each of these values of j is out of its range and
    // the button must leave every active flag as it was.
    for (const int j : {2, 3, 5, 27}) {
        // j is set directly, with no panel opened, because infoButton chooses by this value and
        // not by what is visible.
        MainManeger::j = j;
        const std::vector<bool> before = activeFlags();
        m.infoButton(0);
        m.infoButton(1);
        EXPECT_EQ(activeFlags(), before) << "j = " << j;
    }

    MainManeger::j = 0;
    m.infoButton(7);  // the argument is ignored
    EXPECT_TRUE(m.infopanel2[0].activeSelf());
    EXPECT_FALSE(m.infopanel2[1].activeSelf());
    EXPECT_FALSE(m.backfromheart.activeSelf());

    // Both values of j open their own info panel, but j = 1 also activates backfromheart, which
    // stayed inactive for j = 0.
    MainManeger::j = 1;
    m.infoButton(0);
    EXPECT_TRUE(m.infopanel2[1].activeSelf());
    EXPECT_TRUE(m.backfromheart.activeSelf());
}

TEST_F(AnatomySceneTest, MoreFactsOpensAndClosesTheSecondLevelCard) {
    finishTutorial();
    click("Menu Muscles");
    click(kInfoButtonName);
    EXPECT_TRUE(shown("Muscles Overview"));
    // An open overview takes the Back button away. It returns at the end of the test, once the
    // overview is closed.
    EXPECT_FALSE(shown(kBackToMenuName));
    click("More Facts 1");
    EXPECT_TRUE(shown("Muscle Facts"));
    EXPECT_TRUE(shown("Muscle Facts Close"));
    click("Muscle Facts Close");
    EXPECT_FALSE(shown("Muscle Facts"));
    EXPECT_FALSE(shown("Muscle Facts Close"));
    click("Muscles Overview Close");
    EXPECT_FALSE(shown("Muscles Overview"));
    EXPECT_TRUE(shown(kBackToMenuName));
    EXPECT_TRUE(shown(kInfoButtonName));
}

TEST_F(AnatomySceneTest, InfoPanelMethodOutsideTheListHidesEveryInfoPanel) {
    finishTutorial();
    click("How To Use");
    EXPECT_TRUE(shown(kMenuHelpName));
    click("Menu Help Close");
    EXPECT_FALSE(shown(kMenuHelpName));
    menu().infoPanelMethod(0);
    menu().infoPanelMethod(1);
    EXPECT_FALSE(shown(kMenuHelpName));
}

TEST_F(AnatomySceneTest, SkeletonLabelsShowTheirEntriesAndBadIndexesChangeNothing) {
    finishTutorial();
    click("Menu Skeleton");
    const ObjectRef panel = named("Panel Skeleton");
    Skeleton& skeleton = *panel.get<Skeleton>();
    ASSERT_EQ(skeleton.SkeletonButtons.size(), 20u);
    // The reference stays bound to the live text box, so each later comparison reads what the last
    // click left there.
    const MarkupTextBox& text = *skeleton.skeletonText.get<MarkupTextBox>();

    click("Skeleton Label 19");
    EXPECT_EQ(text.text, *skeletonEntries().at(19));
    // Ties index 19 to the Clavicle entry by its content; the line above would still hold if the
    // table were reordered.
    EXPECT_NE(text.text.find("<color=red>Clavicle:</color>"), std::string::npos);

    // These are the nearest indexes outside 0 to 19. The box must keep entry 19 and neither go
    // blank nor change.
    for (const int index : {-1, 20}) {
        skeleton.infoButtons(index);
        EXPECT_EQ(text.text, *skeletonEntries().at(19)) << index;
    }
    // A second click on the same label shows the entry again; it does not switch it off.
    click("Skeleton Label 19");
    EXPECT_EQ(text.text, *skeletonEntries().at(19));
    click("Skeleton Label 0");
    EXPECT_EQ(text.text, *skeletonEntries().at(0));
}

TEST_F(AnatomySceneTest, EveryPartLabelShowsTheEntryOfItsIndex) {
    finishTutorial();
    // The name builds the object names, as in "Menu Heart", "Heart Text" and "Heart Label 0". The
    // function pointer gives the table whose size sets how many labels are clicked.
    struct System {
        std::string name;
        const InfoEntryTable& (*entries)();
    };
    const System systems[] = {
        {"Muscles", muscleEntries},
        {"Heart", heartEntries},
        {"Lungs", lungsEntries},
        {"Stomach", stomachEntries},
        {"Circulatory system", circulatoryEntries},
    };
    for (const System& s : systems) {
        click("Menu " + s.name);
        const MarkupTextBox& text = *named(s.name + " Text").get<MarkupTextBox>();
        for (int i = 0; i < s.entries().size(); ++i) {
            const std::string part = s.name + " Label " + std::to_string(i);
            click(part);
            EXPECT_EQ(text.text, *s.entries().at(i)) << part;
        }
        click(kBackToMenuName);
    }
}

TEST_F(AnatomySceneTest, RateUsAndPrivacyPolicyOpenTheirSettings) {
    finishTutorial();
    click("Rate Us");
    click("Privacy Policy");
    ASSERT_EQ(spawned.size(), 2u);
    EXPECT_EQ(spawned[0],
              (std::vector<std::string>{"xdg-open", "market://details?id=org.neuroweave.anatomy"}));
    EXPECT_EQ(spawned[1][1], "https://neuroweave.org/privacy-policy");

    // The settings change while the scene is running, so the next clicks must read them afresh and
    // not reuse values from the start.
    ASSERT_TRUE(settings().setString("packageIdentifier", "org.example.bones"));
    ASSERT_TRUE(settings().setString("privacyPolicyAddress", "file:///etc/passwd"));
    click("Rate Us");
    click("Privacy Policy");
    // Four clicks give three commands: the file: address is refused before anything is spawned.
    ASSERT_EQ(spawned.size(), 3u);
    EXPECT_EQ(spawned[2][1], "market://details?id=org.example.bones");
    // The refused address must show up in the log. The search is for a part of a line, so the
    // wording around it is free to change.
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const std::string& line) {
        return line.find("file:///etc/passwd") != std::string::npos;
    }));
}

TEST_F(AnatomySceneTest, MaxFpsSetsTheRateEachTimeItIsEnabled) {
    MaxFPS& cap = *root.get<MaxFPS>();
    // The component has already asked for 60 once and then disabled itself, so the extra frame
    // below must not add a second request.
    EXPECT_EQ(frameRates, std::vector<int>{60});
    EXPECT_FALSE(cap.enabled());
    frame();
    EXPECT_EQ(frameRates.size(), 1u);

    cap.maxFPS = 30;
    // Enabling it again applies the new maxFPS once, after which it turns itself off as before.
    cap.setEnabled(true);
    frame();
    EXPECT_EQ(frameRates, (std::vector<int>{60, 30}));
    EXPECT_FALSE(cap.enabled());
}

TEST_F(AnatomySceneTest, ExitQuits) {
    finishTutorial();
    click("Exit");
    EXPECT_EQ(quitCalls, 1);
}

}  // namespace
}  // namespace nw::test
