#include "Game/Screens/Social/HallOfFameLeaderboardsScreen.h"

#include "Game/Objects/UI/SocialScrollerItems.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Tests/Game/Screens/Social/SocialScreensFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
using Request = SocialTestService::SRangeRequest;

// The leaderboards over player A's service: 150 scores on the total board, the other two empty.
class LeaderboardsTest : public SocialScreensTest
{
protected:
    LeaderboardsTest() { UseFixture("player_a.json"); }

    CHallOfFameLeaderboardsScreen* OpenBoards(const IScreenData* data = nullptr)
    {
        auto* boards = OpenSocial(new CHallOfFameLeaderboardsScreen(&p.registry), data);
        RunQueue(2);
        return boards;
    }
    static int32_t CentredRank(const CHallOfFameLeaderboardsScreen& boards)
    {
        const auto* row = dynamic_cast<const CLeaderboardScrollerItem*>(
            boards.GetList()->GetItem(boards.GetList()->GetCentredIndex()));
        return row ? row->GetRank() : -1;
    }
    // Centres the row of the rank, as a scroll of the list does.
    static void Centre(CHallOfFameLeaderboardsScreen& boards, int32_t rank)
    {
        const int32_t first = boards.GetRows().front()->GetRank();
        boards.GetList()->SetScrollPosition(-static_cast<float>(rank - first));
        ASSERT_EQ(CentredRank(boards), rank);
    }
    std::vector<Request> TakeRequests() { return std::exchange(service.requests, {}); }
};
} // namespace

TEST(LeaderboardBoards, TheLeftAndRightButtonsLeadToTheBoardsTheirIconsName)
{
    using Screen = CHallOfFameLeaderboardsScreen;
    EXPECT_STREQ(Screen::LeftOf(Screen::DeflationBoard), Screen::ApopalypseBoard);
    EXPECT_STREQ(Screen::RightOf(Screen::DeflationBoard), Screen::TotalBoard);
    EXPECT_STREQ(Screen::LeftOf(Screen::TotalBoard), Screen::ApopalypseBoard);
    EXPECT_STREQ(Screen::RightOf(Screen::TotalBoard), Screen::DeflationBoard);
    EXPECT_STREQ(Screen::LeftOf(Screen::ApopalypseBoard), Screen::TotalBoard);
    EXPECT_STREQ(Screen::RightOf(Screen::ApopalypseBoard), Screen::DeflationBoard);
}

// The window of 100 rows pages 25 ranks at a time: scrolling down to rank 80 of 1-100 asks for
// 101-125 and keeps 26-125 with rank 80 still centred.
TEST_F(LeaderboardsTest, ScrollingDownPagesInTheNextRanksAndDropsTheFirst)
{
    SignIn();
    CHallOfFameLeaderboardsScreen* boards = OpenBoards();
    EXPECT_EQ(TakeRequests(), (std::vector<Request>{{"ZLT5_Popped", 1, 100, 0}}));
    ASSERT_EQ(boards->GetRows().size(), 100u);
    EXPECT_FALSE(boards->IsLoading());
    EXPECT_EQ(boards->GetTitleText(), CHallOfFameLeaderboardsScreen::GlobalTitle);
    Centre(*boards, 80);
    EXPECT_EQ(TakeRequests(), (std::vector<Request>{{"ZLT5_Popped", 101, 25, 0}}));
    EXPECT_TRUE(boards->IsLoading());
    RunQueue(2);
    ASSERT_EQ(boards->GetRows().size(), 100u);
    EXPECT_EQ(boards->GetRows().front()->GetRank(), 26);
    EXPECT_EQ(boards->GetRows().back()->GetRank(), 125);
    EXPECT_EQ(CentredRank(*boards), 80);
    EXPECT_FALSE(boards->IsLoading());
}

// Near the top with the first row at rank 1: moving up to rank 25 asks for nothing, to rank 26
// asks for 1-25 again, and the repeated ranks are dropped on arrival.
TEST_F(LeaderboardsTest, ScrollingUpNearTheTopAsksOnlyOnceTheFirstPageIsPassed)
{
    SignIn();
    CHallOfFameLeaderboardsScreen* boards = OpenBoards();
    Centre(*boards, 30);
    Centre(*boards, 25);
    TakeRequests();
    Centre(*boards, 30);
    EXPECT_TRUE(TakeRequests().empty());
    Centre(*boards, 26);
    EXPECT_EQ(TakeRequests(), (std::vector<Request>{{"ZLT5_Popped", 1, 25, 0}}));
    RunQueue(2);
    ASSERT_EQ(boards->GetRows().size(), 100u);
    for (size_t i = 0; i < boards->GetRows().size(); ++i)
        ASSERT_EQ(boards->GetRows()[i]->GetRank(), static_cast<int32_t>(i + 1));
    EXPECT_EQ(CentredRank(*boards), 26);
}

// Only the leading entries get medals, friends and the player's own entry photos; an unnamed
// player shows the stand-in name.
TEST_F(LeaderboardsTest, RowsCarryMedalsForTheTopThreeAndPhotosForFriends)
{
    SignIn();
    CHallOfFameLeaderboardsScreen* boards = OpenBoards();
    for (const CLeaderboardScrollerItem* row : boards->GetRows())
    {
        SCOPED_TRACE(row->GetRank());
        EXPECT_EQ(row->GetMedal() != nullptr, row->GetRank() <= 3);
        EXPECT_EQ(row->GetAvatar() != nullptr, row->IsFriend() || row->GetNameLabel()->GetText() == "Alvar");
    }
    EXPECT_EQ(boards->GetRows()[0]->GetScoreLabel()->GetText(), "5" + loc.GetText(2) + "000");
}

