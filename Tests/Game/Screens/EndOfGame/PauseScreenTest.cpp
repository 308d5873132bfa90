/*
 * Opens the pause popup over a game and checks its button row, restart, quit, settings toggles and
 * back button. Restart and quit first open a child popup, and the pause screen remembers which
 * question it asked, so an answer with another question's name must change nothing. The exit
 * action reads eResume until a restart or quit is confirmed. Each test sets the record, rules and
 * shops before OpenPause, which returns the screen once it stands still and can be pressed.
 */
#include "Game/Screens/EndOfGame/PauseScreen.h"

#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/ToggleButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <cstdio>

namespace
{
class PauseScreenTest : public EndOfGameTest
{
protected:
    CPauseScreen* OpenPause()
    {
        auto* pause = new CPauseScreen(&p.registry);
        pause->m_ScreenTable = table;
        Open(pause, nullptr);
        EXPECT_TRUE(RunUntil(*pause, CPopupScreenBase::POPUP_STATIC));
        return pause;
    }
    // Buttons of the row that stand as high as the first.
    static size_t FirstRowLength(const CPauseScreen& pause)
    {
        // Heights are compared exactly with the first button's. With no buttons the loop body
        // never runs, so front() is not called and the result is 0.
        const auto& buttons = pause.GetButtons();
        size_t count = 0;
        for (const CBasePositionableObject* button : buttons)
            count += button->GetY() == buttons.front()->GetY() ? 1 : 0;
        return count;
    }
    std::string Text(uint32_t id) const { return loc.GetText(id); }
    // Relative to the test's temporary folder: Exists takes it as it is, while a plain file call
    // needs the folder put in front.
    std::string SavePath() const { return p.t.DocumentFolder() + "Profile.save"; }
};
} // namespace

TEST_F(PauseScreenTest, TheRowHoldsFiveButtonsWithAutoRoundAndFourWithout)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        bool coop;
        bool autoRound;
        size_t firstRow;
    };
    // The auto-round toggle is the fifth button of the first row. Vuraravori, sandbox and co-op
    // leave it out, so their first row has four.
    const Case cases[] = {
        {"standard", CGameProfile::Standard, false, true, 5},
        {"deflation", CGameProfile::Deflation, false, true, 5},
        {"vuraravori", CGameProfile::Vuraravori, false, false, 4},
        {"sandbox", CGameProfile::Sandbox, false, false, 4},
        {"co-op", CGameProfile::Standard, true, false, 4},
    };
    // The cash shop is on for these cases, so the cash button is expected in each, co-op included.
    UseShops(false, true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        record.m_Mode = c.mode;
        UseGameScreen(c.coop);
        CPauseScreen* pause = OpenPause();
        EXPECT_EQ(pause->GetAutoRoundToggle() != nullptr, c.autoRound);
        EXPECT_EQ(FirstRowLength(*pause), c.firstRow);
        // Co-op games have no title.
        EXPECT_EQ(pause->GetTitle() != nullptr, !c.coop);
        EXPECT_NE(pause->GetCashButton(), nullptr);
        parent->KillScreen(pause);
        Frame();
    }
}

TEST_F(PauseScreenTest, WithoutTheCashShopTheCashButtonIsLeftOut)
{
    UseShops(false, false);
    CPauseScreen* pause = OpenPause();
    EXPECT_EQ(pause->GetCashButton(), nullptr);
    // Counts the whole list, not only the first row, so a cash button that was merely moved or
    // renamed would show up here.
    EXPECT_EQ(pause->GetButtons().size(), 7u);
}

TEST_F(PauseScreenTest, RestartFollowsTheGameTypeAndTheRules)
{
    struct Case
    {
        const char* name;
        bool coop;
        int32_t gameType;
        bool allowRetry;
        int32_t mapClass;
        bool cross;
        const char* opens; // null: nothing happens
    };
    // The cross and the outcome are separate. Puffetvasion shows no cross, yet its restart opens
    // nothing. With retry forbidden the cross is shown, yet the restart still asks. An extreme map
    // asks for payment instead of a plain confirmation.
    const Case cases[] = {
        {"standard", false, StandardGame, true, 0, false, "GenericConfirmationScreen"},
        {"co-op", true, StandardGame, true, 0, true, nullptr},
        {"odyssey", false, OdysseyGame, true, 0, true, nullptr},
        {"puffetvasion", false, PuffetvasionGame, true, 0, false, nullptr},
        {"retry forbidden", false, StandardGame, false, 0, true, "GenericConfirmationScreen"},
        {"extreme map", false, StandardGame, true, CPauseScreen::ExtremeMapClass, false, "BuyPopup"},
    };
    UseShops(true, false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UseGameScreen(c.coop);
        record.m_GameType = c.gameType;
        record.m_MapDifficultyClass = c.mapClass;
        rules.AllowRetryOnGameOver = c.allowRetry;
        CPauseScreen* pause = OpenPause();
        const CSprite* cross = pause->GetRestartButton()->GetOverlay(CMainButton::CrossSlot);
        // A missing overlay and a hidden one both count as no cross.
        EXPECT_EQ(cross != nullptr && cross->IsVisible(), c.cross);
        Press(*pause, pause->GetRestartButton());
        // Long enough for a popup to open, and the same wait is used to show that none does in the
        // cases that expect nothing.
        for (int i = 0; i < 120; ++i)
            Frame();
        if (c.opens)
        {
            EXPECT_NE(pause->FindChildScreen(c.opens), nullptr);
            // The pause buttons are hidden while a question is open. When nothing opens they must
            // stay, or the player could not leave the screen.
            EXPECT_TRUE(pause->AreButtonsHidden());
        }
        else
        {
            EXPECT_TRUE(pause->GetChildren().empty());
            EXPECT_FALSE(pause->AreButtonsHidden());
        }
        parent->KillScreen(pause);
        Frame();
    }
}

