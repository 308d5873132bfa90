#include "Game/Screens/GameScreen.h"

#include "BaseApplication/GameTime.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/EndOfGame/GameOverScreen.h"
#include "Game/Screens/EndOfGame/InGamePopupSupport.h"
#include "Game/Screens/InGamePopupData.h"
#include "Game/Screens/TransitionScreen.h"
#include "Support/GameScreenWorld.h"

#include <gtest/gtest.h>

// A lost game bought back from its save: the loading screen covers the display while the game is
// rebuilt, the old HUD and its game-over popup going with the old game, and lifts only after.
TEST(GameScreenContinue, TheGameIsRebuiltWhileTheLoadingScreenCoversIt)
{
    GameScreenWorld world;
    world.SaveAtRound(StandardGame, 3);
    SGameScreenPacket packet = GameScreenWorld::Packet(StandardGame);
    packet.isNewGame = false;
    CGameScreen& game = world.Open(packet);
    ASSERT_EQ(game.GetGameProfile()->m_CurrentRound, 3);
    const int32_t savedLives = game.GetGameProfile()->m_Health;
    const double savedCash = game.GetGameProfile()->m_Cash;
    game.GetGameProfile()->m_Health = 0;
    CBaseScreen* lostHud = game.GetHud();
    ASSERT_NE(lostHud, nullptr);
    SGameOverScreenPacket lost;
    lost.GameType = StandardGame;
    ASSERT_TRUE(OpenInGamePopup(lostHud, game.m_ScreenTable, CGameOverScreen::ScreenName,
                                world.registry.get(), &lost));

    auto* manager = new CScreenManager(world.services);
    world.registry->m_pScreenManager = manager;
    StartLoadingScreen(world.registry.get(), &game.PrepareContinueAfterLoss(CGameOverScreen::ContinuePrice),
                       CTransitionScreen::Priority);
    auto* loading = dynamic_cast<CTransitionScreen*>(manager->FindChildScreen(CTransitionScreen::ScreenName));
    ASSERT_NE(loading, nullptr);
    if (loading->GetState() != CBaseScreen::STATE_RUNNING)
        loading->Start();
    GameTime time;
    time.deltaSeconds = 1.0f / 16.0f;
    auto frame = [&] { loading->Process(time); };

    for (int i = 0; i < 60 && loading->GetTransitionState() < CTransitionScreen::TRANSITION_LOADING; ++i)
    {
        EXPECT_NE(lostHud->GetState(), CBaseScreen::STATE_KILLED) << "nothing changes before the cover";
        frame();
    }
    ASSERT_EQ(loading->GetTransitionState(), CTransitionScreen::TRANSITION_LOADING);
    EXPECT_EQ(lostHud->GetState(), CBaseScreen::STATE_KILLED);
    EXPECT_EQ(lostHud->FindChildScreen(CGameOverScreen::ScreenName)->GetState(), CBaseScreen::STATE_KILLED);
    EXPECT_EQ(game.GetGameProfile()->m_Health, savedLives + 100);
    EXPECT_EQ(game.GetGameProfile()->m_Cash, savedCash + 5000.0);
    EXPECT_NE(game.GetHud(), lostHud);

    for (int i = 0; i < 120 && loading->GetState() != CBaseScreen::STATE_KILLED; ++i)
        frame();
    EXPECT_EQ(loading->GetState(), CBaseScreen::STATE_KILLED) << "the cover lifts once the game is back";

    world.registry->m_pScreenManager = nullptr;
    manager->DestroyScreenTree();
}
