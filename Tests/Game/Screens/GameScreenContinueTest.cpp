/*
 * Opens a game saved at round 3, sets its lives to zero and takes the Continue purchase through
 * the game-over popup and the buy popup to the loading screen. No main loop runs, so the test
 * drives the screens by hand in two stages: first the transitions and the popup tree, then the
 * loading screen alone. The old HUD must live until the cover reaches its loading state. By then
 * the game must have a new HUD and its lives and cash topped up from the saved values.
 */
#include "Game/Screens/GameScreen.h"

#include "BaseApplication/GameTime.h"
#include "BaseApplication/ScreenManager.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/EndOfGame/GameOverScreen.h"
#include "Game/Screens/Generic/Menu/BuyPopup.h"
#include "Game/Screens/InGamePopupData.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Support/GameScreenWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
constexpr char ContinueBuyPopup[] = "BuyPopup";

// A press of the popup's button of that name.
void Press(CBaseScreen& popup, CInput& input, const std::string& name)
{
    CSpriteButton button(&input, name, nullptr, false, 0.0f, 0.0f);
    SButtonCB callback;
    // The cast is to a reference, so a popup that takes no button presses throws here instead of
    // letting the press go unnoticed.
    dynamic_cast<IButtonDelegate&>(popup).ButtonPressed(&button, callback);
}
} // namespace

// A lost game bought back from its save, from the game-over popup's Continue on: the loading screen
// covers the display while the game is rebuilt, the old HUD and its game-over popup going with the
// old game, and lifts only after.
TEST(GameScreenContinue, TheGameIsRebuiltWhileTheLoadingScreenCoversIt)
{
    GameScreenWorld world;
    world.SaveAtRound(StandardGame, 3);
    SGameScreenPacket packet = GameScreenWorld::Packet(StandardGame);
    packet.isNewGame = false;
    CGameScreen& game = world.Open(packet, GetGameScreens());
    ASSERT_EQ(game.GetGameProfile()->m_CurrentRound, 3);
    CPlayerProfileV1& player = *world.registry->m_pPlayerProfile;
    // Twenty over the price: one charge leaves exactly 20, which a second charge could not.
    player.ZedezoMoney = CGameOverScreen::ContinuePrice + 20;
    // Read before the lives are zeroed, because the rebuilt game is measured against the save:
    // these lives plus 100 and this cash plus 5000.
    const int32_t savedLives = game.GetGameProfile()->m_Health;
    const double savedCash = game.GetGameProfile()->m_Cash;
    game.GetGameProfile()->m_Health = 0;
    CBaseScreen* lostHud = game.GetHud();
    ASSERT_NE(lostHud, nullptr);
    auto* manager = new CScreenManager(world.services);
    world.registry->m_pScreenManager = manager;
    SGameOverScreenPacket lost;
    lost.GameType = StandardGame;
    // The popup as the HUD opens it, its buy popup made from the game's screens.
    auto* over = new CGameOverScreen(world.registry.get());
    over->m_ScreenTable = game.m_ScreenTable;
    lostHud->AddChildScreen(over, &lost, 0, -1.0f);
    over->Start();
    GameTime time;
    time.deltaSeconds = 1.0f / 16.0f;
    auto popupFrame = [&]
    {
        world.transitions.Process(time.deltaSeconds);
        over->ProcessScreenTree(time);
    };
    // At 1/16 s a frame, 120 frames give the popup 7.5 s to settle; the bound makes a stuck popup
    // fail a later check instead of hanging the test.
    for (int i = 0; i < 120 && over->GetPopupState() != CPopupScreenBase::POPUP_STATIC; ++i)
        popupFrame();
    ASSERT_NE(over->GetContinueButton(), nullptr);
    Press(*over, world.input, "Continue");
    for (int i = 0; i < 120 && !over->FindChildScreen(ContinueBuyPopup); ++i)
        popupFrame();
    auto* buy = dynamic_cast<CBuyPopupBase*>(over->FindChildScreen(ContinueBuyPopup));
    ASSERT_NE(buy, nullptr);
    if (buy->GetState() != CBaseScreen::STATE_RUNNING)
        buy->Start();
    for (int i = 0; i < 120 && buy->GetPopupState() != CPopupScreenBase::POPUP_STATIC; ++i)
        popupFrame();
    SButtonCB tap;
    buy->ButtonPressed(buy->GetBuyButton(), tap);
    EXPECT_EQ(player.ZedezoMoney, 20u);

    auto* loading = dynamic_cast<CTransitionScreen*>(manager->FindChildScreen(CTransitionScreen::ScreenName));
    ASSERT_NE(loading, nullptr);
    if (loading->GetState() != CBaseScreen::STATE_RUNNING)
        loading->Start();
    auto frame = [&] { loading->Process(time); };

    // The HUD is checked before each frame, so a rebuild that began while the cover was still
    // closing would be caught.
    for (int i = 0; i < 60 && loading->GetTransitionState() < CTransitionScreen::TRANSITION_LOADING; ++i)
    {
        EXPECT_NE(lostHud->GetState(), CBaseScreen::STATE_KILLED) << "nothing changes before the cover";
        frame();
    }
    ASSERT_EQ(loading->GetTransitionState(), CTransitionScreen::TRANSITION_LOADING);
    EXPECT_EQ(lostHud->GetState(), CBaseScreen::STATE_KILLED);
    EXPECT_EQ(over->GetState(), CBaseScreen::STATE_KILLED);
    EXPECT_EQ(game.GetGameProfile()->m_Health, savedLives + 100);
    EXPECT_EQ(game.GetGameProfile()->m_Cash, savedCash + 5000.0);
    EXPECT_NE(game.GetHud(), lostHud);

    for (int i = 0; i < 120 && loading->GetState() != CBaseScreen::STATE_KILLED; ++i)
        frame();
    EXPECT_EQ(loading->GetState(), CBaseScreen::STATE_KILLED) << "the cover lifts once the game is back";
    EXPECT_EQ(player.ZedezoMoney, 20u) << "charged once";

    // The registry lets go of the manager before its tree is destroyed, so nothing can reach it
    // through the registry while it goes down.
    world.registry->m_pScreenManager = nullptr;
    manager->DestroyScreenTree();
}
