/*
 * Opens the game-over popup for many kinds of lost game and checks its buttons, texts, purchases
 * and rotating advice. Each test first sets the game record, rules, shops, save and hints, because
 * OpenGameOver builds the popup from them and returns it once it stands still. Button presses then
 * lead either straight to an exit or to a buy popup, whose answer is delivered to the game-over
 * popup by name. Money in the profile shows whether an answer was charged.
 */
#include "Game/Screens/EndOfGame/GameOverScreen.h"

#include "Game/Managers/RoundManager.h"
#include "Game/Screens/Hints/HintsData.h"
#include "Game/Screens/InGamePopupData.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/TextObject.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <vector>

namespace
{
class GameOverScreenTest : public EndOfGameTest
{
protected:
    GameOverScreenTest() { hints.Init(&p.registry); }

    // Table, hints and random generator are set before Open, so the popup has them from its first
    // frame. A fixed seed makes the first hint predictable. The packet lives on this function's
    // stack, while the popup outlives the call.
    CGameOverScreen* OpenGameOver(int32_t reason, uint32_t boss = 0, int32_t seed = 1)
    {
        SGameOverScreenPacket packet;
        packet.GameType = record.m_GameType;
        packet.Reason = reason;
        packet.BossType = boss;
        auto* popup = new CGameOverScreen(&p.registry);
        popup->m_ScreenTable = table;
        popup->m_pHintsData = &hints;
        popup->m_HintRandom = CRandomNumberGenerator(seed);
        Open(popup, &packet);
        EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        return popup;
    }
    void SaveGame(int32_t gameType)
    {
        CGameProfile saved(&p.registry);
        saved.m_GameType = gameType;
        saved.m_MapName = "zedezo_lane";
        // A failed ASSERT leaves only this helper: the test is marked as failed, but the caller
        // goes on.
        ASSERT_TRUE(saved.Save());
    }
    // The argument is the inside of a JSON array: entries such as ["go_camo", "LOC_GO_3"]
    // separated by commas. An empty string gives an empty list. The file must be written before
    // Load reads it.
    void LoadHints(const std::string& gameOver)
    {
        p.t.folder.Write(TestFileIO::AssetFolder() + CHintsData::FileName,
                         R"({"Hints": [], "Tips": [], "GameOver": [)" + gameOver + "]}");
        hints.Load();
    }
    // Keeps the order of the row and skips objects that are not buttons. The close button is not
    // part of this list, so a case can expect an empty row and still a close button.
    static std::vector<std::string> RowNames(const CGameOverScreen& popup)
    {
        std::vector<std::string> names;
        for (CBasePositionableObject* object : popup.GetButtons())
            if (auto* button = dynamic_cast<CBaseButton*>(object))
                names.push_back(button->GetName());
        return names;
    }

    CHintsData hints;
};
} // namespace

