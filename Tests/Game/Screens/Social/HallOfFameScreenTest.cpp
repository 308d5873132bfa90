/*
 * These tests drive the hall of fame popup over the local game service, using a three-entry
 * achievements file that each test may replace. Progress and the help flag go into the profile,
 * and sign-in and reachability are set on the service, before a hall is opened; the tests then
 * read its cards, deck and buttons. The static parts, the id table and the entry reader, are
 * checked without opening a screen. Where a test needs a second hall, the first one is closed or
 * cleared away first.
 */
#include "Game/Screens/Social/HallOfFameScreen.h"

#include "Game/Factories/AchievementTypes.h"
#include "Game/Objects/UI/Deck.h"
#include "Game/Objects/UI/SocialScrollerItems.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Tests/Game/Screens/Social/SocialScreensFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace
{
// Three achievements of the table in a hall-of-fame file of the test's own.
constexpr const char* ThreeAchievements = R"({"Achievements": [
  {"Type": "OnlyOne", "Icon": "ach_1", "CompletedIcon": "ach_1", "BackupTitle": "LOC_ACH_ONLYONE_TITLE",
   "BackupDescriptionUnAchieved": "LOC_ACH_ONLYONE_UNACHIEVED", "BackupDescriptionAchieved": "LOC_ACH_ONLYONE_ACHIEVED",
   "Replayable": false},
  {"Type": "AchievementHearthside", "Icon": "ach_2", "CompletedIcon": "ach_2", "BackupTitle": "LOC_NOT_THERE",
   "BackupDescriptionUnAchieved": "LOC_NOT_THERE", "BackupDescriptionAchieved": "LOC_NOT_THERE", "Replayable": true},
  {"Type": "AchievementSnowmanCoop", "Icon": "ach_3", "CompletedIcon": "ach_3", "BackupTitle": "LOC_ACH_ONLYONE_TITLE",
   "BackupDescriptionUnAchieved": "LOC_ACH_ONLYONE_UNACHIEVED", "BackupDescriptionAchieved": "LOC_ACH_ONLYONE_ACHIEVED",
   "Replayable": false}]})";

// Fixture with player A's social file and the three achievements in place. The cards follow the
// file's order: 0 is OnlyOne, 1 is AchievementHearthside and 2 is AchievementSnowmanCoop, and the
// tests index cards and deck by these numbers.
class HallOfFameTest : public SocialScreensTest
{
protected:
    HallOfFameTest()
    {
        UseFixture("player_a.json");
        UseHallOfFame(ThreeAchievements);
        // The help has been seen, unless a test says otherwise.
        p.Profile().SetViewedScreenHelp(CHallOfFameScreen::ScreenName);
    }
    // Writes over the asset file that the screen reads its entries from, so a later call replaces
    // the earlier content. It has to come before the hall is opened or ReadEntries is called.
    void UseHallOfFame(const std::string& json) const
    {
        files.folder.Write(TestFileIO::AssetFolder() + CHallOfFameScreen::File, json);
    }
    // Returns once the popup has reached its static state. Null data opens the hall without asking
    // for a particular achievement.
    CHallOfFameScreen* OpenHall(const IScreenData* data = nullptr)
    {
        return OpenSocial(new CHallOfFameScreen(&p.registry), data);
    }
    // Waits until the parent no longer holds the popup, so the caller's pointer must not be used
    // afterwards. The next hall can then open under the same screen name without being confused
    // with this one.
    void CloseHall(CHallOfFameScreen& hall)
    {
        hall.ClosePopup();
        ASSERT_TRUE(RunUntilGone(*parent, CHallOfFameScreen::ScreenName));
    }
};
} // namespace

// The ids: "ZLT5_" and the name, "Achievement<X>" as "ZLT5_<X>Olympian", and the rows that differ.
TEST(AchievementTypes, TheRuleAndItsExceptions)
{
    EXPECT_EQ(AchievementTypes::Names().size(), 212u);
    // The first and last names are pinned to 0 and 211, which agrees with the 212 names counted
    // above.
    EXPECT_EQ(AchievementTypes::IndexOf("VaziAssassin"), 0);
    EXPECT_EQ(AchievementTypes::IndexOf("AchievementDarkDungeonCoop"), 211);
    const struct
    {
        const char* type;
        const char* id;
    } rows[] = {{"Moneybags", "ZLT5_Moneybags"},
                {"AchievementZedezoLane", "ZLT5_ZedezoLaneOlympian"},
                {"AchievementZFactorCoop", "ZLT5_ZFactorCoopOlympian"},
                {"OnlyOne", "ZLT_OnlyOne"},
                {"VaziAssassin", "ZLT5_VAZIAssassin"},
                {"250Random", "ZLT5_EntirelyRandom"},
                {"AchievementTheGreatDivide", "ZLT5_GreatDivideOlympian"},
                {"AchievementHearthside", "ZLT5HD_HearthsideOlympian"},
                {"AchievementRabbitHolesCoop", "ZLT5HD_RabbitHolesCoopOlympian"},
                {"AchievementSnowmanCoop", "ZLT5_CoopSnowman"},
                {"Unknown", ""},
                {"Achievement", ""}};
    // The last two rows give an empty id: a name the table does not have, and the bare prefix with
    // nothing after it.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(AchievementTypes::IdOf(row.type), row.id);
    }
}

