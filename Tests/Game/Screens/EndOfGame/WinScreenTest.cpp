/*
 * Opens the win popup over a stub game record and checks what the player sees: item rows, texts,
 * fades, buttons, balloons, and where leaving leads. A test fills an SWinScreenData packet, passes
 * it through OpenWin, steps time with Frame or RunSeconds, then reads the popup's getters. The
 * game kind does not come from the packet: tests set it on the fixture's shared record, before the
 * popup opens. A test that opens several popups kills the last one and runs a frame before the
 * next. The crucible and mix-and-match tests also need events, settings and a manager in place
 * first, because the cycle's reward comes from them.
 */
#include "Game/Screens/EndOfGame/WinScreen.h"

#include "BuildPaths.h"
#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Managers/MixNMatchManager.h"
#include "Game/Managers/TheCrucibleManager.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Screens/EndOfGame/WinRewardItem.h"
#include "Game/Screens/GameSelect/QuickPlayPuffets.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Support/LogCapture.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

namespace
{
class WinScreenTest : public EndOfGameTest
{
protected:
    // The popup is made with new and handed to the fixture's Open, and no test deletes it; a test
    // that is done with one early passes it to parent->KillScreen. With untilStatic false the
    // popup comes back while it is still opening, for tests of what happens in that time.
    CWinScreen* OpenWin(const SWinScreenData& packet, bool untilStatic = true)
    {
        auto* popup = new CWinScreen(&p.registry);
        Open(popup, &packet);
        if (untilStatic)
        {
            // EXPECT is needed here because gtest's ASSERT macros return without a value and so
            // cannot stand in a function that returns the popup.
            EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        }
        return popup;
    }
    // Every standard reward but the collectible: six items.
    static SWinScreenData AllRewards()
    {
        // Callers turn single fields off to get a smaller set: clearing ClassicMedal, for
        // instance, leaves five items.
        SWinScreenData packet;
        packet.MedalFlags = 1;
        packet.ZedezoMoney = 50;
        packet.Experience = 20;
        packet.Tokens = 2;
        packet.ReverseMedal = true;
        packet.ClassicMedal = true;
        return packet;
    }
    void RunSeconds(float seconds)
    {
        // Time moves in whole frames, so the run ends at the first frame count that reaches the
        // given time, which may be slightly past it.
        for (float t = 0.0f; t < seconds; t += Step)
            Frame();
    }
    // A cycle event's win: the cycle's money and tokens as the first and third of three items,
    // under the event's info text, raised above the event's picture of "newshared".
    void ExpectCycleEventWin(const CWinScreen& popup, const CGameRewardData& reward, uint32_t infoText,
                             const char* image, float imageY)
    {
        // The middle item is the experience, so callers must put some in the packet or the count
        // falls short of three. A failed ASSERT leaves this helper, not the calling test.
        ASSERT_EQ(popup.GetItemCount(), 3u);
        EXPECT_EQ(popup.GetItems()[0]->GetText()->GetText(), "$" + std::to_string(reward.ZedezoMoney));
        // The text with id 373 is the word for several tokens, so the reward passed in must hold
        // more than one; the callers bring 10 and 6.
        EXPECT_EQ(popup.GetItems()[2]->GetText()->GetText(),
                  std::to_string(reward.Tokens) + " " + loc.GetText(373u));
        EXPECT_EQ(popup.GetGameInfo()->GetText(), loc.GetText(infoText));
        // The comparison above would also pass if the text id were unknown and both sides came
        // back empty, so the text itself has to be there.
        EXPECT_FALSE(popup.GetGameInfo()->GetText().empty());
        EXPECT_FLOAT_EQ(popup.GetGameInfo()->GetY(), -20.0f);
        const CSprite* picture = popup.GetCycleEventImage();
        ASSERT_NE(picture, nullptr);
        // Without this check, an image name missing from the sheet could give null on both sides
        // of the next comparison and still pass.
        EXPECT_NE(picture->GetSpriteInfo(), nullptr);
        EXPECT_EQ(picture->GetSpriteInfo(),
                  services.app.m_pTextureManager->GetSpriteInfoPtr("newshared", image));
        EXPECT_FLOAT_EQ(picture->GetY(), imageY);
    }
    static float IconAlpha(const CWinRewardItem* item)
    {
        // The cast is unchecked, so use this with items whose icon is a plain CSprite. A
        // collectible's icon is a CCompoundSprite, as its own test shows.
        return static_cast<const CSprite*>(item->GetIcon())->GetAlpha(0);
    }
};
} // namespace