TEST_F(GameOverScreenTest, ButtonsFollowTheGameTypeTheReasonAndTheSave)
{
    struct Case
    {
        const char* name;
        int32_t type;
        int32_t mode;
        int32_t reason;
        bool coop;
        bool save;
        bool buy;
        bool allowRetry;
        std::vector<std::string> row;
        bool close;
        // Compared with every button of the row, so it checks nothing when the row is empty.
        float y;
    };
    // The first case has everything Continue needs: a standard game in mode 0, a save and a buy
    // popup. Taking away the save or the buy popup leaves only Retry, and forbidding retry leaves
    // only Continue. Reason 2 and co-op empty the row. The boss case keeps Retry although the rule
    // forbids it, and odyssey and puffetvasion have Quit instead of a close button.
    const Case cases[] = {
        {"standard on easy",
         StandardGame,
         0,
         0,
         false,
         true,
         true,
         true,
         {"Retry", "Continue"},
         true,
         -80.0f},
        {"no tower left", StandardGame, 0, 1, false, true, true, true, {"Retry", "Continue"}, true, -80.0f},
        {"declined continue", StandardGame, 0, 2, false, true, true, true, {}, true, 0.0f},
        {"vuraravori", StandardGame, 1, 0, false, true, true, true, {"Retry"}, true, -80.0f},
        {"no valid save", StandardGame, 0, 0, false, false, true, true, {"Retry"}, true, -80.0f},
        {"no buy popup", StandardGame, 0, 0, false, true, false, true, {"Retry"}, true, -80.0f},
        {"retry forbidden", StandardGame, 0, 0, false, true, true, false, {"Continue"}, true, -80.0f},
        {"co-op", StandardGame, 0, 0, true, true, true, true, {}, true, 0.0f},
        {"random", RandomGame, 0, 0, false, true, true, true, {"Retry"}, true, -80.0f},
        {"boss", BossGame, 0, 0, false, false, true, false, {"Quit", "Retry"}, true, -80.0f},
        {"odyssey", OdysseyGame, 0, 0, false, true, true, true, {"Quit", "Continue"}, false, 40.0f},
        {"puffetvasion",
         PuffetvasionGame,
         0,
         0,
         false,
         true,
         true,
         true,
         {"Retry", "Quit", "Continue"},
         false,
         -80.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Cases share one folder, so a save left by an earlier case of the same type would bring
        // Continue back. The "no valid save" case depends on this.
        CGameProfile::DeleteSave(p.t.io.get(), c.type);
        if (c.save)
            SaveGame(c.type);
        UseGameScreen(c.coop);
        UseShops(c.buy, false);
        // Set before the popup opens: OpenGameOver copies the game type from the record into the
        // packet.
        record.m_GameType = c.type;
        record.m_Mode = c.mode;
        rules.AllowRetryOnGameOver = c.allowRetry;
        CGameOverScreen* popup = OpenGameOver(c.reason);
        EXPECT_EQ(RowNames(*popup), c.row);
        EXPECT_EQ(popup->GetCloseButton() != nullptr, c.close);
        for (CBasePositionableObject* button : popup->GetButtons())
            EXPECT_EQ(button->GetY(), c.y);
        parent->KillScreen(popup);
        Frame();
    }
}

TEST_F(GameOverScreenTest, ABossLossShowsTheBossAndNoAdvice)
{
    // One hint is loaded on purpose, so the missing scroller comes from the boss game and not from
    // an empty list.
    LoadHints(R"(["go_camo", "LOC_GO_3"])");
    record.m_GameType = BossGame;
    CGameOverScreen* popup = OpenGameOver(0, 0x10000);
    EXPECT_EQ(popup->GetHintScroller(), nullptr);
    EXPECT_EQ(popup->GetRoundText()->GetText(), loc.GetText(2957u));
    // With a boss in the packet the row stands at 0. The boss case in the table above passes boss
    // 0 and expects -80.
    EXPECT_EQ(popup->GetQuitButton()->GetY(), 0.0f);
}

TEST_F(GameOverScreenTest, TheLossTextsNameTheReasonAndTheRound)
{
    struct Case
    {
        const char* name;
        int32_t mode;
        int32_t reason;
        uint32_t lossText;
        uint32_t roundText;
    };
    // Reason 1 changes the loss text from 360 to 361, while a declined continue keeps 360. Mode 2
    // changes only the round text, from 363 to 362.
    const Case cases[] = {{"lives", 0, 0, 360, 363},
                          {"towers", 0, 1, 361, 363},
                          {"deflation", 2, 0, 360, 362},
                          {"declined", 0, 2, 360, 363}};
    p.registry.m_pRoundManager->SetRoundNumber(17);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        record.m_Mode = c.mode;
        CGameOverScreen* popup = OpenGameOver(c.reason);
        EXPECT_EQ(popup->GetLossText()->GetText(), loc.GetText(c.lossText));
        // The round manager holds 17 and the text must show 17, so the number is printed without
        // an offset.
        EXPECT_EQ(popup->GetRoundText()->GetText(), StringHelper::Format(loc.GetText(c.roundText), 17));
        parent->KillScreen(popup);
        Frame();
    }
}

TEST_F(GameOverScreenTest, AFreeRetryRestartsAtOnceAndAnExtremeOneIsPaid)
{
    CGameOverScreen* popup = OpenGameOver(0);
    Press(*popup, popup->GetRetryButton());
    EXPECT_EQ(popup->GetExitAction(), CGameOverScreen::RetryExit);
    // The retry writes the profile before the loading screen takes over.
    EXPECT_TRUE(p.t.folder.Exists(p.t.DocumentFolder() + "Profile.save"));
    EXPECT_TRUE(RunUntilLoadingScreen());

    UseShops(true, false);
    record.m_MapDifficultyClass = CGameOverScreen::ExtremeMapClass;
    p.Profile().ZedezoMoney = 60;
    popup = OpenGameOver(0);
    Press(*popup, popup->GetRetryButton());
    auto* buy = dynamic_cast<CPopupScreenBase*>(RunUntilChild(*popup, "BuyPopup"));
    ASSERT_NE(buy, nullptr);
    // The buy popup has to stand still before it is answered.
    ASSERT_TRUE(RunUntil(*buy, CPopupScreenBase::POPUP_STATIC));
    Answer(*popup, "BuyYes");
    // The extreme retry costs 50: 60 - 50 leaves 10.
    EXPECT_EQ(p.Profile().ZedezoMoney, 10u);
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_HIDING);
}

