#include "Game/Screens/Generic/Menu/PuffetvasionScreen.h"

#include "Game/Screens/EndOfGame/WinScreen.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/GameScreenPacket.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "Support/PuffetvasionWorld.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <gtest/gtest.h>

using namespace json_spirit;

namespace
{
class PuffetvasionScreenTest : public EndOfGameTest
{
protected:
    PuffetvasionScreenTest()
    {
        p.registry.m_pPuffetvasionManager = &invasion;
        invasion.SetSystemPointers(&p.registry);
        p.clock.serverTimeMs = InvasionStartMs + 9 * InvasionHourMs;
        WMSKUSettings::GetInstance()->Reset();
        Settings(json_spirit::write(mObject{{"globalRewardSelectors", InvasionRewardSelectors()}}));
        invasion.SetupSKUData();
        invasion.LoadFromProfile();
    }
    ~PuffetvasionScreenTest() override
    {
        parent->DestroyScreenTree();
        parent = new PopupParent();
        p.registry.m_pPuffetvasionManager = nullptr;
        WMSKUSettings::GetInstance()->Reset();
    }
    void RunEvent(const SInvasionEventSpec& spec = {})
    {
        events.LoadSpecialEventList(mArray{InvasionEventJson(spec)});
        invasion.Update();
    }
    CPuffetvasionScreen* OpenInvasion()
    {
        auto* popup = Open(new CPuffetvasionScreen(&p.registry), nullptr);
        EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        return popup;
    }
    static size_t ShownTicks(const CPuffetvasionScreen& popup)
    {
        return static_cast<size_t>(std::count_if(popup.GetTicks().begin(), popup.GetTicks().end(),
                                                 [](const CSprite* tick) { return tick->IsVisible(); }));
    }
    CZLT5SpecialEvents events;
    CPuffetvasionManager invasion;
};
} // namespace

// Prizes seen before show at once; each newly won one pops in after the last, and the bar fills from
// the prizes seen to the prizes won.
TEST_F(PuffetvasionScreenTest, TicksAndTheBarMoveFromThePrizesSeenToThePrizesWon)
{
    RunEvent();
    const struct
    {
        const char* name;
        int32_t highestRound;
        int32_t seen;
        size_t atOnce;
        size_t later;
        int32_t seenAfter;
    } cases[] = {
        {"round 22 after two prizes seen", 22, 2, 3, 4, 3},
        {"no prize round", 3, -1, 0, 0, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        p.Profile().Puffetvasion.HighestRound = c.highestRound;
        p.Profile().Puffetvasion.PrizeIndexSeen = c.seen;
        auto* popup = Open(new CPuffetvasionScreen(&p.registry), nullptr);
        const float length = popup->GetProgressLength();
        EXPECT_EQ(ShownTicks(*popup), c.atOnce);
        EXPECT_FLOAT_EQ(popup->GetProgressTime(), length / 7.0f * static_cast<float>(c.seen + 1));
        EXPECT_FLOAT_EQ(popup->GetProgressTarget(), length / 7.0f * static_cast<float>(c.seenAfter + 1));
        EXPECT_EQ(p.Profile().Puffetvasion.PrizeIndexSeen, c.seenAfter);
        for (int i = 0; i < 48; ++i) // 0.75 s
            Frame();
        EXPECT_EQ(ShownTicks(*popup), c.later);
        popup->ClosePopup();
        ASSERT_TRUE(RunUntilGone(*parent, CPuffetvasionScreen::ScreenName));
    }
}

// Each newly won prize's tick waits its turn, 0.5 s after the opening and 0.4 s after the one
// before, then pops in, growing and fading in over 0.25 s.
TEST_F(PuffetvasionScreenTest, EachNewTickPopsInOnItsOwnDelay)
{
    RunEvent();
    p.Profile().Puffetvasion.HighestRound = 22;
    p.Profile().Puffetvasion.PrizeIndexSeen = 0;
    auto* popup = Open(new CPuffetvasionScreen(&p.registry), nullptr);
    ASSERT_EQ(popup->GetTicks().size(), 7u);
    const CSprite& first = *popup->GetTicks()[0];
    EXPECT_TRUE(first.IsVisible());
    EXPECT_FLOAT_EQ(first.GetScale().x, 1.0f);
    const struct
    {
        float at;
        size_t shown;
        bool lastGrowing;
    } steps[] = {
        {0.45f, 1, false}, {0.55f, 2, true}, {0.85f, 2, false},
        {0.95f, 3, true},  {1.25f, 3, false}, {1.35f, 4, true},
    };
    float elapsed = 0.0f;
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.at);
        for (; elapsed < step.at; elapsed += Step)
            Frame();
        EXPECT_EQ(ShownTicks(*popup), step.shown);
        const CSprite& last = *popup->GetTicks()[step.shown - 1];
        if (step.lastGrowing)
            EXPECT_LT(last.GetScale().x, 1.0f);
        else
        {
            EXPECT_FLOAT_EQ(last.GetScale().x, 1.0f);
            EXPECT_FLOAT_EQ(last.GetAlpha(0), 1.0f);
        }
    }
    for (; elapsed < 1.7f; elapsed += Step)
        Frame();
    for (size_t tick = 0; tick < 4; ++tick)
    {
        EXPECT_FLOAT_EQ(popup->GetTicks()[tick]->GetScale().x, 1.0f) << tick;
        EXPECT_FLOAT_EQ(popup->GetTicks()[tick]->GetAlpha(0), 1.0f) << tick;
    }
    EXPECT_EQ(ShownTicks(*popup), 4u);
}

