/*
 * Plays the add-on popup the way a player would and checks what it leaves in the game packet, the
 * profile and the save. OpenAddons turns a choice into a packet, opens the popup over the
 * fixture's parent and runs frames until it stands still. The tests then press buttons, answer the
 * child popups that appear and run frames until an expected screen has come or gone. The popups of
 * one test share its profile and its screen table, so a rank, a balance or a table change must be
 * in place before the step that depends on it.
 */
#include "Game/Screens/Generic/Menu/GameModeAddonScreen.h"

#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Screens/Generic/Menu/BuyPopup.h"
#include "Game/Screens/Generic/Menu/CoopHostPrivateGameScreen.h"
#include "Game/Screens/Generic/Menu/GameModeAddonScreenPacket.h"
#include "Game/Screens/NewGamePacket.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/TransitionScreen.h"
#include "Tests/Game/Screens/Generic/Menu/GameModeFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class GameModeAddonScreenTest : public GameModeTest
{
protected:
    // Opens the popup with the flags of the choice repeated in its own packet. The default rank of
    // 50 lies above the rank 10 that Reverse needs, so tests that are not about ranks meet no such
    // lock. The packet points at a game owned by a local here, so both must live until the popup
    // has been opened. The state is checked with EXPECT_TRUE because gtest's fatal assertions need
    // a function that returns void.
    CGameModeAddonScreen* OpenAddons(const SNewGameChoice& choice, bool extreme = false, int32_t rank = 50)
    {
        p.Profile().Rank = rank;
        const auto game = MakeNewGamePacket(choice);
        SGameModeAddonScreenPacket packet;
        packet.gamePacket = game.get();
        packet.isExtreme = extreme;
        packet.isCoop = choice.coop;
        packet.isMastery = choice.mastery;
        packet.masteryLevel = choice.masteryLevel;
        auto* popup = new CGameModeAddonScreen(&p.registry);
        // The popup gets the table before it is opened, so a test that takes a screen out has to
        // do so before calling OpenAddons.
        popup->m_ScreenTable = table;
        Open(popup, &packet);
        EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        return popup;
    }
    // Writes a save on a different track from the one the tests then start. A failed ASSERT_TRUE
    // leaves this helper but not the test that called it, so the test would go on without its
    // save.
    void SaveGame()
    {
        CGameProfile saved(&p.registry);
        saved.m_MapName = "zedezo_lane";
        ASSERT_TRUE(saved.Save());
    }
    bool HasSave() const { return CGameProfile::HasValidSave(p.t.io.get(), StandardGame); }
    // Takes the game screen out of the fixture's table, so that a popup opened afterwards has no
    // entry from which to make it. Names are compared as strings, by content and not by address.
    void LeaveOutGameScreen()
    {
        std::erase_if(table, [](const SScreenEntry& entry)
                      { return std::string(entry.Name) == CGameModeAddonScreen::GameScreenName; });
    }
};

