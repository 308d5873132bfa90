#include "BaseApplication/ScreenManager.h"
#include "Game/Factories/GameRules.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/TrackKeys.h"
#include "Game/Screens/EndOfGame/CoopWinScreen.h"
#include "Game/Screens/EndOfGame/PauseScreen.h"
#include "Game/Screens/EndOfGame/WinScreen.h"
#include "Game/Screens/Generic/Menu/TrackListPopup.h"
#include "Game/Screens/InGamePopupData.h"
#include "Graphics/Management/TextureManager.h"
#include "Loc/Loc.h"
#include "Support/GoldenImage.h"
#include "Support/HeadlessApp.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

namespace
{
// The end-of-game and co-op popups drawn from the shipped sheets, fonts and English texts on a 480 × 320
// phone, over a game record of zedezo_lane on Easy, each compared with its golden picture once it
// stands still.
class EndOfGamePopupsTest : public ContentScreenTest
{
protected:
    EndOfGamePopupsTest() : ContentScreenTest(480, 320) {}

    void SetUp() override
    {
        ContentScreenTest::SetUp();
        app.SetupSprites();
        app.m_pTextureManager->LoadTextureXMLFile("Assets/Textures/FullSpriteInfo.xml", false);
        ASSERT_TRUE(app.m_pLoc->LoadLanguage("en", true));
        app.m_pLoc->SetLanguage("en", true);
        app.SetupFonts();
        p.registry.m_pLoc = app.m_pLoc;
        p.registry.m_pInput = app.m_pInput;
        p.registry.m_pTransitions = app.m_pTransitions;
        p.registry.m_pScreenManager = app.m_pScreenManager;
        p.registry.m_pTextureManager = app.m_pTextureManager;
        p.registry.m_pFontManager = app.m_pFontManager;
        p.registry.m_pGameProfile = &record;
        p.registry.m_pGameRules = &rules;
        p.registry.m_pRoundManager = &rounds;
        record.m_MapName = "zedezo_lane";
    }
    void TearDown() override
    {
        // The popups go with the application, over the registry.
        ContentScreenTest::TearDown();
        // The registry keeps only what it made.
        p.registry.m_pLoc = nullptr;
        p.registry.m_pInput = nullptr;
        p.registry.m_pTransitions = nullptr;
        p.registry.m_pScreenManager = nullptr;
        p.registry.m_pTextureManager = nullptr;
        p.registry.m_pFontManager = nullptr;
        p.registry.m_pGameProfile = nullptr;
        p.registry.m_pGameRules = nullptr;
        p.registry.m_pRoundManager = nullptr;
    }

    // Adds the popup over the screen manager and runs frames until it stands, then for the
    // seconds given.
    void ShowPopup(CPopupScreenBase* popup, const IScreenData* data, float seconds)
    {
        app.m_pScreenManager->AddChildScreen(popup, data, 0, -1.0f);
        for (int frame = 0; frame < 600 && popup->GetPopupState() != CPopupScreenBase::POPUP_STATIC; ++frame)
            Frame();
        ASSERT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
        for (float t = 0.0f; t < seconds; t += 1.0f / 60.0f)
            Frame();
    }

    ProfileRegistry p;
    SGameRulesInfo rulesInfo;
    CGameRules rules{rulesInfo};
    CGameProfile record{&p.registry};
    CRoundManager rounds{&p.registry};
};
} // namespace

TEST_F(EndOfGamePopupsTest, ThePausePopupMatchesItsGolden)
{
    ShowPopup(new CPauseScreen(&p.registry), nullptr, 0.5f);
    EXPECT_TRUE(MatchesGolden(frame.Keep("pause_popup"), "pause_popup", 8, 0.01));
}

TEST_F(EndOfGamePopupsTest, AWinWithFourRewardsMatchesItsGolden)
{
    SWinScreenData packet;
    packet.MedalFlags = 1;
    packet.ZedezoMoney = 50;
    packet.Experience = 20;
    packet.Tokens = 2;
    // The items come one after another; then the buttons pop in.
    ShowPopup(new CWinScreen(&p.registry), &packet, 4.0f);
    EXPECT_TRUE(MatchesGolden(frame.Keep("win_popup_four_rewards"), "win_popup_four_rewards", 8, 0.01));
}

// The shipped co-op list's first track with the bronze, gold and reverse co-op medals on its pins.
TEST_F(EndOfGamePopupsTest, TheCoopMedalsListMatchesItsGolden)
{
    p.Profile().GetOrCreateMapProgress(GetCoopTrackName("z_factor")) = {
        .HasBronze = true, .HasGold = true, .HasReverse = true};
    ShowPopup(new CTrackListPopup(&p.registry), nullptr, 0.5f);
    EXPECT_TRUE(MatchesGolden(frame.Keep("coop_medals_list"), "coop_medals_list", 8, 0.01));
}

// The partner named in the subtitle, the three rewards in one row.
TEST_F(EndOfGamePopupsTest, ACoopWinWithThreeRewardsMatchesItsGolden)
{
    SWinScreenData packet;
    packet.MedalFlags = 8;
    packet.ZedezoMoney = 300;
    packet.Tokens = 1;
    record.m_PartnerName = "SAM";
    ShowPopup(new CCoopWinScreen(&p.registry), &packet, 4.0f);
    EXPECT_TRUE(MatchesGolden(frame.Keep("coop_win_three_rewards"), "coop_win_three_rewards", 8, 0.01));
}
