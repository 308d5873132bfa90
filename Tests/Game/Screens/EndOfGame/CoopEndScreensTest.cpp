/*
 * Plays the co-op win popup, the freeplay vote and the defeat popup through opening, button
 * answers, partner decisions and closing, on a fixture that runs frames by hand. This player's
 * decisions are read back from the messages the game screen sent. The partner's go into the game
 * record and then out as an event, or arrive as a lost connection. A popup must stand still before
 * it is answered, and a frame must run after a decision before its effect on the popup is checked.
 * A last test without the fixture covers the server label.
 */
#include "Game/Events/CoopMessages.h"
#include "Game/Objects/UI/Spinner.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/EndOfGame/CoopDecision.h"
#include "Game/Screens/EndOfGame/CoopFreeplayChoice.h"
#include "Game/Screens/EndOfGame/CoopGameOverScreen.h"
#include "Game/Screens/EndOfGame/CoopWinScreen.h"
#include "Game/Screens/EndOfGame/WinRewardItem.h"
#include "Graphics/Objects/TextObject.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <optional>
#include <vector>

namespace
{
// One medal, money and one token: three kinds of reward, so the win popup fills three items from
// this packet.
SWinScreenData GoldWin()
{
    SWinScreenData packet;
    packet.MedalFlags = 8;
    packet.ZedezoMoney = 300;
    packet.Tokens = 1;
    return packet;
}

// The co-op end popups over a co-op game whose sent records the test reads; the partner's
// decisions arrive as the translator delivers them.
class CoopEndTest : public EndOfGameTest
{
protected:
    CoopEndTest()
    {
        UseGameScreen(true);
        // The game screen puts its messages into this test's vector, which is how SentDecisions
        // can see them.
        game.m_pSentNetworkMessages = &sent;
        record.m_LocalPlayerName = "Ana";
        record.m_PartnerName = "Bo";
        SetNetworkEventsEnabled(true);
        p.clock.monotonicSeconds += 10.0; // past the profile's spacing between writes
    }
    // The vector belongs to this class and dies before the base's game screen and popups do, so
    // the game screen must let go of it first.
    ~CoopEndTest() override { game.m_pSentNetworkMessages = nullptr; }

    // Hands a new popup to Open and runs frames until its opening animation is over. The pointer
    // is good only until the popup closes and a later Frame deletes it.
    template <typename Popup> Popup* OpenStill(const IScreenData* data)
    {
        auto* popup = Open(new Popup(&p.registry), data);
        EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        return popup;
    }
    void PartnerDecides(int32_t decision)
    {
        // As the game screen's reaction and the displays hear it.
        record.m_AllyFreeplayDecision = decision;
        // The event holds only the address of this local, so the message has to outlive the
        // SendEvent call.
        const SAllyFreeplayDecision message{decision};
        CGameNetworkEvent<eNET_AllyFreeplayDecision> event(&message);
        p.events.SendEvent(event);
    }
    // Gives the decisions in the order they were sent and skips messages that do not read as one.
    // The vector keeps growing, so tests that open several popups clear it to compare exact lists.
    std::vector<int32_t> SentDecisions() const
    {
        std::vector<int32_t> decisions;
        for (const CNetworkMessage& message : sent)
            if (auto decision = ReadCoopRecord<SAllyFreeplayDecision>(message))
                decisions.push_back(decision->Decision);
        return decisions;
    }
    std::string ShownDecision(const CDecisionObject* decision) const
    {
        return decision->GetStatusText()->GetText();
    }
    // Loads the profile's file into a second profile, so the count comes from what was written and
    // not from the live object in memory.
    int32_t SavedGamePlaysSinceAd()
    {
        CPlayerProfileV1 saved;
        saved.m_fileName = p.Profile().m_fileName;
        saved.SetClock(&p.clock);
        EXPECT_TRUE(saved.Load(p.registry.m_pFileIO, true));
        return saved.GamePlaysSinceAd;
    }

    std::vector<CNetworkMessage> sent;
    const SWinScreenData gold = GoldWin();
};

} // namespace