// A missing key or an unknown type leaves that entry out with a log line; the rest stay in order.
TEST_F(HallOfFameTest, BadEntriesAreLoggedAndLeftOut)
{
    // Three bad entries come before the good one: an unknown type, one without its achieved
    // description, and a number where an object belongs. Reading has to go on past each of them to
    // reach Moneybags.
    UseHallOfFame(R"({"Achievements": [
      {"Type": "Nope", "Icon": "a", "CompletedIcon": "a", "BackupTitle": "t", "BackupDescriptionUnAchieved": "u",
       "BackupDescriptionAchieved": "d", "Replayable": false},
      {"Type": "OnlyOne", "Icon": "a", "CompletedIcon": "a", "BackupTitle": "t", "BackupDescriptionUnAchieved": "u",
       "Replayable": false},
      7,
      {"Type": "Moneybags", "Icon": "a", "CompletedIcon": "a", "BackupTitle": "t", "BackupDescriptionUnAchieved": "u",
       "BackupDescriptionAchieved": "d", "Replayable": false}]})");
    const std::vector<SHallOfFameEntry> entries = CHallOfFameScreen::ReadEntries(files.io.get());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].type, "Moneybags");
    EXPECT_TRUE(log.Contains("Unknown achievement info: Nope"));
    EXPECT_TRUE(log.Contains("BackupDescriptionAchieved"));
    // Text that does not parse gives an empty list.
    UseHallOfFame("not json");
    EXPECT_TRUE(CHallOfFameScreen::ReadEntries(files.io.get()).empty());
}

// 99.9 percent: the not-achieved text, "99%", a shaded icon and the bar filled to the integer part
// of 0.999 of the bar less 10; 100: the achieved text, "100%", unshaded. A missing text reads
// "LocID:" and its key.
TEST_F(HallOfFameTest, ProgressChoosesTheTextTheShadeAndTheBar)
{
    // Progress is recorded under the service's id, not the type in the file: ZLT_OnlyOne belongs
    // to card 0 and ZLT5_CoopSnowman to card 2.
    p.Profile().RecordAchievementProgress("ZLT_OnlyOne", 99.9f);
    p.Profile().RecordAchievementProgress("ZLT5_CoopSnowman", 100.0f);
    SignIn();
    CHallOfFameScreen* hall = OpenHall();
    ASSERT_EQ(hall->GetCards().size(), 3u);
    const CAchievementScrollerItem& almost = *hall->GetCards()[0];
    EXPECT_EQ(almost.GetDescription().identifier, "ZLT_OnlyOne");
    EXPECT_TRUE(almost.IsIncomplete());
    EXPECT_EQ(almost.GetXpText()->GetText(), "99%");
    EXPECT_EQ(almost.GetDescriptionText()->GetText(), loc.GetText("LOC_ACH_ONLYONE_UNACHIEVED"));
    // For a bar 210 wide, 0.999 * 200 = 199.8, so the fill's scale would be 199.
    EXPECT_FLOAT_EQ(almost.GetXpFill()->GetScale().x, std::trunc(0.999f * (almost.GetXpBar()->GetScaledW() - 10.0f)));
    const CAchievementScrollerItem& done = *hall->GetCards()[2];
    EXPECT_FALSE(done.IsIncomplete());
    EXPECT_EQ(done.GetXpText()->GetText(), "100%");
    EXPECT_EQ(done.GetDescriptionText()->GetText(), loc.GetText("LOC_ACH_ONLYONE_ACHIEVED"));
    EXPECT_EQ(hall->GetCards()[1]->GetDescription().title, "LocID:LOC_NOT_THERE");
    EXPECT_EQ(hall->GetCards()[1]->GetDescription().identifier, "ZLT5HD_HearthsideOlympian");
}

