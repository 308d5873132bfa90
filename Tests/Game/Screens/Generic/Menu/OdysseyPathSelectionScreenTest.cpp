#include "Game/Screens/Generic/Menu/OdysseyPathSelectionScreen.h"

#include "Game/Managers/OdysseyManager.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Graphics/Objects/TextObject.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Objects/UI/OdysseyInfoPanel.h"
#include "Game/Objects/UI/OdysseyResultsPanel.h"
#include "Game/Screens/Generic/Menu/OdysseyConfirmationScreen.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/TransitionScreen.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The path screen over the shipped sheets and texts, with an odyssey of three paths of three
// maps each, loaded and running for another week; its help already seen unless a test says not.
class OdysseyPathSelectionScreenTest : public EndOfGameTest
{
protected:
    OdysseyPathSelectionScreenTest()
    {
        p.registry.m_pTextureManager = services.app.m_pTextureManager;
        p.registry.m_pOdysseyManager = &odyssey;
        p.UseShippedModeFiles();
        odyssey.SetSystemPointers(&p.registry);
        p.clock.serverTimeMs = 1'767'866'400'000; // 2026-01-08T10:00:00Z
        for (size_t i = 0; i < odyssey.Paths.size(); ++i)
            odyssey.Paths[i].Health = COdysseyManager::DefaultPathHealth[i];
        for (SOdysseyPath& path : odyssey.Paths)
            path.Maps = {{"zedezo_lane", SOdysseyPathMap::PathDifficulty},
                         {"z_factor", SOdysseyPathMap::PathDifficulty},
                         {"twin_brook", SOdysseyPathMap::PathDifficulty}};
        odyssey.CurrentID = "week_a";
        odyssey.Loaded = true;
        odyssey.InProgress = true;
        odyssey.EndTime = p.clock.serverTimeMs + 7 * 86'400'000LL;
        odyssey.PathIndex = 0;
        p.Profile().SetViewedScreenHelp(COdysseyPathSelectionScreen::ScreenName);
    }
    ~OdysseyPathSelectionScreenTest() override
    {
        parent->DestroyScreenTree();
        parent = new PopupParent();
        manager->DestroyScreenTree();
        manager = new CScreenManager(services.app);
        p.registry.m_pOdysseyManager = nullptr;
        p.registry.m_pTextureManager = nullptr;
    }
    COdysseyPathSelectionScreen* OpenScreen(bool justWon = false)
    {
        auto* screen = new COdysseyPathSelectionScreen(&p.registry);
        screen->m_ScreenTable = table;
        const COdysseyContinueData data(justWon);
        parent->AddChildScreen(screen, justWon ? &data : nullptr, CBaseScreen::ADD_NO_AUTO_START, -1.0f);
        screen->Start();
        return screen;
    }
    // Until the cards stand still: a switch of path hides them first, then shows the next path's.
    void RunUntilIdle(COdysseyPathSelectionScreen& screen)
    {
        for (int pass = 0; pass < 2; ++pass)
        {
            Frame();
            for (int i = 0; i < 200 && (!screen.GetInfoPanel() || screen.GetInfoPanel()->IsBusy()); ++i)
                Frame();
        }
    }
    std::string LoadingTarget() const
    {
        auto* loading = dynamic_cast<CTransitionScreen*>(manager->FindChildScreen(CTransitionScreen::ScreenName));
        return loading && loading->GetPendingTarget() ? loading->GetPendingTarget()->GetName() : "";
    }
    std::string Text(uint32_t id) const { return loc.GetText(id); }
    std::string NoticeTitle(CBaseScreen& screen) const
    {
        auto* notice = dynamic_cast<CConfirmationScreen*>(screen.FindChildScreen(CConfirmationScreen::ScreenName));
        return notice && notice->GetTitle() ? notice->GetTitle()->GetText() : "";
    }

    COdysseyManager odyssey;
};
} // namespace

// The arrows wrap around the three paths; a press while the cards still move is ignored and not
// counted; before the start each shown path becomes the chosen one with its own lives.
TEST_F(OdysseyPathSelectionScreenTest, ArrowsWrapAndChooseEachShownPath)
{
    COdysseyPathSelectionScreen* screen = OpenScreen();
    RunUntilIdle(*screen);
    ASSERT_NE(screen->GetNextButton(), nullptr);
    EXPECT_EQ(screen->GetResetButton(), nullptr);
    struct SStep
    {
        const char* button;
        int32_t path;
        int32_t lives;
    };
    const SStep steps[] = {{"Prev", 2, 100}, {"Next", 0, 200}, {"Next", 1, 150}, {"Next", 2, 100}, {"Next", 0, 200}};
    int32_t changes = 0;
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.button);
        Answer(*screen, step.button);
        Answer(*screen, step.button); // while the cards hide: ignored
        ++changes;
        RunUntilIdle(*screen);
        EXPECT_EQ(screen->GetShownPath(), step.path);
        EXPECT_EQ(odyssey.PathIndex, step.path);
        EXPECT_EQ(odyssey.Health, step.lives);
        EXPECT_EQ(p.Profile().Odyssey.PathIndex, step.path);
        EXPECT_EQ(screen->GetPathChanges(), changes);
    }
}