TEST_F(CoopEndTest, TheWinShowsItsRewardsInOneRowAndCountsAGameSinceTheLastAd)
{
    const int32_t before = p.Profile().GamePlaysSinceAd;
    auto* popup = OpenStill<CCoopWinScreen>(&gold);
    const auto& items = popup->GetItems();
    // Slot 2 filled and slot 3 empty means exactly three items. The assertion stops the test
    // before the loop below would use a null item.
    ASSERT_NE(items[2], nullptr);
    EXPECT_EQ(items[3], nullptr);
    // Items stand 100 apart and centred on 0: three start at -100, and the five of the next test
    // at -200.
    const float xs[] = {-100.0f, 0.0f, 100.0f};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(items[i]->GetX(), xs[i]);
        EXPECT_FLOAT_EQ(items[i]->GetY(), 20.0f);
    }
    EXPECT_EQ(items[0]->GetText()->GetText(), loc.GetText(376));
    EXPECT_EQ(items[1]->GetText()->GetText(), "$300");
    EXPECT_EQ(items[2]->GetText()->GetText(), "1 " + loc.GetText(372));
    EXPECT_FALSE(popup->HasPreferredBonus() || popup->HasOtherBonus());
    // No experience and no recorder here: no item for it and no "Replay".
    EXPECT_EQ(popup->GetReplayButton(), nullptr);
    // Opening the popup both raises the live count and writes it, so the file must show the same
    // value.
    EXPECT_EQ(p.Profile().GamePlaysSinceAd, before + 1);
    EXPECT_EQ(SavedGamePlaysSinceAd(), before + 1);
    // The items show one after another.
    EXPECT_TRUE(items[0]->IsStarted());
    EXPECT_FALSE(items[2]->IsStarted());
    for (int i = 0; i < 400 && !items[2]->IsStarted(); ++i)
        Frame();
    EXPECT_TRUE(items[1]->HasAppeared());
    EXPECT_TRUE(items[2]->IsStarted());
}

// Experience takes the slot after the money, which moves the tokens from slot 2 to slot 3. Three
// tokens use text 373, where a single one uses 372.
TEST_F(CoopEndTest, EveryKindOfRewardShowsFiveItemsWithoutTheClassicMedal)
{
    SWinScreenData packet = GoldWin();
    packet.Experience = 40;
    packet.Tokens = 3;
    packet.ReverseMedal = true;
    packet.ClassicMedal = true;
    auto* popup = OpenStill<CCoopWinScreen>(&packet);
    const auto& items = popup->GetItems();
    ASSERT_NE(items[4], nullptr);
    EXPECT_FLOAT_EQ(items[0]->GetX(), -200.0f);
    EXPECT_EQ(items[2]->GetText()->GetText(), "40 " + loc.GetText(3105));
    EXPECT_EQ(items[3]->GetText()->GetText(), "3 " + loc.GetText(373));
    EXPECT_EQ(items[4]->GetText()->GetText(), loc.GetText(371));
}