TEST_F(WinScreenTest, ItemsFillRowsOfAtMostFive)
{
    struct Case
    {
        int32_t items;
        int32_t perRow;
        int32_t rows;
    };
    // The pairs are items per row, then rows. Up to five items stay in one row; beyond that they
    // are shared out evenly, rounding up: 7 items in 2 rows give 4 per row, so the second row
    // holds 3. Zero items must give 0 and 0.
    const Case cases[] = {{0, 0, 0}, {1, 1, 1}, {5, 5, 1}, {6, 3, 2}, {7, 4, 2}, {9, 5, 2}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.items);
        EXPECT_EQ(CWinScreen::GetItemRows(c.items), std::make_pair(c.perRow, c.rows));
    }
    SWinScreenData five = AllRewards();
    five.ClassicMedal = false;
    CWinScreen* popup = OpenWin(five);
    ASSERT_EQ(popup->GetItemCount(), 5u);
    // One row of five, 100 apart, below the header.
    for (size_t i = 0; i < 5; ++i)
    {
        // The row is centred on x 0: item 0 is at -200, item 2 at 0 and item 4 at 200.
        EXPECT_FLOAT_EQ(popup->GetItems()[i]->GetX(), (static_cast<float>(i) - 2.0f) * 100.0f);
        EXPECT_FLOAT_EQ(popup->GetItems()[i]->GetY(), 20.0f);
    }
    // The first popup goes, and a frame passes, before the second opens, so that two win popups
    // never stand over the same parent.
    parent->KillScreen(popup);
    Frame();
    popup = OpenWin(AllRewards());
    ASSERT_EQ(popup->GetItemCount(), 6u);
    // Six items make two rows of three, 80 apart and centred on the height of the single row: -20
    // and 60 around 20. Item 5 is the last of its row, so its x is (2 - 1) * 100 = 100.
    EXPECT_FLOAT_EQ(popup->GetItems()[0]->GetY(), -20.0f);
    EXPECT_FLOAT_EQ(popup->GetItems()[5]->GetY(), 60.0f);
    EXPECT_FLOAT_EQ(popup->GetItems()[5]->GetX(), 100.0f);
}

TEST_F(WinScreenTest, TheRewardsAppearOneAfterAnotherThenTheSixthFadesInTurnsWithTheNewMedal)
{
    CWinScreen* popup = OpenWin(AllRewards());
    const auto& items = popup->GetItems();
    Frame();
    EXPECT_TRUE(items[0]->IsStarted());
    EXPECT_FALSE(items[1]->IsStarted());
    // The cap of 600 frames ends the loop if an item never appears; the ASSERT after it then
    // reports the failure instead of the test hanging.
    for (int i = 0; i < 600 && !items[5]->HasAppeared(); ++i)
        Frame();
    ASSERT_TRUE(items[5]->HasAppeared());
    // The buttons need no tap here: they are shown once the last reward has appeared.
    EXPECT_TRUE(popup->AreButtonsShown());
    // Item 5 holds 0 while the medal shows, then they change places.
    Frame();
    EXPECT_FLOAT_EQ(IconAlpha(items[5]), 0.0f);
    EXPECT_FLOAT_EQ(IconAlpha(items[0]), 1.0f);
    // The wait ends where the swap is complete, so both alphas can be compared with exact ends, 1
    // and 0, instead of a value halfway through the fade.
    RunSeconds(3.4f);
    EXPECT_FLOAT_EQ(IconAlpha(items[5]), 1.0f);
    EXPECT_FLOAT_EQ(IconAlpha(items[0]), 0.0f);
}