TEST_F(PauseScreenTest, AConfirmedRestartRebuildsTheGameBehindALoadingScreen)
{
    UseGameScreen(false);
    CPauseScreen* pause = OpenPause();
    // An answer to a question it did not ask changes nothing.
    Answer(*pause, "GenericConfirmYes");
    EXPECT_EQ(pause->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    Press(*pause, pause->GetRestartButton());
    ASSERT_NE(RunUntilChild(*pause, "GenericConfirmationScreen"), nullptr);
    // The quit question's answer is not the restart's.
    Answer(*pause, "ConfirmYes");
    // eResume here means that no exit has been chosen: the restart question is still open after
    // the wrong answer.
    EXPECT_EQ(pause->GetExitAction(), CPauseScreen::eResume);
    Answer(*pause, "GenericConfirmYes");
    EXPECT_EQ(pause->GetExitAction(), CPauseScreen::eRestart);
    // The confirmed restart writes the profile, and the loading screen follows after that.
    EXPECT_TRUE(p.t.folder.Exists(SavePath()));
    EXPECT_TRUE(RunUntilLoadingScreen());
}

TEST_F(PauseScreenTest, ThePurchaseNoticeAnswerNeitherQuitsNorRestarts)
{
    UseGameScreen(false);
    UseShops(true, false);
    record.m_MapDifficultyClass = CPauseScreen::ExtremeMapClass;
    // An extreme restart costs 50, so 10 is too little.
    p.Profile().ZedezoMoney = 10;
    CPauseScreen* pause = OpenPause();
    Press(*pause, pause->GetRestartButton());
    auto* buy = dynamic_cast<CPopupScreenBase*>(RunUntilChild(*pause, "BuyPopup"));
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(RunUntil(*buy, CPopupScreenBase::POPUP_STATIC));
    // Too little zedezo money: nothing is charged and the store's notice opens (no store runs).
    Answer(*pause, "BuyYes");
    auto* notice = dynamic_cast<CPopupScreenBase*>(RunUntilChild(*pause, "ConfirmationScreen"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(p.Profile().ZedezoMoney, 10u);
    EXPECT_EQ(pause->GetAskedPopup(), eAskedPopup::StoreNotice);
    Answer(*pause, "ConfirmYes");
    EXPECT_EQ(pause->GetExitAction(), CPauseScreen::eResume);
    EXPECT_EQ(pause->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    // The notice closes; the buy popup's buttons come back and a richer player can pay.
    ASSERT_TRUE(RunUntil(*notice, CPopupScreenBase::POPUP_STATIC));
    // The notice is closed only after it stands still, and RunUntilGone then waits until it has
    // left the pause screen.
    notice->ClosePopup();
    ASSERT_TRUE(RunUntilGone(*pause, "ConfirmationScreen"));
    EXPECT_FALSE(buy->AreButtonsHidden());
    // Closing the notice brings the earlier question back, so the next BuyYes counts as a purchase
    // again.
    EXPECT_EQ(pause->GetAskedPopup(), eAskedPopup::Purchase);
    p.Profile().ZedezoMoney = 60;
    Answer(*pause, "BuyYes");
    // 60 - 50 leaves 10. This equals the balance before the failed purchase, but the profile held
    // 60 in between, so one charge was made.
    EXPECT_EQ(p.Profile().ZedezoMoney, 10u);
    EXPECT_EQ(pause->GetExitAction(), CPauseScreen::eRestart);
}

TEST_F(PauseScreenTest, ControlsTwiceReturnsToTheFirstSchemeSavingEachTime)
{
    CPauseScreen* pause = OpenPause();
    ASSERT_FALSE(p.Profile().ControlScheme);
    EXPECT_EQ(pause->GetSchemeLabel()->GetText(), Text(184));
    // The labels expected after the first and the second press: text 185 for the other scheme,
    // then 184 again for the first.
    const std::string expected[] = {Text(185), Text(184)};
    for (const std::string& label : expected)
    {
        // Past the profile's one write a second.
        p.clock.monotonicSeconds += 2.0;
        // The old file is removed first, so finding it after the press proves that this press
        // wrote it.
        std::remove((p.t.folder / SavePath()).c_str());
        Press(*pause, pause->GetControlsButton());
        EXPECT_TRUE(p.t.folder.Exists(SavePath()));
        EXPECT_EQ(pause->GetSchemeLabel()->GetText(), label);
    }
    EXPECT_FALSE(p.Profile().ControlScheme);
}

TEST_F(PauseScreenTest, TogglesChangeTheProfileInMemory)
{
    p.Profile().ShowHints = true;
    p.Profile().AutoRoundOn = false;
    CPauseScreen* pause = OpenPause();
    ASSERT_NE(pause->GetHintsToggle(), nullptr);
    EXPECT_TRUE(pause->GetHintsToggle()->IsToggled());
    Press(*pause, pause->GetHintsToggle());
    Press(*pause, pause->GetAutoRoundToggle());
    EXPECT_FALSE(p.Profile().ShowHints);
    EXPECT_TRUE(p.Profile().AutoRoundOn);
    EXPECT_FALSE(pause->GetHintsToggle()->IsToggled());
    EXPECT_TRUE(pause->GetAutoRoundToggle()->IsToggled());
    // Both toggles change only the profile in memory. No file may appear until something else
    // saves it.
    EXPECT_FALSE(p.t.folder.Exists(SavePath()));
    // Rules without hints have no hints toggle.
    rules.DisableHints = true;
    parent->KillScreen(pause);
    Frame();
    EXPECT_EQ(OpenPause()->GetHintsToggle(), nullptr);
}

TEST_F(PauseScreenTest, QuitAsksByTheKindOfGameAndLeavesOnlyOnItsAnswer)
{
    struct Case
    {
        const char* name;
        bool coop;
        uint32_t text;
    };
    // A game that cannot be saved (this one has no record of its own) warns that it ends.
    const Case cases[] = {{"co-op", true, 105}, {"unsaved", false, 101}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UseGameScreen(c.coop);
        CPauseScreen* pause = OpenPause();
        Press(*pause, pause->GetQuitButton());
        auto* question = dynamic_cast<CPopupScreenBase*>(RunUntilChild(*pause, "ConfirmationScreen"));
        ASSERT_NE(question, nullptr);
        ASSERT_NE(question->GetTitle(), nullptr);
        EXPECT_EQ(question->GetTitle()->GetText(), Text(c.text));
        EXPECT_EQ(pause->GetAskedPopup(), eAskedPopup::QuitQuestion);
        // GenericConfirmYes belongs to the restart question. With the quit question open it must
        // leave the exit action at eResume, and only ConfirmYes turns it into eQuit.
        Answer(*pause, "GenericConfirmYes");
        EXPECT_EQ(pause->GetExitAction(), CPauseScreen::eResume);
        Answer(*pause, "ConfirmYes");
        EXPECT_EQ(pause->GetExitAction(), CPauseScreen::eQuit);
        parent->KillScreen(pause);
        Frame();
    }
}

TEST_F(PauseScreenTest, ResumeRunsTheGameAgainAndBackGoesToAnOpenQuestionFirst)
{
    UseGameScreen(false);
    // Halted by hand, so that the last check can tell that resuming set the game running again.
    game.m_bHalted = true;
    CPauseScreen* pause = OpenPause();
    Press(*pause, pause->GetQuitButton());
    auto* question = dynamic_cast<CPopupScreenBase*>(RunUntilChild(*pause, "ConfirmationScreen"));
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(RunUntil(*question, CPopupScreenBase::POPUP_STATIC));
    // The first back press closes the open question and leaves the pause screen standing.
    pause->BackButtonPressed();
    EXPECT_EQ(pause->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    ASSERT_TRUE(RunUntilGone(*pause, "ConfirmationScreen"));
    // The question must be gone and the pause screen still before the second back press, which
    // then resumes the game instead of going to the question.
    ASSERT_TRUE(RunUntil(*pause, CPopupScreenBase::POPUP_STATIC));
    EXPECT_FALSE(pause->AreButtonsHidden());
    pause->BackButtonPressed();
    EXPECT_EQ(pause->GetExitAction(), CPauseScreen::eResume);
    ASSERT_TRUE(RunUntilGone(*parent, CPauseScreen::ScreenName));
    EXPECT_FALSE(game.IsHalted());
}