// Twelve boxes at most, by tower index; an agent count over 999 reads "999+"; a locked tower has no
// count.
TEST_F(PuffetvasionScreenTest, TheAllowedTowersFillTwelveBoxes)
{
    SInvasionEventSpec spec;
    spec.towers.clear();
    for (size_t i = 0; i < 13; ++i)
        spec.towers.push_back(TowerType::Names[12 - i]);
    RunEvent(spec);
    p.Profile().UnlockTower(BitOfName(TowerType::Names, TowerType::Names[0]));
    p.Profile().AddToTowerInventory(BitOfName(TowerType::Names, TowerType::Names[0]), 1500);
    CPuffetvasionScreen* popup = OpenInvasion();
    EXPECT_EQ(popup->CountTowerBoxes(), 12u);
    EXPECT_EQ(popup->GetTowerCounts(), (std::vector<std::string>{"999+"}));
}

// The game of the day: the invasion mode on the event's track with the day's towers and every flag
// above the tower types; the profile keeps the day it is played for.
TEST_F(PuffetvasionScreenTest, TheGamePacketCarriesTheDaysTowers)
{
    p.clock.serverTimeMs = InvasionStartMs + 30 * InvasionHourMs;
    RunEvent();
    CPuffetvasionScreen* popup = OpenInvasion();
    const std::unique_ptr<SGameScreenPacket> packet = popup->CreateGamePacket();
    EXPECT_EQ(packet->gameType, PuffetvasionGame);
    EXPECT_EQ(packet->mapName, "zedezo_lane");
    EXPECT_EQ(packet->puffetvasionEventId, "invasion_week");
    EXPECT_EQ(packet->modeFiles,
              (std::vector<std::string>{"Default/Default.mode", "Difficulty/Easy.mode", "Modes/Puffetvasion.mode"}));
    EXPECT_EQ(packet->allowedTowers, CPuffetvasionScreen::NonTowerFlags |
                                         BitOfName(TowerType::Names, "ZodaZuzeve") |
                                         BitOfName(TowerType::Names, "TackTower"));
    EXPECT_EQ(p.Profile().Puffetvasion.AttemptDayIndex, 1);
}

// Play with no tower of the day unlocked: the alert opens and the popup closes; the event's end
// closes it too.
TEST_F(PuffetvasionScreenTest, LockedTowersAlertAndTheEventsEndCloses)
{
    RunEvent();
    p.Profile().UnlockedTowers.clear();
    CPuffetvasionScreen* popup = OpenInvasion();
    Answer(*popup, "play");
    EXPECT_NE(manager->FindChildScreen("AlertScreen"), nullptr);
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
    ASSERT_TRUE(RunUntilGone(*parent, CPuffetvasionScreen::ScreenName));

    CPuffetvasionScreen* again = OpenInvasion();
    events.LoadSpecialEventList(mArray());
    Frame();
    EXPECT_EQ(again->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
}

// The win popup of an invasion game shows the prizes reached since those the invasion popup showed
// won, in place of the game's own money and tokens (prize k pays 2^k; the prize rounds are 5 to 50, so
// round 22 reaches prize 3, and round 60 goes past the seventh, whose prize comes once).
TEST_F(PuffetvasionScreenTest, TheWinPopupShowsThePrizesReachedSinceThoseSeen)
{
    RunEvent();
    record.m_GameType = PuffetvasionGame;
    const struct
    {
        int32_t highestRound;
        int32_t seen;
        uint32_t money;
    } cases[] = {{22, 0, 2 + 4 + 8}, {22, 3, 0}, {60, 5, 64}, {3, -1, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.highestRound) + " after " + std::to_string(c.seen));
        p.Profile().Puffetvasion.HighestRound = c.highestRound;
        p.Profile().Puffetvasion.PrizeIndexSeen = c.seen;
        SWinScreenData packet;
        packet.ZedezoMoney = 77;
        packet.Tokens = 3;
        auto* popup = Open(new CWinScreen(&p.registry), &packet);
        EXPECT_EQ(popup->GetPacket().ZedezoMoney, c.money);
        EXPECT_EQ(popup->GetPacket().Tokens, 0u);
        EXPECT_EQ(popup->GetItemCount(), c.money > 0 ? 1u : 0u);
        parent->KillScreen(popup);
        Frame();
    }
}