TEST_F(WinScreenTest, ABonusShowsThePlainValueStruckAboveTheMultipliedOne)
{
    SWinScreenData packet;
    packet.ZedezoMoney = 50;
    packet.Tokens = 1;
    packet.Experience = 20;
    // A preferred-zedezo multiplier of 2 with a 0.5 specialty bonus.
    packet.TokenMultiplier = 2.0 * 1.5;
    CWinScreen* popup = OpenWin(packet);
    // TokenMultiplier acts on money and experience as well as on tokens. Here it is 2.0 * 1.5 = 3,
    // so 50 becomes 150, 1 becomes 3 and 20 becomes 60.
    EXPECT_EQ(popup->GetBonusPacket().ZedezoMoney, 150u);
    EXPECT_EQ(popup->GetBonusPacket().Tokens, 3u);
    EXPECT_EQ(popup->GetBonusPacket().Experience, 60u);
    const auto& items = popup->GetItems();
    ASSERT_EQ(popup->GetItemCount(), 3u);
    EXPECT_EQ(items[0]->GetText()->GetText(), "$50");
    EXPECT_EQ(items[0]->GetBonusText()->GetText(), "$150");
    EXPECT_NE(items[0]->GetStrike(), nullptr);
    // One token has its own word; three do not.
    EXPECT_EQ(items[2]->GetText()->GetText(), "1 " + loc.GetText(372u));
    EXPECT_EQ(items[2]->GetBonusText()->GetText(), "3 " + loc.GetText(373u));
    // A bonus moves the row up to make room for the second value: a single row stands at 55 here,
    // against 20 without a bonus.
    EXPECT_FLOAT_EQ(popup->GetHeader()->GetY(), 95.0f);
    EXPECT_FLOAT_EQ(items[0]->GetY(), 55.0f);
}

TEST_F(WinScreenTest, NoRewardsMeansNoHeaderAndButtonsAtOnce)
{
    CWinScreen* popup = OpenWin(SWinScreenData());
    EXPECT_EQ(popup->GetItemCount(), 0u);
    EXPECT_EQ(popup->GetHeader(), nullptr);
    // With no items to wait for, one frame is enough for the popup to show its buttons.
    Frame();
    EXPECT_TRUE(popup->AreButtonsShown());
}

TEST_F(WinScreenTest, ATapShowsTheButtonsAtOnceAndBackWaitsForTheOpening)
{
    // The popup is returned before it is static, so that the Back press below falls within the
    // opening.
    CWinScreen* popup = OpenWin(AllRewards(), false);
    popup->BackButtonPressed();
    ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
    // Had Back been obeyed, the popup would be closing or a loading screen would be up. Neither
    // may be the case, and the press must not have brought the buttons in early either.
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    EXPECT_FALSE(HasLoadingScreen());
    EXPECT_FALSE(popup->AreButtonsShown());
    EXPECT_FALSE(popup->GetFreeplayButton()->IsVisible());
    // A frame runs between touch and release so that the popup sees the two as separate steps of
    // one tap. The point is away from the buttons, which are still hidden anyway.
    input.TouchBegan(0, 7, 0, 10.0f, 300.0f, 1.0f);
    Frame();
    input.TouchEnded(0, 7, 0, 10.0f, 300.0f);
    Frame();
    EXPECT_TRUE(popup->AreButtonsShown());
    EXPECT_TRUE(popup->GetFreeplayButton()->IsVisible());
    // The button is visible at once but refuses presses while it comes in; half a second later it
    // is enabled and at full scale.
    EXPECT_TRUE(popup->GetFreeplayButton()->IsDisabled());
    RunSeconds(0.5f);
    EXPECT_FALSE(popup->GetFreeplayButton()->IsDisabled());
    EXPECT_FLOAT_EQ(popup->GetFreeplayButton()->GetScale().x, 1.0f);
}