// Continue before the start asks first; "ConfirmYes" starts the path and its first game without
// a session more, and later Continue counts a session unless the screen came from the win popup.
TEST_F(OdysseyPathSelectionScreenTest, ContinueCountsASessionOnlyFromTheMenus)
{
    COdysseyPathSelectionScreen* screen = OpenScreen();
    RunUntilIdle(*screen);
    odyssey.SessionCount = 1;
    Press(*screen, screen->GetContinueButton());
    EXPECT_NE(screen->FindChildScreen(COdysseyConfirmationScreen::ScreenName), nullptr);
    Answer(*screen, CConfirmationScreen::YesName);
    EXPECT_EQ(odyssey.Status, OdysseyInProgress);
    EXPECT_EQ(odyssey.SessionCount, 1);
    EXPECT_EQ(LoadingTarget(), "GameScreen");

    for (const bool justWon : {true, false})
    {
        SCOPED_TRACE(justWon);
        manager->DestroyScreenTree();
        manager = new CScreenManager(services.app);
        p.registry.m_pScreenManager = manager;
        parent->DestroyScreenTree();
        parent = new PopupParent();
        parent->CopyPointers(services.app);
        odyssey.SessionCount = 3;
        screen = OpenScreen(justWon);
        RunUntilIdle(*screen);
        ASSERT_NE(screen->GetResetButton(), nullptr);
        EXPECT_EQ(screen->GetNextButton(), nullptr);
        Press(*screen, screen->GetContinueButton());
        EXPECT_EQ(odyssey.SessionCount, justWon ? 3 : 4);
        EXPECT_EQ(LoadingTarget(), "GameScreen");
    }
}

// Back from a won last map: the reward is granted once on entry, there is nothing to continue,
// the chest opens before the results start and the note waits for the results to finish.
TEST_F(OdysseyPathSelectionScreenTest, ACompletedPathPaysOnceThenOpensTheChestAndShowsTheResults)
{
    odyssey.Status = OdysseyPathComplete;
    odyssey.Progress[0] = 3;
    odyssey.MoneyTotal = 300;
    odyssey.TokensTotal = 4;
    const uint32_t money = p.Profile().ZedezoMoney;
    const uint32_t tokens = p.Profile().Tokens;
    COdysseyPathSelectionScreen* screen = OpenScreen(true);
    EXPECT_EQ(odyssey.Status, OdysseyRewardsAwarded);
    EXPECT_EQ(p.Profile().ZedezoMoney, money + 300);
    EXPECT_EQ(p.Profile().Tokens, tokens + 4);
    EXPECT_EQ(screen->GetContinueButton(), nullptr);
    ASSERT_NE(screen->GetResultsPanel(), nullptr);
    bool resultsBeforeChest = false;
    for (int i = 0; i < 400 && !screen->GetResultsPanel()->IsShown(); ++i)
    {
        Frame();
        resultsBeforeChest = resultsBeforeChest || (screen->HaveResultsStarted() && !screen->IsChestFocused());
    }
    EXPECT_TRUE(screen->IsChestFocused());
    EXPECT_TRUE(screen->HaveResultsStarted());
    EXPECT_FALSE(resultsBeforeChest);
    ASSERT_TRUE(screen->GetResultsPanel()->IsShown());
    EXPECT_FALSE(screen->GetInfoPanel()->GetNote()->IsVisible());
    Tap(CVec2(240.0f, 160.0f));
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_TRUE(screen->GetResultsPanel()->IsFinished());
    EXPECT_TRUE(screen->GetInfoPanel()->GetNote()->IsVisible());
    EXPECT_EQ(p.Profile().ZedezoMoney, money + 300) << "granted once";
}

// The help notice on the first visit only: its OK closes it and the screen stays.
TEST_F(OdysseyPathSelectionScreenTest, TheHelpNoticeShowsOnTheFirstVisitOnly)
{
    p.Profile().SetViewedScreenHelp(COdysseyPathSelectionScreen::ScreenName, false);
    COdysseyPathSelectionScreen* screen = OpenScreen();
    Frame();
    EXPECT_EQ(NoticeTitle(*screen), Text(321));
    EXPECT_TRUE(p.Profile().HasViewedScreenHelp(COdysseyPathSelectionScreen::ScreenName));
    Answer(*screen, CConfirmationScreen::OkName);
    EXPECT_FALSE(HasLoadingScreen());
    parent->DestroyScreenTree();
    parent = new PopupParent();
    parent->CopyPointers(services.app);
    screen = OpenScreen();
    Frame();
    EXPECT_EQ(screen->FindChildScreen(CConfirmationScreen::ScreenName), nullptr);
}