TEST_F(CoopEndTest, TheBonusBoostsTheShownAmountsAndThePreferredOneWins)
{
    struct Case
    {
        const char* name;
        double preferred;
        double other;
        bool preferredBonus;
        bool otherBonus;
        // The expected boosted money from 150: 150 x 1.8 = 270 and 150 x 2 = 300. With both
        // bonuses it stays 270, as the multipliers do not stack, and without a bonus the boosted
        // amount is 0.
        uint32_t money;
    };
    // The game screen hands the preferred multiplier with its building's extra already in:
    // 1.5 with an extra of 0.2 comes as 1.5 x 1.2.
    const Case cases[] = {{"preferred with its extra", 1.5 * (0.2 + 1.0), 1.0, true, false, 270},
                          {"the other kind", 1.0, 2.0, false, true, 300},
                          {"both: only the preferred", 1.5 * (0.2 + 1.0), 2.0, true, false, 270},
                          {"none", 1.0, 1.0, false, false, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SWinScreenData packet;
        packet.ZedezoMoney = 150;
        packet.TokenMultiplier = c.preferred;
        packet.TeamMultiplier = c.other;
        auto* popup = OpenStill<CCoopWinScreen>(&packet);
        EXPECT_EQ(popup->HasPreferredBonus(), c.preferredBonus);
        EXPECT_EQ(popup->HasOtherBonus(), c.otherBonus);
        EXPECT_EQ(popup->GetBoostedData().ZedezoMoney, c.money);
        // The boost is kept apart: the shown data still holds the packet's own 150.
        EXPECT_EQ(popup->GetShownData().ZedezoMoney, 150u);
        ASSERT_NE(popup->GetItems()[0], nullptr);
        // Any bonus moves the row of items from y 20 to y 30.
        EXPECT_FLOAT_EQ(popup->GetItems()[0]->GetY(), c.preferredBonus || c.otherBonus ? 30.0f : 20.0f);
        parent->KillScreen(popup);
        Frame();
    }
}

TEST_F(CoopEndTest, QuitOpensTheVoteWithTheShownAmounts)
{
    SWinScreenData packet = GoldWin();
    packet.TokenMultiplier = 2.0;
    auto* popup = OpenStill<CCoopWinScreen>(&packet);
    Answer(*popup, "Quit");
    CBaseScreen* vote = RunUntilChild(*parent, CCoopFreeplayChoice::ScreenName);
    ASSERT_NE(vote, nullptr);
    EXPECT_TRUE(RunUntilGone(*parent, CCoopWinScreen::ScreenName));
    // Quitting the win popup is not a decision in itself; one is sent only when the vote is
    // answered.
    EXPECT_TRUE(SentDecisions().empty());
}

TEST_F(CoopEndTest, TheFreeplayVoteClosesOnceThePartnersChoiceIsKnown)
{
    struct Case
    {
        const char* name;
        int32_t partnerBefore; // stored before the popup opens; 0 none
        int32_t partnerAfter;  // sent after this player's yes; -1 a lost partner, 0 nothing
        bool closes;
        const char* partnerShows;
    };
    // Decision 1 is yes and 2 is stop. With this player's yes given, any partner value other than
    // 0 ends the vote, even the unknown 7.
    const Case cases[] = {{"yes then yes", 0, 1, true, "Yes"},
                          {"the partner said yes first", 1, 0, true, "Yes"},
                          {"yes then stop", 0, 2, true, "No"},
                          {"yes then the partner is lost", 0, -1, true, "No"},
                          {"a code out of range counts as decided", 0, 7, true, "Unknown"},
                          {"the partner has not decided", 0, 0, false, " "}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sent.clear();
        record.m_AllyFreeplayDecision = c.partnerBefore;
        auto* vote = OpenStill<CCoopFreeplayChoice>(&gold);
        // The two decisions make the row under the buttons, this player's on the left.
        EXPECT_EQ(vote->GetLocalDecision()->GetParent(), vote->GetButtonLayer());
        EXPECT_LT(vote->GetLocalDecision()->GetX(), vote->GetPartnerDecision()->GetX());
        // A partner who decided before the popup opened is picked up from the record, so the
        // spinner shows only while that value is 0.
        EXPECT_EQ(vote->GetPartnerDecision()->IsDecided(), c.partnerBefore != 0);
        EXPECT_EQ(vote->GetPartnerDecision()->GetSpinner()->IsVisible(), c.partnerBefore == 0);
        Answer(*vote, "FreeplayYes");
        EXPECT_EQ(SentDecisions(), std::vector<int32_t>{1});
        EXPECT_EQ(vote->GetLocalDecision()->GetDecision(), 1);
        if (c.partnerAfter == -1)
            p.events.SendEvent(CDisconnectGameEvent("gone"));
        else if (c.partnerAfter != 0)
            PartnerDecides(c.partnerAfter);
        EXPECT_EQ(ShownDecision(vote->GetPartnerDecision()), c.partnerShows);
        // The partner's text changes with the event itself, but the popup starts to close only in
        // a frame.
        Frame();
        EXPECT_EQ(vote->GetPopupState() != CPopupScreenBase::POPUP_STATIC, c.closes);
        if (c.closes)
        {
            // The vote is over: the next one starts undecided.
            EXPECT_EQ(record.m_AllyFreeplayDecision, 0);
            EXPECT_TRUE(RunUntilGone(*parent, CCoopFreeplayChoice::ScreenName));
        }
        else
        {
            // No time-out: the vote waits as long as the partner neither decides nor goes.
            for (int i = 0; i < 640; ++i)
                Frame();
            EXPECT_EQ(vote->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
            parent->KillScreen(vote);
            Frame();
        }
        // A yes never leads to a loading screen, even when the partner stopped or was lost: this
        // player goes on.
        EXPECT_FALSE(HasLoadingScreen());
    }
}

TEST_F(CoopEndTest, StoppingOrBackLeavesForTheMainMenuWhateverThePartnerChose)
{
    for (bool back : {false, true})
    {
        SCOPED_TRACE(back ? "back" : "FreeplayNo");
        sent.clear();
        // The loading screen of the first round hangs under the manager and would make
        // HasLoadingScreen true at once in the second. The manager deletes itself with its tree,
        // so a new one must go into both the fixture and the registry.
        manager->DestroyScreenTree();
        manager = new CScreenManager(services.app);
        p.registry.m_pScreenManager = manager;
        record.m_AllyFreeplayDecision = 1;
        auto* vote = OpenStill<CCoopFreeplayChoice>(&gold);
        if (back)
            vote->BackButtonPressed();
        else
            Answer(*vote, "FreeplayNo");
        EXPECT_EQ(SentDecisions(), std::vector<int32_t>{2});
        EXPECT_TRUE(HasLoadingScreen());
        // The local stop is not a vote to play on, so the popup does not close under the leave.
        Frame();
        EXPECT_EQ(vote->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
        parent->KillScreen(vote);
        Frame();
    }
}

TEST_F(CoopEndTest, TheDefeatShowsTheRoundAndRetriesOnceThePartnersChoiceIsKnown)
{
    const int32_t before = p.Profile().GamePlaysSinceAd;
    rounds.SetRoundNumber(17);
    SCoopGameOverScreenPacket packet;
    auto* popup = OpenStill<CCoopGameOverScreen>(&packet);
    EXPECT_EQ(popup->GetRoundText()->GetText(), StringHelper::Format(loc.GetText(364), std::string("17")));
    // The comparison above would also pass if the text had no place for the number, so the round
    // is looked for by itself.
    EXPECT_NE(popup->GetRoundText()->GetText().find("17"), std::string::npos);
    EXPECT_EQ(SavedGamePlaysSinceAd(), before + 1);
    Answer(*popup, "Retry");
    EXPECT_EQ(SentDecisions(), std::vector<int32_t>{1});
    Frame();
    // Retry alone does not restart: the popup stays until the partner's choice is known.
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    p.events.SendEvent(CDisconnectGameEvent("gone"));
    Frame();
    // A lost partner counts as going home; this player still restarts.
    EXPECT_TRUE(popup->IsRetrying());
    EXPECT_TRUE(RunUntilGone(*parent, CCoopGameOverScreen::ScreenName));
    EXPECT_TRUE(HasLoadingScreen());
}

TEST_F(CoopEndTest, ADefeatAfterBothPlayedOnWaitsForTheRetryVote)
{
    // Both chose freeplay: the vote resolved and forgot the partner's yes.
    auto* vote = OpenStill<CCoopFreeplayChoice>(&gold);
    PartnerDecides(1);
    Answer(*vote, "FreeplayYes");
    EXPECT_TRUE(RunUntilGone(*parent, CCoopFreeplayChoice::ScreenName));
    sent.clear();

    SCoopGameOverScreenPacket packet;
    auto* popup = OpenStill<CCoopGameOverScreen>(&packet);
    // Had the vote left the partner's 1 in the record, this popup would open with the partner
    // decided and Retry would restart without waiting.
    EXPECT_FALSE(popup->GetPartnerDecision()->IsDecided());
    Answer(*popup, "Retry");
    for (int i = 0; i < 64; ++i)
        Frame();
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    EXPECT_FALSE(popup->IsRetrying());
    PartnerDecides(1);
    Frame();
    EXPECT_TRUE(popup->IsRetrying());
}

TEST_F(CoopEndTest, HomeAndBackSaveAndLeaveForTheMainMenu)
{
    for (bool back : {false, true})
    {
        SCOPED_TRACE(back ? "back" : "Home");
        sent.clear();
        manager->DestroyScreenTree();
        manager = new CScreenManager(services.app);
        p.registry.m_pScreenManager = manager;
        SCoopGameOverScreenPacket packet;
        auto* popup = OpenStill<CCoopGameOverScreen>(&packet);
        // Read after opening, which has already counted this game; leaving must not count it
        // again.
        const int32_t shown = p.Profile().GamePlaysSinceAd;
        // Opening has just written the profile, so the clock moves past the spacing to let the
        // write on leaving through.
        p.clock.monotonicSeconds += 10.0;
        if (back)
            popup->BackButtonPressed();
        else
            Answer(*popup, "Home");
        EXPECT_EQ(SentDecisions(), std::vector<int32_t>{2});
        EXPECT_EQ(SavedGamePlaysSinceAd(), shown);
        EXPECT_TRUE(RunUntilLoadingScreen());
        EXPECT_FALSE(popup->IsRetrying());
        parent->KillScreen(popup);
        Frame();
    }
}

TEST(CoopServerLabelTest, TheDisconnectPopupNamesTheHostOfTheServer)
{
    // A port after a single colon is cut, and brackets go together with the port behind them. A
    // bare "::1" has several colons and no brackets, so none of it is taken for a port. An
    // unclosed bracket and an empty address come back unchanged.
    const std::pair<const char*, const char*> cases[] = {{"127.0.0.1:40123", "127.0.0.1"},
                                                         {"relay.example:9", "relay.example"},
                                                         {"[::1]:5000", "::1"},
                                                         {"::1", "::1"},
                                                         {"[::1", "[::1"},
                                                         {"", ""}};
    for (const auto& [address, label] : cases)
        EXPECT_EQ(CGameScreen::ServerLabel(address), label) << address;
}