TEST_F(WinScreenTest, LeavingGoesWhereTheGameCameFromAndRemovesItsSave)
{
    struct Case
    {
        int32_t type;
        const char* mission;
        const char* target;
        int32_t deleted;
        int32_t number;
        const char* id;
    };
    // A deleted save of -1 means that no save is removed. A random game's mission must be a whole
    // number that fits: "12" gives 12, while "twelve" and the overlong 99999999999 both give -1
    // and leave the id empty. A special game's mission is kept as a text id, so "7x" stays whole
    // and the number is -1.
    const Case cases[] = {
        {StandardGame, "", "TrackSelectionScreen", StandardGame, -1, ""},
        {RandomGame, "12", "MissionSelectionScreen", RandomGame, 12, ""},
        {RandomGame, "twelve", "MissionSelectionScreen", RandomGame, -1, ""},
        {RandomGame, "99999999999", "MissionSelectionScreen", RandomGame, -1, ""},
        {SpecialGame, "wizard_lord", "SpecialMissionSelectionScreen", SpecialGame, -1, "wizard_lord"},
        {SpecialGame, "7x", "SpecialMissionSelectionScreen", SpecialGame, -1, "7x"},
        {ChallengeGame, "", "MainMenuScreen", ChallengeGame, -1, ""},
        {OdysseyGame, "", "OdysseyPathSelectionScreen", -1, -1, ""},
        {BossGame, "", "MainMenuScreen", -1, -1, ""},
        {PuffetvasionGame, "", "TrackSelectionScreen", -1, -1, ""},
        {TheCrucibleGame, "", "MainMenuScreen", -1, -1, ""},
        {MixNMatchGame, "", "MainMenuScreen", -1, -1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.mission);
        const SWinLeave leave = CWinScreen::GetLeave(c.type, c.mission);
        EXPECT_STREQ(leave.Target, c.target);
        EXPECT_EQ(leave.DeletedSave, c.deleted);
        EXPECT_EQ(leave.Mission, c.number);
        EXPECT_EQ(leave.MissionId, c.id);
    }
    // A standard win's close removes "Game.save".
    CGameProfile saved(&p.registry);
    saved.m_MapName = "zedezo_lane";
    ASSERT_TRUE(saved.Save());
    // The save has to be valid before the popup opens, or its absence at the end would prove
    // nothing.
    ASSERT_TRUE(CGameProfile::HasValidSave(p.t.io.get(), StandardGame));
    CWinScreen* popup = OpenWin(SWinScreenData());
    Frame();
    // Buttons are shown disabled at first, as the tap test finds for the freeplay button, so the
    // close button gets the same half second before it is pressed.
    RunSeconds(0.5f);
    Press(*popup, popup->GetCloseButton());
    EXPECT_FALSE(CGameProfile::HasValidSave(p.t.io.get(), StandardGame));
}

// Balloons stand either side of the rewards, and a tap on one pops it; a mastery game has its
// mastery icons there instead.
TEST_F(WinScreenTest, ATapPopsTheBalloonsBesideTheRewards)
{
    CWinScreen* popup = OpenWin(AllRewards());
    for (CQuickPlayPuffets* balloons : popup->GetBalloons())
    {
        ASSERT_NE(balloons, nullptr);
        EXPECT_TRUE(balloons->IsIn());
        // The absolute value lets one check cover both sides, at -170 and 170.
        EXPECT_EQ(std::abs(balloons->GetX()), 170.0f);
    }
    CQuickPlayPuffets& left = *popup->GetBalloons()[0];
    Press(*popup, &left);
    EXPECT_TRUE(left.HasPopped());
    // Popping is per side: a tap on the left one must leave the right one whole.
    EXPECT_FALSE(popup->GetBalloons()[1]->HasPopped());
    RunSeconds(1.0f);
    EXPECT_TRUE(left.IsPopFinished());
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_STATIC) << "the balloons lead nowhere";
    parent->KillScreen(popup);
    Frame();

    // The flag is set on the record before the popup is made, since the popup chooses between
    // balloons and mastery icons as it is built up.
    record.m_Mastery = true;
    CWinScreen* mastery = OpenWin(AllRewards());
    for (CQuickPlayPuffets* balloons : mastery->GetBalloons())
        EXPECT_EQ(balloons, nullptr);
}

