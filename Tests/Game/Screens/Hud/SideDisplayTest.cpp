/*
 * Checks when the co-op HUD's side display is visible and which events hide it. The fixture opens
 * a co-op game and reaches the display through the phone HUD. The tests send game events by hand
 * and read the visibility straight afterwards, with no frame in between. Games outside co-op get
 * no display at all.
 */
#include "Game/Screens/Hud/SideDisplay.h"

#include "Game/Events/PopupEvents.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Hud/GameHudScreen.h"
#include "Math/MathHelper.h"
#include "Support/GameScreenWorld.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// A co-op game on TestMap as the left-hand player, its HUD's side display over the left half.
class SideDisplayTest : public testing::Test
{
protected:
    SideDisplayTest() : game(world.Open(CoopPacket())) {}
    static SGameScreenPacket CoopPacket()
    {
        SGameScreenPacket packet = GameScreenWorld::Packet(StandardGame);
        packet.isCoop = true;
        return packet;
    }
    // Null has two causes: the HUD is not the phone one, or it has no side display.
    CSideDisplay* Display() const
    {
        auto* hud = dynamic_cast<CGameHudScreen_Phone*>(game.FindChildScreen(CGameScreen::HudScreenName));
        return hud ? hud->GetSideDisplay() : nullptr;
    }

    // Must stay declared before game, which is bound to the screen this world opens during
    // construction.
    GameScreenWorld world;
    CGameScreen& game;
};

TEST_F(SideDisplayTest, ItCoversTheLocalHalfUntilThePlayerActs)
{
    CSideDisplay* display = Display();
    ASSERT_NE(display, nullptr) << "the HUD of a co-op game makes it";
    EXPECT_TRUE(display->IsVisible());
    // Area 0 is the local player's. The display sits at its centre in whole points, so a half from
    // 0 to 284 would put it at x 142.
    const SPlayArea half = game.GetPlayAreaBounds(0);
    EXPECT_EQ(display->GetXY(), CVec2(MathHelper::Round((half.MinX + half.MaxX) * 0.5f),
                                      MathHelper::Round((half.MinY + half.MaxY) * 0.5f)));

    // The constructor's argument tells the players apart: 1 is the partner and 0 the local player.
    CBaseTower partners(1);
    world.events.SendEvent(CTowerSpawnedEvent(&partners));
    EXPECT_TRUE(display->IsVisible()) << "the partner's first tower keeps it";
    CBaseTower own(0);
    world.events.SendEvent(CTowerSpawnedEvent(&own));
    EXPECT_FALSE(display->IsVisible());
    world.events.SendEvent(CTowerSpawnedEvent(&partners));
    EXPECT_FALSE(display->IsVisible()) << "hidden for good";
}

TEST_F(SideDisplayTest, TheFirstRoundOrTheDisconnectHideIt)
{
    const std::function<void(CEventManager&)> hiders[] = {
        [](CEventManager& events) { events.SendEvent(CRoundStartedEvent(1, 0.0f)); },
        [](CEventManager& events) { events.SendEvent(CDisconnectGameEvent("gone")); },
    };
    // Each event gets a fresh world. In a shared one the first event would already have hidden the
    // display, and the second would pass without doing anything.
    for (const auto& hide : hiders)
    {
        GameScreenWorld other;
        CGameScreen& coop = other.Open(CoopPacket());
        auto* hud = dynamic_cast<CGameHudScreen_Phone*>(coop.FindChildScreen(CGameScreen::HudScreenName));
        ASSERT_NE(hud, nullptr);
        ASSERT_NE(hud->GetSideDisplay(), nullptr);
        hide(other.events);
        EXPECT_FALSE(hud->GetSideDisplay()->IsVisible());
    }
}

TEST(SideDisplayAloneTest, OnlyCoopGamesHaveIt)
{
    GameScreenWorld world;
    CGameScreen& game = world.Open(GameScreenWorld::Packet(StandardGame));
    auto* hud = dynamic_cast<CGameHudScreen_Phone*>(game.FindChildScreen(CGameScreen::HudScreenName));
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->GetSideDisplay(), nullptr);
}
} // namespace