// A row without medal or score draws the rest.
TEST_F(LeaderboardsTest, ARowWithoutMedalOrScoreDraws)
{
    auto* background = new CColouredQuad(0.0f, 0.0f, 100.0f, 30.0f);
    auto* rank = new CTextObject(CVec2(0.0f, 0.0f), fonts.GetFont("oetztype_24"), "7");
    auto* name = new CTextObject(CVec2(0.0f, 0.0f), fonts.GetFont("oetztype_24"), "Ru");
    auto* placeholder = new CSprite(nullptr, false, 0.0f, 0.0f);
    CLeaderboardScrollerItem row(background, rank, placeholder, nullptr, name, nullptr, nullptr,
                                 CLeaderboardScrollerItem::PackRank(7, true));
    EXPECT_EQ(row.GetRank(), 7);
    EXPECT_TRUE(row.IsFriend());
    row.Draw(true);
    EXPECT_TRUE(placeholder->IsVisible());
    row.DestroyChildren();
}

// The board buttons cycle the boards; an empty answer (no score of the player's own on the board)
// leaves an empty list and hides the spinner.
TEST_F(LeaderboardsTest, BoardsCycleAndAnEmptyAnswerHidesTheSpinner)
{
    SignIn();
    CHallOfFameLeaderboardsScreen* boards = OpenBoards();
    TakeRequests();
    PressNamed(*boards, "RightButtonPressed");
    EXPECT_EQ(boards->GetBoard(), "ZLT5_deflation");
    EXPECT_TRUE(boards->IsLoading());
    PressNamed(*boards, "LeftButtonPressed");
    EXPECT_EQ(boards->GetBoard(), "ZLT5_deflation") << "ignored while loading";
    RunQueue(2);
    EXPECT_FALSE(boards->IsLoading());
    EXPECT_TRUE(boards->GetRows().empty());
    PressNamed(*boards, "LeftButtonPressed");
    EXPECT_EQ(boards->GetBoard(), "ZLT5_apopalypse");
    RunQueue(2);
    PressNamed(*boards, "LeftButtonPressed");
    EXPECT_EQ(boards->GetBoard(), "ZLT5_Popped");
    RunQueue(2);
    EXPECT_EQ(TakeRequests(), (std::vector<Request>{{"ZLT5_deflation", 1, 100, 0},
                                                    {"ZLT5_apopalypse", 1, 100, 0},
                                                    {"ZLT5_Popped", 1, 100, 0}}));
    PressNamed(*boards, "FriendsOnlyButton");
    RunQueue(2);
    EXPECT_EQ(TakeRequests(), (std::vector<Request>{{"ZLT5_Popped", 1, 100, 1}}));
    EXPECT_EQ(boards->GetTitleText(), CHallOfFameLeaderboardsScreen::FriendsTitle);
    EXPECT_EQ(boards->GetRows().size(), 3u) << "the friends and the player";
}

// 150 received challenges badge the "Challenges" button with "99".
TEST_F(LeaderboardsTest, ManyChallengesShowNinetyNine)
{
    std::string challenges;
    for (int i = 0; i < 150; ++i)
        challenges += std::string(i ? "," : "") +
                      R"({"kind": "score", "target": "ZLT5_Popped", "challenger": "f-1", "message": "m", "score": 5})";
    UseSocialFile(R"({"player": {"id": "me", "alias": "Me"}, "sign_in": "ok", "friends": [{"id": "f-1", "alias": "Fen"}],
        "leaderboards": [{"id": "ZLT5_Popped", "title": "Total", "scores": [{"player": "me", "value": 1}]}],
        "challenges": [)" + challenges + "]}");
    SignIn();
    CHallOfFameLeaderboardsScreen* boards = OpenBoards();
    ASSERT_NE(boards->GetBadge(), nullptr);
    EXPECT_TRUE(boards->GetBadgeText()->IsVisible());
    EXPECT_EQ(boards->GetBadgeText()->GetText(), "99");
}

// Signed out: no "Achievements", scope buttons or player bar, and the global board is asked for.
TEST_F(LeaderboardsTest, SignedOutShowsTheGlobalBoardWithoutThePlayersParts)
{
    service.Configure(settings);
    service.SetApp(&app);
    p.registry.m_pGameCenter = &service;
    parent->m_pGameCenter = &service;
    CHallOfFameLeaderboardsScreen* boards = OpenBoards();
    EXPECT_EQ(boards->FindButton("Achievements"), nullptr);
    EXPECT_EQ(boards->FindButton("FriendsOnlyButton"), nullptr);
    EXPECT_EQ(boards->FindButton("GlobalButton"), nullptr);
    EXPECT_EQ(boards->GetPlayerBar(), nullptr);
    EXPECT_TRUE(boards->IsGlobal());
    EXPECT_EQ(TakeRequests(), (std::vector<Request>{{"ZLT5_Popped", 1, 100, 0}}));
    EXPECT_FALSE(boards->IsLoading());
}
