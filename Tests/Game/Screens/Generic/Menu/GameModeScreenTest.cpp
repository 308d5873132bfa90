/*
 * Checks the popup in which a difficulty or a game mode is chosen for a track: the rewards and
 * locks it shows, the Sandbox purchase and the packet it builds. TrackPacket describes the track
 * and OpenModes opens the popup over the fixture's parent and waits until it stands still. Some
 * tests then press buttons and follow the child screens, while others call BuildGamePacket
 * directly to see what a game would carry. Profile, specials and events are set up before the
 * popup opens, except where a test changes a value to see the next packet follow it.
 */
#include "Game/Screens/Generic/Menu/GameModeScreen.h"

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Screens/Generic/Menu/BuyPopup.h"
#include "Game/Screens/Generic/Menu/GameModeAddonScreen.h"
#include "Game/Screens/TrackSelect/GameModeScreenPacket.h"
#include "Support/TestJson.h"
#include "Tests/Game/Screens/Generic/Menu/GameModeFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace json_spirit;

namespace
{
constexpr int64_t ModeTestDayMs = 86'400'000;

// With its defaults this is an ordinary track for one player, so each test names only the flags it
// cares about.
SGameModeScreenPacket TrackPacket(const std::string& map, bool extreme = false, bool coop = false,
                                  bool mastery = false, int32_t masteryLevel = 0)
{
    SGameModeScreenPacket packet;
    packet.mapName = map;
    packet.isExtreme = extreme;
    packet.isCoop = coop;
    packet.isMastery = mastery;
    packet.masteryLevel = masteryLevel;
    return packet;
}

// A collectible event on its day 1 whose maps are the same every day.
mObject CollectibleEventOn(const std::string& id, int64_t serverTimeMs, const std::string& map)
{
    mObject rewardData{{"reward_levels", mArray{5, 10}}, {"rewards", mArray{mObject(), mObject()}}};
    // Two lists are given, for day index 0 and 1, and both name the same track. The layout folder
    // is the one that turns up in the message about the missing reward icon.
    mObject metadata{{"value", mObject{{"rewarddata", rewardData},
                                       {"mapsOnDayIndex", MapLists({{map}, {map}})},
                                       {"uiLayoutLocation", "Assets/JSON/UILayout/"}}}};
    // The start lies one day and one second back: 86,401,000 ms divided by 86,400,000 gives day
    // index 1, with a second to spare past the change of day. The end is five days ahead, so the
    // event is running.
    return mObject{{"type", "zlt5_collectible"},
                   {"id", id},
                   {"start", serverTimeMs - ModeTestDayMs - 1000},
                   {"end", serverTimeMs + 5 * ModeTestDayMs},
                   {"rewards", mArray()},
                   {"metadata", metadata}};
}
} // namespace

class GameModeScreenTest : public GameModeTest
{
protected:
    // The default rank of 50 is above the ranks of 35 and 42 that the locks in these tests ask
    // for. The caller's packet has to live through this call, which a temporary passed as the
    // argument does.
    CGameModeScreen* OpenModes(const SGameModeScreenPacket& packet, int32_t rank = 50)
    {
        p.Profile().Rank = rank;
        auto* popup = new CGameModeScreen(&p.registry);
        popup->m_ScreenTable = table;
        Open(popup, &packet);
        EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        return popup;
    }
};