// Below rank 10 Reverse and Classic are locked with the rank they need and cannot be switched on;
// from it they switch, and the choice lasts for the next game.
TEST_F(GameModeAddonScreenTest, ReverseAndClassicOpenAtRankTen)
{
    CGameModeAddonScreen* low = OpenAddons({.mapName = "z_factor", .difficulty = EasyDifficulty}, false, 9);
    CMainButton* reverse = low->GetAddonButton(CGameModeAddonScreen::ReverseAddon);
    EXPECT_TRUE(reverse->GetOverlay(CMainButton::PadlockSlot)->IsVisible());
    EXPECT_EQ(ButtonTexts(*reverse), std::vector<std::string>{"Rank 10"});
    // The press on the locked button must leave no trace in any of the three places a switch
    // shows: the packet, the lamp and the profile.
    Press(*low, reverse);
    EXPECT_FALSE(low->GetGamePacket().reverseEnabled);
    EXPECT_FALSE(low->IsLampOn(CGameModeAddonScreen::ReverseAddon));
    EXPECT_FALSE(p.Profile().m_bReverseActive);
    low->ClosePopup();
    ASSERT_TRUE(RunUntilGone(*parent, CGameModeAddonScreen::ScreenName));

    // Rank 10 is the exact boundary: 9 was still locked above, and 10 must already switch.
    CGameModeAddonScreen* ranked =
        OpenAddons({.mapName = "z_factor", .difficulty = EasyDifficulty}, false, 10);
    Press(*ranked, ranked->GetAddonButton(CGameModeAddonScreen::ReverseAddon));
    EXPECT_TRUE(ranked->GetGamePacket().reverseEnabled);
    EXPECT_TRUE(ranked->IsLampOn(CGameModeAddonScreen::ReverseAddon));
    EXPECT_TRUE(p.Profile().m_bReverseActive);
    ranked->ClosePopup();
    ASSERT_TRUE(RunUntilGone(*parent, CGameModeAddonScreen::ScreenName));
    // This popup is given a fresh choice that says nothing of Reverse, so a lit lamp here can only
    // come from the profile the earlier press changed.
    EXPECT_TRUE(OpenAddons({.mapName = "z_factor", .difficulty = EasyDifficulty}, false, 10)
                    ->IsLampOn(CGameModeAddonScreen::ReverseAddon));
}

// "Play" over a saved game asks first, except in Sandbox and co-op, whose games never read the save.
TEST_F(GameModeAddonScreenTest, PlayOverASavedGameAsksFirst)
{
    SaveGame();
    CGameModeAddonScreen* popup = OpenAddons({.mapName = "z_factor", .difficulty = MediumDifficulty});
    Press(*popup, popup->GetPlayButton());
    auto* question = dynamic_cast<CPopupScreenBase*>(RunUntilChild(*popup, CConfirmationScreen::ScreenName));
    ASSERT_NE(question, nullptr);
    EXPECT_FALSE(HasLoadingScreen());
    ASSERT_TRUE(RunUntil(*question, CPopupScreenBase::POPUP_STATIC));
    // The answer goes to the popup that asked, not to the question, and the test closes the
    // question itself. After a "No" the popup must be usable again and the save untouched.
    Answer(*popup, CConfirmationScreen::NoName);
    question->ClosePopup();
    ASSERT_TRUE(RunUntilGone(*popup, CConfirmationScreen::ScreenName));
    EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
    EXPECT_FALSE(popup->AreButtonsHidden());
    EXPECT_TRUE(HasSave());

    Press(*popup, popup->GetPlayButton());
    ASSERT_NE(RunUntilChild(*popup, CConfirmationScreen::ScreenName), nullptr);
    Answer(*popup, CConfirmationScreen::YesName);
    // The save is gone as soon as "Yes" is answered, before the loading screen has been waited
    // for.
    EXPECT_FALSE(HasSave());
    EXPECT_TRUE(RunUntilLoadingScreen());

    // The "Yes" above deleted the save, so it is written again; without it the two games below
    // would have nothing to ask about and would pass for the wrong reason.
    SaveGame();
    for (const SNewGameChoice& choice :
         {SNewGameChoice{.mapName = "z_factor", .gameMode = CGameProfile::Sandbox},
          SNewGameChoice{.mapName = "z_factor", .difficulty = EasyDifficulty, .coop = true}})
    {
        SCOPED_TRACE(choice.coop ? "co-op" : "Sandbox");
        CGameModeAddonScreen* unasked = OpenAddons(choice);
        Press(*unasked, unasked->GetPlayButton());
        // A frame is run before looking, so that a question raised by the press has had time to
        // appear among the children.
        Frame();
        EXPECT_EQ(unasked->FindChildScreen(CConfirmationScreen::ScreenName), nullptr);
        EXPECT_TRUE(HasSave());
        RunUntil(*unasked, CPopupScreenBase::POPUP_STATIC);
        unasked->ClosePopup();
        RunUntilGone(*parent, CGameModeAddonScreen::ScreenName);
    }
}