// The local server's collectible, as its calendar publishes it: the win popup finds its icon among
// the shipped layouts and its words among the shipped texts.
TEST_F(WinScreenTest, ACollectibleWinShowsTheRunningEventsIconAndWords)
{
    std::ifstream file(std::string(SKYRALLY_SOURCE_DIR) + "/Tools/TestServers/published/calendar.json");
    std::stringstream text;
    text << file.rdbuf();
    json_spirit::mValue calendar;
    ASSERT_TRUE(json_spirit::read(text.str(), calendar));
    json_spirit::mObject metadata;
    // If the calendar lists several collectible entries, the last one's metadata is used. The at()
    // calls throw on an entry that has no type, so a malformed calendar fails the test as well.
    for (const json_spirit::mValue& entry : calendar.get_obj().at("entries").get_array())
        if (entry.get_obj().at("type").get_str() == "zlt5_collectible")
            metadata = entry.get_obj().at("metadata").get_obj();
    ASSERT_FALSE(metadata.empty());
    CZLT5SpecialEvents events;
    SWinScreenData packet;
    packet.Collectibles = 3;
    {
        // No event has been loaded yet, so the three collectibles cannot be given an icon or a
        // word: the popup drops the item and logs the reason. The block ends this capture before
        // the loop below starts its own.
        LogCapture log;
        CWinScreen* popup = OpenWin(packet);
        EXPECT_EQ(popup->GetItemCount(), 0u);
        EXPECT_TRUE(log.Contains("Collectible event not found!!!"));
        parent->KillScreen(popup);
        Frame();
    }

    // Starting at 0 and ending far ahead, the event is running whatever time the fixture's clock
    // shows.
    events.LoadSpecialEventList(json_spirit::mArray{json_spirit::mObject{
        {"type", "zlt5_collectible"}, {"id", "collectible_1"}, {"start", 0}, {"end", uint64_t{4102444800000}},
        {"rewards", json_spirit::mArray()}, {"metadata", metadata}}});
    // The two counts cover both forms of the word, the plural for 3 and the singular for 1.
    for (const auto& [count, words] : {std::pair<uint32_t, const char*>{3, "3 acorns"}, {1, "1 acorn"}})
    {
        packet.Collectibles = count;
        LogCapture log;
        CWinScreen* popup = OpenWin(packet);
        ASSERT_EQ(popup->GetItemCount(), 1u);
        EXPECT_NE(dynamic_cast<const CCompoundSprite*>(popup->GetItems()[0]->GetIcon()), nullptr);
        EXPECT_EQ(popup->GetItems()[0]->GetText()->GetText(), words);
        EXPECT_FALSE(log.Contains("Couldnt find a sprite image"));
        parent->KillScreen(popup);
        Frame();
    }
}

// A crucible win pays its cycle's reward: that money and those tokens stand in for the packet's
// (which paid none), under the crucible's picture with the info text raised above it; the bonus
// packet keeps what the game paid.
TEST_F(WinScreenTest, ACrucibleWinShowsItsCyclesRewardUnderTheCruciblesPicture)
{
    constexpr int64_t weekStart = 1'772'409'600'000; // 2026-03-02T00:00:00Z
    // Nine hours into a week with an 8-hour refresh is the second cycle. Cycles count from 0, so 9
    // / 8 rounded down gives cycle 1.
    p.clock.serverTimeMs = weekStart + 9 * 3'600'000;
    CZLT5SpecialEvents events;
    events.LoadSpecialEventList(json_spirit::mArray{json_spirit::mObject{
        {"type", "zlt5_thecrucible"},
        {"id", "crucible_week"},
        {"start", weekStart},
        {"end", weekStart + 7 * 24 * 3'600'000},
        {"rewards", json_spirit::mArray()},
        {"metadata", json_spirit::mObject{{"The_Crucible_Refresh_Hours", 8},
                                          {"The_Crucible_Reward_Amount", 2},
                                          {"The_Crucible_Rewards_Pool", json_spirit::mArray{"bundle"}}}}}});
    Settings(R"({"globalRewardSelectors": {"default": {"ZedezoMoney": 50},
                                           "bundle": {"ZedezoMoney": 100, "Tokens": 5}}})");
    CTheCrucibleManager crucible;
    crucible.SetSystemPointers(&p.registry);
    // The registry keeps a plain pointer to this local. The guard below is declared after the
    // manager, so it is destroyed first and clears the pointer while the manager still exists,
    // even when an ASSERT returns early. It frees nothing; it just sets the member to null.
    p.registry.m_pCrucibleManager = &crucible;
    // The registry forgets the manager before it goes, whatever the checks find.
    const std::unique_ptr<CTheCrucibleManager*, void (*)(CTheCrucibleManager**)> forget(
        &p.registry.m_pCrucibleManager, [](CTheCrucibleManager** member) { *member = nullptr; });
    // The event list and the settings must be loaded before this, and Update must run before the
    // info is read, for the manager to know the event and its current cycle.
    crucible.SetupSKUData();
    crucible.Update();
    record.m_GameType = TheCrucibleGame;
    *record.GetTheCrucibleInfo() = crucible.GetTheCrucibleInfo(0, "");
    ASSERT_EQ(record.GetTheCrucibleInfo()->cycle, 1);
    // The amount of 2 multiplies the bundle: 2 * 100 = 200 money and 2 * 5 = 10 tokens.
    const CGameRewardData reward = crucible.GetRewardDataForCurrentGame();
    ASSERT_EQ(reward.ZedezoMoney, 200);
    ASSERT_EQ(reward.Tokens, 10);

    SWinScreenData packet;
    packet.Experience = 20;
    CWinScreen* popup = OpenWin(packet);
    ExpectCycleEventWin(*popup, reward, 3178u, "crucible_image", 35.0f);
    EXPECT_EQ(popup->GetBonusPacket().ZedezoMoney, 0u);
    parent->KillScreen(popup);
    Frame();
    // The settings are one instance shared by the whole test program, so the selectors loaded here
    // are cleared before other tests run.
    WMSKUSettings::GetInstance()->Reset();
}