// An expired or unloaded odyssey shows only its notice, whose OK leads to the main menu.
TEST_F(OdysseyPathSelectionScreenTest, ExpiredAndUnloadedOdysseysLeadToTheMainMenu)
{
    struct SCase
    {
        const char* name;
        bool loaded;
        int64_t endOffsetMs;
        uint32_t title;
    };
    for (const SCase& c : {SCase{"expired", true, -1, 316}, SCase{"not loaded", false, 86'400'000, 319}})
    {
        SCOPED_TRACE(c.name);
        odyssey.Loaded = c.loaded;
        odyssey.EndTime = p.clock.serverTimeMs + c.endOffsetMs;
        COdysseyPathSelectionScreen* screen = OpenScreen();
        EXPECT_EQ(screen->GetInfoPanel(), nullptr);
        EXPECT_EQ(screen->GetContinueButton(), nullptr);
        EXPECT_EQ(NoticeTitle(*screen), Text(c.title));
        Answer(*screen, CConfirmationScreen::OkName);
        EXPECT_EQ(LoadingTarget(), "MainMenuScreen");
        manager->DestroyScreenTree();
        manager = new CScreenManager(services.app);
        p.registry.m_pScreenManager = manager;
        parent->DestroyScreenTree();
        parent = new PopupParent();
        parent->CopyPointers(services.app);
    }
}

// The one odyssey recorded as complete on path 0 but missing from the completed list is paid
// once more and then listed; listed, or on another path or id, nothing changes.
TEST_F(OdysseyPathSelectionScreenTest, TheUnlistedCompletionIsRewardedOnceMore)
{
    struct SCase
    {
        const char* id;
        int32_t path;
        bool listed;
        bool repaired;
    };
    for (const SCase& c : {SCase{"i77thmau", 0, false, true}, SCase{"i77thmau", 0, true, false},
                           SCase{"i77thmau", 1, false, false}, SCase{"other", 0, false, false}})
    {
        SCOPED_TRACE(std::string(c.id) + " " + std::to_string(c.path) + (c.listed ? " listed" : ""));
        COdysseyManager manager;
        manager.CurrentID = c.id;
        manager.PathIndex = c.path;
        manager.Status = OdysseyRewardsAwarded;
        CPlayerProfileV1& profile = p.Profile();
        profile.OdysseysCompleted.clear();
        if (c.listed)
            profile.AddCompletedOdyssey(c.id);
        COdysseyPathSelectionScreen::RepairUnlistedCompletion(manager, profile);
        EXPECT_EQ(manager.Status, c.repaired ? OdysseyPathComplete : OdysseyRewardsAwarded);
        EXPECT_EQ(profile.IsOdysseyCompleted(c.id), c.repaired || c.listed);
        COdysseyPathSelectionScreen::RepairUnlistedCompletion(manager, profile);
        manager.Status = OdysseyRewardsAwarded;
        COdysseyPathSelectionScreen::RepairUnlistedCompletion(manager, profile);
        EXPECT_EQ(manager.Status, OdysseyRewardsAwarded) << "once only";
    }
}

// Back on the start question answers "ConfirmNo" only once it stands still; a press closes it
// with or without a delegate.
TEST_F(OdysseyPathSelectionScreenTest, TheStartQuestionAnswersNoOnBackAndClosesOnAPress)
{
    for (const bool delegate : {true, false})
    {
        SCOPED_TRACE(delegate);
        parent->answers.clear();
        const SOdysseyConfirmationScreenData data(delegate ? parent : nullptr, "body", "title");
        auto* question = Open(new COdysseyConfirmationScreen(&p.registry), &data);
        question->BackButtonPressed();
        EXPECT_TRUE(parent->answers.empty()) << "opening";
        ASSERT_TRUE(RunUntil(*question, CPopupScreenBase::POPUP_STATIC));
        EXPECT_EQ(question->GetNote()->GetText(), Text(313));
        if (delegate)
        {
            question->BackButtonPressed();
            EXPECT_EQ(parent->answers, std::vector<std::string>{CConfirmationScreen::NoName});
        }
        else
            Press(*question, question->GetYesButton());
        EXPECT_NE(question->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
        EXPECT_TRUE(RunUntilGone(*parent, COdysseyConfirmationScreen::ScreenName));
    }
}