TEST_F(GameOverScreenTest, AContinueIsChargedOnceAndOnlyForTheBuyPopupsAnswer)
{
    UseGameScreen(false);
    UseShops(true, false);
    SaveGame(StandardGame);
    p.Profile().ZedezoMoney = 700;
    CGameOverScreen* popup = OpenGameOver(0);
    ASSERT_NE(popup->GetContinueButton(), nullptr);
    // No question asked yet: an answer buys nothing.
    Answer(*popup, "BuyYes");
    EXPECT_EQ(p.Profile().ZedezoMoney, 700u);
    Press(*popup, popup->GetContinueButton());
    ASSERT_NE(RunUntilChild(*popup, "BuyPopup"), nullptr);
    Answer(*popup, "BuyYes");
    // A continue costs 500, so 700 becomes 200. The same balance is checked again after the stray
    // ConfirmYes below.
    EXPECT_EQ(p.Profile().ZedezoMoney, 200u);
    EXPECT_EQ(popup->GetExitAction(), CGameOverScreen::ContinueExit);
    EXPECT_TRUE(HasLoadingScreen());
    // The store's notice after a failed purchase answers nothing.
    Answer(*popup, "ConfirmYes");
    EXPECT_EQ(p.Profile().ZedezoMoney, 200u);
}

TEST_F(GameOverScreenTest, TooLittleMoneyOpensTheStoresNoticeWhichBuysNothing)
{
    UseGameScreen(false);
    UseShops(true, false);
    SaveGame(StandardGame);
    // 100 is less than the 500 a continue costs, so BuyYes must lead to the store's notice instead
    // of a charge.
    p.Profile().ZedezoMoney = 100;
    CGameOverScreen* popup = OpenGameOver(0);
    Press(*popup, popup->GetContinueButton());
    auto* buy = dynamic_cast<CPopupScreenBase*>(RunUntilChild(*popup, "BuyPopup"));
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(RunUntil(*buy, CPopupScreenBase::POPUP_STATIC));
    Answer(*popup, "BuyYes");
    ASSERT_NE(RunUntilChild(*popup, "ConfirmationScreen"), nullptr);
    // The popup remembers which question is open. Once this is the store's notice, ConfirmYes
    // neither charges nor starts a loading screen.
    EXPECT_EQ(popup->GetAskedPopup(), eAskedPopup::StoreNotice);
    Answer(*popup, "ConfirmYes");
    EXPECT_EQ(p.Profile().ZedezoMoney, 100u);
    EXPECT_FALSE(HasLoadingScreen());
}

TEST_F(GameOverScreenTest, TheAdviceMovesEveryThreeAndAHalfSecondsFromItsSeededStartAndWraps)
{
    LoadHints(R"(["go_camo", "LOC_GO_3"], ["go_lead", "LOC_GO_4"], ["go_mix", "LOC_GO_2"])");
    constexpr int32_t Seed = 7;
    // A second generator with the same seed repeats the popup's first draw, and the remainder by 3
    // turns it into one of the three hint indexes.
    CRandomNumberGenerator same(Seed);
    const auto start = static_cast<int32_t>(same.Next() % 3);
    CGameOverScreen* popup = OpenGameOver(0, 0, Seed);
    ASSERT_NE(popup->GetHintScroller(), nullptr);
    EXPECT_EQ(popup->GetHintScroller()->GetItemCount(), 3);
    EXPECT_EQ(popup->GetHintIndex(), start);
    // Changes counted from the popup's first frame.
    std::vector<float> changes;
    float time = 0.0f;
    // With three hints, four changes go once round the list and one further, so the step from
    // index 2 back to 0 is covered from any start.
    for (int32_t previous = popup->GetHintIndex(); changes.size() < 4; time += Step)
    {
        Frame();
        if (popup->GetHintIndex() != previous)
        {
            changes.push_back(time);
            EXPECT_EQ(popup->GetHintIndex(), (previous + 1) % 3);
            previous = popup->GetHintIndex();
        }
    }
    // Only the gaps between changes are measured, not the wait before the first one. A change is
    // seen only on a frame, hence the tolerance of one step.
    for (size_t i = 1; i < changes.size(); ++i)
        EXPECT_NEAR(changes[i] - changes[i - 1], CGameOverScreen::HintInterval, Step);
    // The index changes when a scroll begins, but the centred item follows later. These frames let
    // the scroll end before the two are compared.
    for (int i = 0; i < 60; ++i)
        Frame();
    EXPECT_FALSE(popup->IsHintScrolling());
    EXPECT_EQ(popup->GetHintScroller()->GetCentredIndex(), popup->GetHintIndex());
    // A tap lifted on the advice (120 below the screen's centre) moves on at once.
    const int32_t before = popup->GetHintIndex();
    Tap(CVec2(240.0f, 280.0f));
    Frame();
    EXPECT_EQ(popup->GetHintIndex(), (before + 1) % 3);
}

// No hints are loaded here, so the popup must run its frames without a scroller and keep its index
// at 0.
TEST_F(GameOverScreenTest, NoAdviceMeansNoCarousel)
{
    CGameOverScreen* popup = OpenGameOver(0);
    EXPECT_EQ(popup->GetHintScroller(), nullptr);
    for (int i = 0; i < 300; ++i)
        Frame();
    EXPECT_EQ(popup->GetHintIndex(), 0);
}