// The first opening shows the help by itself, once.
TEST_F(HallOfFameTest, TheHelpOpensByItselfTheFirstTimeOnly)
{
    // Takes back the mark the fixture's constructor set, so this counts as a first opening.
    p.Profile().SetViewedScreenHelp(CHallOfFameScreen::ScreenName, false);
    SignIn();
    auto* hall = new CHallOfFameScreen(&p.registry);
    // Opened without OpenHall, because the wait here is for the help popup as a child of the hall.
    Open(hall, nullptr);
    EXPECT_NE(RunUntilChild(*hall, CInfoBoxPopUp::ScreenName), nullptr);
    EXPECT_TRUE(p.Profile().HasViewedScreenHelp(CHallOfFameScreen::ScreenName));
    // Destroys the first hall, so the pointer is stale until it is assigned again below.
    ClearScreens();

    hall = OpenHall();
    // The help would need frames to appear, so its absence is only checked after thirty of them.
    for (int i = 0; i < 30; ++i)
        SocialFrame();
    EXPECT_EQ(hall->FindChildScreen(CInfoBoxPopUp::ScreenName), nullptr);
}

// An id that no card has leaves the first card centred; a known one centres its card.
TEST_F(HallOfFameTest, OpeningAtAnAchievementCentresItsCard)
{
    SignIn();
    SHallOfFameScreenData unknown;
    unknown.achievementId = "ZLT5_Nothing";
    CHallOfFameScreen* hall = OpenHall(&unknown);
    EXPECT_EQ(hall->GetDeck()->GetCentredIndex(), 0);
    CloseHall(*hall);
    SHallOfFameScreenData snowman;
    snowman.achievementId = "ZLT5_CoopSnowman";
    hall = OpenHall(&snowman);
    // The snowman entry is third in the file, hence index 2.
    EXPECT_EQ(hall->GetDeck()->GetCentredIndex(), 2);
}

// "Leaderboard" only for a signed-in player whose service allows it and whose network is there.
TEST_F(HallOfFameTest, TheLeaderboardButtonNeedsSignInAndNetwork)
{
    SignIn();
    // The network goes only after the sign-in, so the missing button is down to reachability
    // alone.
    SetReachable(false);
    CHallOfFameScreen* hall = OpenHall();
    EXPECT_EQ(hall->GetLeaderboardButton(), nullptr) << "unreachable";
    CloseHall(*hall);
    SetReachable(true);
    hall = OpenHall();
    EXPECT_NE(hall->GetLeaderboardButton(), nullptr);
}

TEST_F(HallOfFameTest, SignedOutThereIsNoLeaderboardButton)
{
    // The service is configured and attached as in SignIn, but Authenticate is not called, so no
    // player is signed in.
    service.Configure(settings);
    service.SetApp(&app);
    p.registry.m_pGameCenter = &service;
    parent->m_pGameCenter = &service;
    EXPECT_EQ(OpenHall()->GetLeaderboardButton(), nullptr);
}

// A touch that stops the moving deck does not turn the centred card; the next tap does.
TEST_F(HallOfFameTest, ATapThatStopsTheDeckDoesNotTurnTheCard)
{
    SignIn();
    CHallOfFameScreen* hall = OpenHall();
    for (int i = 0; i < 60; ++i)
        SocialFrame();
    CDeck& deck = *hall->GetDeck();
    CAchievementScrollerItem& card = *hall->GetCards()[0];
    deck.SetTargetIndex(1);
    // Makes sure the touch below really meets a moving deck; otherwise the test would prove
    // nothing.
    ASSERT_TRUE(deck.IsPaging());
    hall->ItemTouched(&deck, 0);
    // Sends the deck back to card 0 and waits for deck and card to rest. The tap that follows then
    // lands on a centred, idle card, so only the earlier touch can keep it from turning.
    deck.SetTargetIndex(0);
    for (int i = 0; i < 120 && (deck.IsAnimating() || card.IsBusy()); ++i)
        SocialFrame();
    hall->ItemTapped(&deck, 0);
    EXPECT_FALSE(card.IsShowingBack());
    for (int i = 0; i < 60 && card.IsBusy(); ++i)
        SocialFrame();
    // No touch on a moving deck precedes this tap, so it turns the card: the earlier stop cancels
    // one tap only.
    hall->ItemTapped(&deck, 0);
    // The turn takes several frames; the limit of 120 makes a card that never settles end the loop
    // instead of hanging the test.
    for (int i = 0; i < 120 && card.IsBusy(); ++i)
        SocialFrame();
    EXPECT_TRUE(card.IsShowingBack());
}