// Co-op goes to the host screen of a private match, which hosts the game the popup composed.
TEST_F(GameModeAddonScreenTest, CoopOpensTheHostScreenWithItsGame)
{
    CGameModeAddonScreen* popup =
        OpenAddons({.mapName = "z_factor", .difficulty = HardDifficulty, .coop = true});
    // Fast Track is not offered in co-op, so its button is disabled although the rank is high
    // enough for the other add-ons.
    EXPECT_TRUE(popup->GetAddonButton(CGameModeAddonScreen::FastTrackAddon)->IsDisabled());
    Press(*popup, popup->GetPlayButton());
    auto* host = dynamic_cast<CCoopHostPrivateGameScreen*>(RunUntilChild(*popup, CGameModeAddonScreen::CoopHostScreenName));
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->GetGamePacket().modeFiles, popup->GetGamePacket().modeFiles);
    // The co-op file comes second, the place where the one-player games in these tests have their
    // difficulty file.
    EXPECT_EQ(host->GetGamePacket().modeFiles[1], "Modes/Coop.mode");
    EXPECT_EQ(host->GetGamePacket().mapName, "z_factor");
}

// The fee of an extreme track is taken once the game screen is made, so a game that cannot be made
// costs nothing; without the fee the shop opens, and once it closes the popup can be played again.
TEST_F(GameModeAddonScreenTest, TheExtremeFeeIsTakenOnlyForAGameThatStarts)
{
    const SNewGameChoice extreme{.mapName = "challenger_deep", .difficulty = EasyDifficulty};
    // 120 is more than the fee of 50, so a balance that stays at 120 shows that the missing game
    // screen stopped the charge and not a lack of money.
    p.Profile().ZedezoMoney = 120;
    LeaveOutGameScreen();
    CGameModeAddonScreen* unmade = OpenAddons(extreme, true);
    EXPECT_EQ(unmade->GetReward(), 1500u);
    Press(*unmade, unmade->GetPlayButton());
    EXPECT_EQ(p.Profile().ZedezoMoney, 120u);
    EXPECT_FALSE(unmade->IsGameStarting());
    EXPECT_FALSE(HasLoadingScreen());
    unmade->ClosePopup();
    ASSERT_TRUE(RunUntilGone(*parent, CGameModeAddonScreen::ScreenName));

    // Puts the game screen back for the popups opened from here on, so that from now on money
    // alone decides whether the game starts.
    table.push_back({GameModeTestGameScreen, &MakeScreen<StandInScreen<GameModeTestGameScreen>>});
    // One short of the fee: the shop must open, the 49 must stay, and no loading screen may
    // appear.
    p.Profile().ZedezoMoney = 49;
    CGameModeAddonScreen* poor = OpenAddons(extreme, true);
    Press(*poor, poor->GetPlayButton());
    auto* shop = dynamic_cast<CPopupScreenBase*>(RunUntilChild(*poor, "ShopPopUp"));
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(p.Profile().ZedezoMoney, 49u);
    EXPECT_FALSE(HasLoadingScreen());
    ASSERT_TRUE(RunUntil(*shop, CPopupScreenBase::POPUP_STATIC));
    shop->ClosePopup();
    ASSERT_TRUE(RunUntilGone(*poor, "ShopPopUp"));
    EXPECT_TRUE(RunUntil(*poor, CPopupScreenBase::POPUP_STATIC));
    EXPECT_FALSE(poor->AreButtonsHidden());
    EXPECT_FALSE(poor->IsGameStarting());

    // The balance is raised while the same popup is still open, so the press must read the current
    // money. Exactly 50 is enough and leaves 50 - 50 = 0.
    p.Profile().ZedezoMoney = 50;
    Press(*poor, poor->GetPlayButton());
    EXPECT_EQ(p.Profile().ZedezoMoney, 0u);
    EXPECT_TRUE(RunUntilLoadingScreen());
}