// What a win pays, shown under each difficulty: zedezo money by the track's multiplier, doubled by the
// special, a replay paying 0.4; on an extreme track experience with its word and no money icon, a
// replay paying 0.2.
TEST_F(GameModeScreenTest, RewardsFollowTheTrackTheSpecialAndTheMedalsHeld)
{
    // The base win on twin_brook Medium is 80: a replay pays 80 x 0.4 = 32 and the special pays 80
    // x 2 = 160. On the extreme track 1,500 becomes 1,500 x 0.2 = 300 on a replay. A special of
    // 1.0 means that none is added.
    const struct
    {
        const char* what;
        const char* map;
        bool extreme;
        uint32_t medals;
        float special;
        int32_t difficulty;
        const char* button;
        uint32_t reward;
        const char* text;
    } cases[] = {
        {"twin_brook Medium", "twin_brook", false, 0, 1.0f, MediumDifficulty, "Medium", 80, "$80"},
        {"twin_brook Medium replayed", "twin_brook", false, SMapProgress::MediumMedal, 1.0f, MediumDifficulty,
         "Medium", 32, "$32"},
        {"twin_brook Medium with the special at 2", "twin_brook", false, 0, 2.0f, MediumDifficulty, "Medium",
         160, "$160"},
        {"challenger_deep Easy", "challenger_deep", true, 0, 1.0f, EasyDifficulty, "Easy", 1500, "1,500 XP"},
        {"challenger_deep Easy replayed", "challenger_deep", true, SMapProgress::EasyMedal, 1.0f,
         EasyDifficulty, "Easy", 300, "300 XP"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The manager outlives each case, so without this the modifier of 2 would also reach the
        // cases after it.
        CSpecialsManager::GetInstance()->ClearSpecials();
        if (c.special != 1.0f)
        {
            SSpecial special;
            special.type = CSpecialsManager::ZedezoMoneyModify;
            special.modifier = c.special;
            CSpecialsManager::GetInstance()->AddSpecial(special, CSpecialsManager::ZedezoMoneyModify);
        }
        // This also takes away the medal of the case before. If the Medium medal stayed on
        // twin_brook, the case with the special would count as a replay and pay 160 x 0.4 = 64
        // instead of 160.
        HoldMedals(c.map, c.medals);
        CGameModeScreen* popup = OpenModes(TrackPacket(c.map, c.extreme));
        EXPECT_EQ(popup->GetReward(c.difficulty), c.reward);
        CMainButton* button = popup->GetModeButton(c.button);
        ASSERT_NE(button, nullptr);
        // The amount is searched for among the texts, so other texts on the button do not break
        // the test; on a failure the whole list is printed.
        const std::vector<std::string> texts = ButtonTexts(*button);
        EXPECT_NE(std::find(texts.begin(), texts.end(), c.text), texts.end())
            << testing::PrintToString(texts);
        EXPECT_EQ(HasMoneyIcon(*button), !c.extreme);
        popup->ClosePopup();
        ASSERT_TRUE(RunUntilGone(*parent, CGameModeScreen::ScreenName));
    }
}

// A running collectible event adds its amounts, which a held medal does not reduce; without the
// event the player's record names, the button shows no amount and the fault is reported.
TEST_F(GameModeScreenTest, CollectibleAmountsNeverShrink)
{
    CZLT5SpecialEvents events;
    events.LoadSpecialEventList(mArray{CollectibleEventOn("eggs", p.clock.serverTimeMs, "twin_brook")});
    // The popup finds the event through this id in the player's record, so it must match the id
    // loaded above.
    p.Profile().LastCollectibleEventPopup = "eggs";
    // Easy and Hard are held while Medium and Zarodazeze are not, so the loop covers amounts with
    // and without a medal. A held medal would cut the money reward, but here 1 and 3 must stay
    // whole.
    HoldMedals("twin_brook", SMapProgress::EasyMedal | SMapProgress::HardMedal);
    CGameModeScreen* popup = OpenModes(TrackPacket("twin_brook"));
    // The expected amounts stand in the order of the difficulty values, 0 to 3. The index into the
    // array is not checked, so a further difficulty needs a further number here.
    for (int32_t difficulty = 0; difficulty < CGameModeScreen::DifficultyCount; ++difficulty)
        EXPECT_EQ(popup->GetCollectibleAmount(difficulty), (std::array<uint32_t, 4>{1, 2, 3, 5}[difficulty]));
    const std::vector<std::string> hard = ButtonTexts(*popup->GetModeButton("Hard"));
    EXPECT_NE(std::find(hard.begin(), hard.end(), "x3"), hard.end());
    // The event's folder has no icon layout for its rewards: the count shows without it.
    EXPECT_TRUE(log.Contains("Couldnt find a sprite image for this reward amount "
                             "(Assets/JSON/UILayout/map_reward_1_icon.json)"));
    // The packet carries the same 3 that the Hard button shows as "x3", together with the id of
    // the event that pays it.
    EXPECT_EQ(popup->BuildGamePacket(HardDifficulty, CGameProfile::Standard)->collectibleReward, 3);
    EXPECT_EQ(popup->BuildGamePacket(HardDifficulty, CGameProfile::Standard)->collectibleEventId, "eggs");
    // There is no difficulty 7: the packet is still built, and its collectible amount is 0.
    EXPECT_EQ(popup->BuildGamePacket(7, CGameProfile::Standard)->collectibleReward, 0);

    popup->ClosePopup();
    ASSERT_TRUE(RunUntilGone(*parent, CGameModeScreen::ScreenName));
    // The event "eggs" is still loaded and still covers this track, but the record now names an id
    // that matches no event. A running event alone is therefore not enough for an amount to show.
    p.Profile().LastCollectibleEventPopup = "gone";
    CGameModeScreen* missing = OpenModes(TrackPacket("twin_brook"));
    EXPECT_TRUE(log.Contains("Collectible event not found!!!"));
    const std::vector<std::string> texts = ButtonTexts(*missing->GetModeButton("Hard"));
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "x3"), texts.end());
}

