#include "Game/Screens/Social/ChallengeReceivedScreens.h"
#include "Game/Screens/Social/ChallengeSelectionScreen.h"

#include "Game/Objects/UI/Deck.h"
#include "Game/Objects/UI/SocialScrollerItems.h"
#include "Game/Screens/Social/HallOfFameLeaderboardsScreen.h"
#include "Game/Screens/Social/HallOfFameScreen.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Tests/Game/Screens/Social/SocialScreensFixture.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace
{
using Request = SocialTestService::SRangeRequest;

// The received challenges of player A: Berit's score challenge of 2000 on the total board and her
// achievement challenge on Moneybags.
class ChallengeSelectionTest : public SocialScreensTest
{
protected:
    ChallengeSelectionTest()
    {
        UseFixture("player_a.json");
        p.Profile().SetViewedScreenHelp(CHallOfFameScreen::ScreenName);
        files.folder.Write(TestFileIO::AssetFolder() + CHallOfFameScreen::File,
                         R"({"Achievements": [
          {"Type": "OnlyOne", "Icon": "ach_1", "CompletedIcon": "ach_1", "BackupTitle": "a",
           "BackupDescriptionUnAchieved": "b", "BackupDescriptionAchieved": "c", "Replayable": false},
          {"Type": "Moneybags", "Icon": "ach_2", "CompletedIcon": "ach_2", "BackupTitle": "a",
           "BackupDescriptionUnAchieved": "b", "BackupDescriptionAchieved": "c", "Replayable": false}]})");
    }
    // Signed in with the received challenges loaded.
    void SignInWithChallenges()
    {
        SignIn();
        service.LoadReceivedChallenges();
        RunQueue(2);
    }
    CChallengeSelectionScreen* OpenChallenges(CBaseScreen* over = nullptr)
    {
        SChallengeSelectionScreenData packet;
        packet.releaseAvatarsOnClose = true;
        auto* popup = new CChallengeSelectionScreen(&p.registry);
        Open(popup, &packet, over);
        EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        return popup;
    }
};
} // namespace

// One row each: the challenger and, for the score, text 415 with the score; for the achievement,
// text 414 and its title.
TEST_F(ChallengeSelectionTest, EachReceivedChallengeGetsARow)
{
    SignInWithChallenges();
    CChallengeSelectionScreen* popup = OpenChallenges();
    ASSERT_EQ(popup->GetRows().size(), 2u);
    EXPECT_EQ(popup->GetTitle()->GetText(), loc.GetText(CChallengeSelectionScreen::Title));
    const CChallengeScrollerItem& score = *popup->GetRows()[0];
    EXPECT_EQ(score.GetNameLabel()->GetText(), "Berit");
    EXPECT_EQ(score.GetDetailLabel()->GetText(), StringHelper::Format(loc.GetText(415), 2000LL));
    const CChallengeScrollerItem& achievement = *popup->GetRows()[1];
    EXPECT_EQ(achievement.GetDetailLabel()->GetText(), loc.GetText(414) + "Moneybags");
}

// No challenges: title 413, no rows and no arrows.
TEST_F(ChallengeSelectionTest, NoChallengesShowsTheEmptyTitle)
{
    SignIn();
    CChallengeSelectionScreen* popup = OpenChallenges();
    EXPECT_TRUE(popup->GetRows().empty());
    EXPECT_EQ(popup->GetTitle()->GetText(), loc.GetText(CChallengeSelectionScreen::NoChallengesTitle));
    EXPECT_EQ(popup->GetNextButton(), nullptr);
}

// A score challenge tapped with the leaderboards open refreshes them to the friends' scores and
// opens nothing new.
TEST_F(ChallengeSelectionTest, AScoreChallengeRefreshesOpenLeaderboardsToFriends)
{
    SignInWithChallenges();
    auto* boards = new CHallOfFameLeaderboardsScreen(&p.registry);
    manager->AddChildScreen(boards, nullptr, CBaseScreen::ADD_NO_AUTO_START, -1.0f);
    boards->Start();
    RunQueue(2);
    service.requests.clear();
    CChallengeSelectionScreen* popup = OpenChallenges();
    popup->ItemTapped(popup->GetList(), 0);
    EXPECT_EQ(service.requests, (std::vector<Request>{{"ZLT5_Popped", 1, 100, 1}}));
    EXPECT_FALSE(boards->IsGlobal());
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
    EXPECT_FALSE(HasLoadingScreen());
}

// An achievement challenge with no hall of fame goes through the loading screen to the hall of fame
// with that achievement centred; with one open it centres the card there.
TEST_F(ChallengeSelectionTest, AnAchievementChallengeOpensTheHallOfFameAtIt)
{
    SignInWithChallenges();
    CChallengeSelectionScreen* popup = OpenChallenges();
    popup->ItemTapped(popup->GetList(), 1);
    ASSERT_TRUE(HasLoadingScreen());
    CBaseScreen* loading = manager->FindChildScreen(CTransitionScreen::ScreenName);
    ASSERT_NE(loading, nullptr);
    loading->Start();
    CHallOfFameScreen* hall = nullptr;
    for (int i = 0; i < 400 && !hall; ++i)
    {
        GameTime time;
        time.deltaSeconds = Step;
        transitions.Process(Step);
        manager->ProcessScreenTree(time);
        hall = dynamic_cast<CHallOfFameScreen*>(manager->FindChildScreen(CHallOfFameScreen::ScreenName));
    }
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->GetDeck()->GetCentredIndex(), 1);
}

// A reload of the received challenges rebuilds the list at its first row.
TEST_F(ChallengeSelectionTest, AReloadReturnsToTheFirstRow)
{
    SignInWithChallenges();
    CChallengeSelectionScreen* popup = OpenChallenges();
    popup->GetList()->SetScrollPosition(-1.0f);
    ASSERT_EQ(popup->GetList()->GetCentredIndex(), 1);
    service.LoadReceivedChallenges();
    RunQueue(2);
    EXPECT_EQ(popup->GetList()->GetCentredIndex(), 0);
    EXPECT_EQ(popup->GetRows().size(), 2u);
}

// Line 2 of the score popup is the score in digits: "0" alone, all twenty digits of the largest.
TEST_F(SocialScreensTest, TheScorePopupShowsTheScoreInDigits)
{
    for (const auto& [score, text] : {std::pair<uint64_t, const char*>{0, "0"},
                                      {std::numeric_limits<uint64_t>::max(), "18446744073709551615"}})
    {
        SChallengeScoreReceivedScreenData packet;
        packet.score = score;
        auto* popup = new CChallengeScoreReceivedScreen(&p.registry);
        Open(popup, &packet);
        EXPECT_EQ(popup->GetLine(1)->GetText(), text);
        ClearScreens();
    }
}

// Either button kills the popup and nothing else happens.
TEST_F(SocialScreensTest, AcceptAndLaterBothKillTheReceivedPopup)
{
    for (const char* button : {"AcceptChallenge", "Later"})
    {
        SCOPED_TRACE(button);
        SChallengeAchievementReceivedScreenData packet;
        packet.line2 = "Only One";
        auto* popup = new CChallengeAchievementReceivedScreen(&p.registry);
        Open(popup, &packet);
        EXPECT_EQ(popup->GetLine(1)->GetText(), "Only One");
        PressNamed(*popup, button);
        EXPECT_EQ(popup->GetState(), CBaseScreen::STATE_KILLED);
        Frame();
        EXPECT_EQ(parent->FindChildScreen(CChallengeAchievementReceivedScreen::ScreenName), nullptr);
        ClearScreens();
    }
}