// A mix-and-match win pays its cycle's reward under the picture of the event's season: the plain
// event's, Halloween's or Christmas's, each with its own info text (an event without optional
// settings is a Christmas one).
TEST_F(WinScreenTest, AMixAndMatchWinShowsItsCyclesRewardUnderItsSeasonsPicture)
{
    constexpr int64_t weekStart = 1'772'409'600'000; // 2026-03-02T00:00:00Z
    // Nine hours with a 4-hour refresh is cycle 2, since 9 / 4 rounds down to 2 and cycles count
    // from 0.
    p.clock.serverTimeMs = weekStart + 9 * 3'600'000;
    Settings(R"({"globalRewardSelectors": {"default": {"ZedezoMoney": 50},
                                           "bundle": {"ZedezoMoney": 150, "Tokens": 3}},
                 "bossData": {"mapSelectors": {"mix_maps": ["zedezo_lane"]}}})");
    const struct
    {
        const char* season;
        json_spirit::mObject settings;
        uint32_t text;
        const char* image;
        float imageY;
    } cases[] = {{"plain", {{"ChristmasMode", false}}, 3186u, "mix_n_match_image", 40.0f},
                 {"Halloween", {{"HalloweenMode", true}}, 3192u, "trick_or_treat_image", 40.0f},
                 {"Christmas", {}, 3198u, "stocking_fillers_image", 42.0f}};
    CZLT5SpecialEvents events;
    CMixNMatchManager mix;
    mix.SetSystemPointers(&p.registry);
    p.registry.m_pMixNMatchManager = &mix;
    // The registry forgets the manager before it goes, whatever the checks find.
    const std::unique_ptr<CMixNMatchManager*, void (*)(CMixNMatchManager**)> forget(
        &p.registry.m_pMixNMatchManager, [](CMixNMatchManager** member) { *member = nullptr; });
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.season);
        json_spirit::mObject metadata{{"Mix_N_Match_Refresh_Hours", 4},
                                      {"Mix_N_Match_Reward_Amount", 2},
                                      {"Mix_N_Match_Map_Pool", json_spirit::mArray{"mix_maps"}},
                                      {"Mix_N_Match_Rewards_Pool", json_spirit::mArray{"bundle"}}};
        // The Christmas case leaves the key out altogether instead of sending an empty object,
        // which is the form its default has to cover.
        if (!c.settings.empty())
            metadata["Mix_N_Match_Optional_Settings"] = c.settings;
        events.LoadSpecialEventList(
            json_spirit::mArray{json_spirit::mObject{{"type", "zlt5_mixnmatch"},
                                                     {"id", std::string("mix_") + c.season},
                                                     {"start", weekStart},
                                                     {"end", weekStart + 7 * 24 * 3'600'000},
                                                     {"rewards", json_spirit::mArray()},
                                                     {"metadata", metadata}}});
        // Both calls are repeated for every season, so that the one manager moves from the last
        // event to the one just loaded.
        mix.SetupSKUData();
        mix.Update();
        record.m_GameType = MixNMatchGame;
        *record.GetMixNMatchInfo() = mix.GetMixNMatchInfo(0, "");
        ASSERT_EQ(record.GetMixNMatchInfo()->cycle, 2);
        const CGameRewardData reward = mix.GetRewardDataForCurrentGame();
        // Twice the bundle: 2 * 150 = 300 money and 2 * 3 = 6 tokens, the same for the three
        // seasons, so text, picture and height are all that differ.
        ASSERT_EQ(reward.ZedezoMoney, 300);
        ASSERT_EQ(reward.Tokens, 6);

        SWinScreenData packet;
        packet.Experience = 20;
        CWinScreen* popup = OpenWin(packet);
        ExpectCycleEventWin(*popup, reward, c.text, c.image, c.imageY);
        parent->KillScreen(popup);
        Frame();
    }
    WMSKUSettings::GetInstance()->Reset();
}