// Co-op, mastery and extreme tracks offer the four difficulties only.
TEST_F(GameModeScreenTest, OnlyOrdinaryTracksOfOnePlayerOfferTheGameModes)
{
    const struct
    {
        const char* what;
        SGameModeScreenPacket packet;
        bool modes;
    } cases[] = {
        {"ordinary", TrackPacket("z_factor"), true},
        {"co-op", TrackPacket("z_factor", false, true), false},
        {"mastery", TrackPacket("z_factor", false, false, true, 1), false},
        {"extreme", TrackPacket("challenger_deep", true), false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CGameModeScreen* popup = OpenModes(c.packet);
        for (const char* name : {"Easy", "Medium", "Hard", "Zarodazeze"})
            EXPECT_NE(popup->GetModeButton(name), nullptr) << name;
        // GetModeButton gives null for a button the popup does not have, so these modes must be
        // absent, not just locked, on co-op, mastery and extreme tracks.
        for (const char* name : {"Apopalypse", "Deflation", "Sandbox"})
            EXPECT_EQ(popup->GetModeButton(name) != nullptr, c.modes) << name;
        popup->ClosePopup();
        ASSERT_TRUE(RunUntilGone(*parent, CGameModeScreen::ScreenName));
    }
}

// At the very rank that lifts a lock the padlock opens once a profile, as the popup stands still;
// below it the button is locked with the rank it needs and a press does nothing.
TEST_F(GameModeScreenTest, RankLocksOpenWithAnAnimationOnce)
{
    // Rank 35 is the exact rank for Zarodazeze, so its padlock is the one to open. Deflation needs
    // 42 and stays locked in the same popup.
    CGameModeScreen* first = OpenModes(TrackPacket("z_factor"), 35);
    EXPECT_EQ(first->GetUnlockAnimationButton(), first->GetModeButton("Zarodazeze"));
    // The unlock is noted in the profile as soon as the popup stands still, which is what keeps
    // the second popup below from playing it again.
    EXPECT_TRUE(p.Profile().HasViewedGenericUnlock("ShownZarodazezeUnlock"));
    CMainButton* deflation = first->GetModeButton("Deflation");
    EXPECT_TRUE(deflation->GetOverlay(CMainButton::PadlockSlot)->IsVisible());
    EXPECT_EQ(ButtonTexts(*deflation), std::vector<std::string>{"Rank 42"});
    // A real choice hides the buttons while the next screen is over the popup, so buttons still
    // showing after a frame mean that the press was ignored.
    Press(*first, deflation);
    Frame();
    EXPECT_FALSE(first->AreButtonsHidden());
    first->ClosePopup();
    ASSERT_TRUE(RunUntilGone(*parent, CGameModeScreen::ScreenName));

    // Same rank and same profile as before: no button is animated now, and Zarodazeze shows no
    // padlock from the start.
    CGameModeScreen* second = OpenModes(TrackPacket("z_factor"), 35);
    EXPECT_EQ(second->GetUnlockAnimationButton(), nullptr);
    EXPECT_FALSE(second->GetModeButton("Zarodazeze")->GetOverlay(CMainButton::PadlockSlot)->IsVisible());
}

// Sandbox is bought for exactly its price. Without the money the question hides, the shop opens over
// it and nothing is spent; once the shop closes the question is back.
TEST_F(GameModeScreenTest, SandboxIsBoughtOnceWithEnoughZedezoMoney)
{
    // Exactly the price, so the purchase must go through and leave 0; the next test starts one
    // short of it.
    p.Profile().ZedezoMoney = 1500;
    CGameModeScreen* popup = OpenModes(TrackPacket("z_factor"));
    EXPECT_TRUE(popup->GetSandboxPrice()->IsVisible());
    Press(*popup, popup->GetModeButton("Sandbox"));
    auto* buy = dynamic_cast<CPopupScreenBase*>(RunUntilChild(*popup, CBuyPopupBase::ScreenName));
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(RunUntil(*buy, CPopupScreenBase::POPUP_STATIC));
    Answer(*popup, CBuyPopupBase::BuyName);
    EXPECT_EQ(p.Profile().ZedezoMoney, 0u);
    EXPECT_TRUE(p.Profile().SandboxUnlocked);
    ASSERT_TRUE(RunUntilGone(*popup, CBuyPopupBase::ScreenName));
    // The open popup has to follow the purchase without being opened again: padlock and price
    // disappear, and the unlock animation moves to the Sandbox button.
    EXPECT_FALSE(popup->GetModeButton("Sandbox")->GetOverlay(CMainButton::PadlockSlot)->IsVisible());
    EXPECT_FALSE(popup->GetSandboxPrice()->IsVisible());
    EXPECT_EQ(popup->GetUnlockAnimationButton(), popup->GetModeButton("Sandbox"));
    EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
}

TEST_F(GameModeScreenTest, SandboxWithoutTheMoneyOpensTheShopOverTheQuestion)
{
    // One short of the price of 1,500, so the same answer that bought Sandbox above must now lead
    // to the shop.
    p.Profile().ZedezoMoney = 1499;
    CGameModeScreen* popup = OpenModes(TrackPacket("z_factor"));
    Press(*popup, popup->GetModeButton("Sandbox"));
    auto* buy = dynamic_cast<CPopupScreenBase*>(RunUntilChild(*popup, CBuyPopupBase::ScreenName));
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(RunUntil(*buy, CPopupScreenBase::POPUP_STATIC));
    Answer(*popup, CBuyPopupBase::BuyName);
    // The shop is looked for among the children of the question, not of the mode popup. The
    // question therefore stays open beneath it and can be answered again once the shop is gone.
    auto* shop = dynamic_cast<CPopupScreenBase*>(RunUntilChild(*buy, "ShopPopUp"));
    ASSERT_NE(shop, nullptr);
    EXPECT_TRUE(buy->AreButtonsHidden());
    EXPECT_EQ(p.Profile().ZedezoMoney, 1499u);
    EXPECT_FALSE(p.Profile().SandboxUnlocked);
    ASSERT_TRUE(RunUntil(*shop, CPopupScreenBase::POPUP_STATIC));
    shop->ClosePopup();
    ASSERT_TRUE(RunUntilGone(*buy, "ShopPopUp"));
    EXPECT_TRUE(RunUntil(*buy, CPopupScreenBase::POPUP_STATIC));
    EXPECT_FALSE(buy->AreButtonsHidden());
}

// A choice hides the buttons and opens the add-on screen with the packet of the choice.
TEST_F(GameModeScreenTest, AChoiceOpensTheAddonScreenWithItsPacket)
{
    // Mastery level 3 is used so that the level can be followed into both the packet and the name
    // of the mode file.
    CGameModeScreen* popup = OpenModes(TrackPacket("lantern_harbour", false, false, true, 3));
    Press(*popup, popup->GetModeButton("Hard"));
    auto* addon =
        dynamic_cast<CGameModeAddonScreen*>(RunUntilChild(*popup, CGameModeScreen::AddonScreenName));
    ASSERT_NE(addon, nullptr);
    EXPECT_TRUE(popup->AreButtonsHidden());
    // The order of the files is part of the check: default rules first, then the difficulty, then
    // the mode, and the track's own file last.
    EXPECT_EQ(addon->GetGamePacket().modeFiles,
              (std::vector<std::string>{"Default/Default.mode", "Difficulty/Hard.mode", "Modes/Mastery3.mode",
                                        "Maps/lantern_harbour.mode"}));
    EXPECT_TRUE(addon->GetGamePacket().masteryEnabled);
    EXPECT_EQ(addon->GetGamePacket().masteryLevel, 3u);
    ASSERT_TRUE(RunUntil(*addon, CPopupScreenBase::POPUP_STATIC));
    addon->ClosePopup();
    ASSERT_TRUE(RunUntilGone(*popup, CGameModeScreen::AddonScreenName));
    EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
    EXPECT_FALSE(popup->AreButtonsHidden());
}

// A running hunt joins a standard game on a track of its rotation once its cooldown, on the game
// clock, is over: its round drawn from its range, its prizes, doubled where nothing can be bought.
TEST_F(GameModeScreenTest, AHuntJoinsAStandardGameOnceItsCooldownIsOver)
{
    const mObject rules{{"Rules", mObject{{"TargetRound", 60}}}};
    // Each condition of the hunt is met by the popup opened below: rank 20 against the 10 it
    // needs, and z_factor in its rotation. Prizes are given for Medium alone, so the packets are
    // built with that difficulty.
    const mObject hunt{
        {"rankUnlock", 10},
        {"mapsRotation", MapLists({{"z_factor"}})},
        {"roundRangeMin", 30},
        {"roundRangeMax", 40},
        {"respawnTimerSecs", 600},
        {"additionalRules", rules},
        {"rewardTiers",
         mObject{{"Medium", mObject{{"mmAvailable", 100}, {"mmMinDrop", 5}, {"mmMaxDrop", 9}}}}}};
    CZLT5SpecialEvents events;
    events.LoadSpecialEventList(mArray{mObject{{"type", "zlt5_puffethunt"},
                                               {"id", "golden"},
                                               {"start", p.clock.serverTimeMs - ModeTestDayMs},
                                               {"end", p.clock.serverTimeMs + ModeTestDayMs},
                                               {"rewards", mArray()},
                                               {"metadata", hunt}}});
    // This timer counts milliseconds, while the cooldown of 600 and the hunt's start time count
    // seconds: 10,000,000 ms is 10,000 s.
    p.Profile().Timers.OfflineTimer = 10'000'000; // the game clock at 10,000 s
    CGameModeScreen* popup = OpenModes(TrackPacket("z_factor"), 20);

    const auto packet = popup->BuildGamePacket(MediumDifficulty, CGameProfile::Standard);
    EXPECT_EQ(packet->puffetHuntEventId, "golden");
    // The round is drawn at random, so the test checks its bounds: 30 can come up, while 40 is
    // already outside, which leaves 30 to 39.
    EXPECT_GE(packet->puffetHuntRound, 30);
    EXPECT_LT(packet->puffetHuntRound, 40);
    EXPECT_EQ(packet->puffetHuntType, static_cast<int32_t>(PuffetType::Golden));
    // The award and the two ends of the drop range come from the Medium tier: 100 available,
    // dropped in amounts from 5 to 9.
    EXPECT_EQ(packet->puffetHuntMMAward, 100);
    EXPECT_EQ(packet->puffetHuntMMRangeX, 5.0f);
    EXPECT_EQ(packet->puffetHuntMMRangeY, 9.0f);
    EXPECT_EQ(packet->puffetHuntRespawnTime, 600);
    EXPECT_EQ(packet->additionalRules, rules);
    EXPECT_TRUE(packet->HasPuffetHunt());

    // The same track, rank and time give no hunt in Deflation, so the game mode alone keeps it
    // out.
    EXPECT_FALSE(popup->BuildGamePacket(MediumDifficulty, CGameProfile::Deflation)->HasPuffetHunt());
    // The popup stays open while purchases are switched off, so the store must be asked anew for
    // each packet: 100 x 2 = 200.
    store.m_bPurchasesEnabled = false;
    EXPECT_EQ(popup->BuildGamePacket(MediumDifficulty, CGameProfile::Standard)->puffetHuntMMAward, 200);
    // The hunt now starts at the current game time of 10,000 s, so its cooldown runs until 10,600
    // s and the next packet must come without it.
    p.Profile().PuffetHunt.StartTime = 10'000;
    EXPECT_FALSE(popup->BuildGamePacket(MediumDifficulty, CGameProfile::Standard)->HasPuffetHunt());
}