// Fast Track is offered to standard and Vuraravori games: a remembered choice starts the next game
// with its file last; Deflation and Sandbox show it crossed out and never read it.
TEST_F(GameModeAddonScreenTest, FastTrackComesLastWhereItIsOffered)
{
    // Both flags are needed for a remembered choice: the unlock, which is what gets sold, and the
    // switch itself. They stay set for all four modes, so a mode that does not offer Fast Track
    // has to ignore them.
    p.Profile().FastTrackUnlocked = true;
    p.Profile().FastTrackActive = true;
    const struct
    {
        int32_t mode;
        bool offered;
    } cases[] = {{CGameProfile::Standard, true},
                 {CGameProfile::Vuraravori, true},
                 {CGameProfile::Deflation, false},
                 {CGameProfile::Sandbox, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mode);
        CGameModeAddonScreen* popup =
            OpenAddons({.mapName = "z_factor", .difficulty = MediumDifficulty, .gameMode = c.mode});
        CMainButton* fastTrack = popup->GetAddonButton(CGameModeAddonScreen::FastTrackAddon);
        EXPECT_EQ(fastTrack->IsDisabled(), !c.offered);
        EXPECT_EQ(fastTrack->GetOverlay(CMainButton::CrossSlot)->IsVisible(), !c.offered);
        EXPECT_EQ(popup->IsLampOn(CGameModeAddonScreen::FastTrackAddon), c.offered);
        Press(*popup, popup->GetPlayButton());
        const std::vector<std::string>& files = popup->GetGamePacket().modeFiles;
        // Comparing the result with c.offered tests both directions: the file must be last where
        // Fast Track is offered, and must not be last where it is crossed out.
        EXPECT_EQ(files.back() == "Modes/FastTrack.mode", c.offered);
        EXPECT_EQ(popup->GetGamePacket().fastTrackEnabled, c.offered);
        // All 64 bits are set, so none of these modes takes a tower out of the mask, with or
        // without Fast Track.
        EXPECT_EQ(popup->GetGamePacket().allowedTowers, ~uint64_t{0});
        EXPECT_TRUE(popup->IsGameStarting());
        EXPECT_TRUE(HasLoadingScreen());
        popup->ClosePopup();
        RunUntilGone(*parent, CGameModeAddonScreen::ScreenName);
    }
}

// The Fast Track unlock is sold once for its price; the button then switches it.
TEST_F(GameModeAddonScreenTest, FastTrackIsBoughtThenSwitchedOn)
{
    p.Profile().ZedezoMoney = 10000;
    CGameModeAddonScreen* popup = OpenAddons({.mapName = "twin_brook", .difficulty = EasyDifficulty});
    CMainButton* fastTrack = popup->GetAddonButton(CGameModeAddonScreen::FastTrackAddon);
    EXPECT_TRUE(fastTrack->GetOverlay(CMainButton::PadlockSlot)->IsVisible());
    EXPECT_EQ(ButtonTexts(*fastTrack), std::vector<std::string>{"$3,000"});
    // While the padlock is shown, a press opens the buy popup instead of switching the add-on.
    Press(*popup, fastTrack);
    auto* buy = dynamic_cast<CPopupScreenBase*>(RunUntilChild(*popup, CBuyPopupBase::ScreenName));
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(RunUntil(*buy, CPopupScreenBase::POPUP_STATIC));
    Answer(*popup, CBuyPopupBase::BuyName);
    // 10,000 - 3,000 = 7,000. Buying unlocks Fast Track but does not switch it on, so the lamp
    // stays dark until the button is pressed again.
    EXPECT_EQ(p.Profile().ZedezoMoney, 7000u);
    EXPECT_TRUE(p.Profile().FastTrackUnlocked);
    EXPECT_FALSE(fastTrack->GetOverlay(CMainButton::PadlockSlot)->IsVisible());
    EXPECT_FALSE(popup->IsLampOn(CGameModeAddonScreen::FastTrackAddon));
    ASSERT_TRUE(RunUntilGone(*popup, CBuyPopupBase::ScreenName));
    EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
    // The same button now works as a switch: the lamp and the profile change while the balance
    // stays at 7,000.
    Press(*popup, fastTrack);
    EXPECT_TRUE(popup->IsLampOn(CGameModeAddonScreen::FastTrackAddon));
    EXPECT_TRUE(p.Profile().FastTrackActive);
    EXPECT_EQ(p.Profile().ZedezoMoney, 7000u);
}
