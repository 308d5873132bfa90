#include "Game/Screens/GameSelect/GameSelectPopup.h"

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/TrackList.h"
#include "Game/Managers/OdysseyManager.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Screens/Generic/Menu/DailyChallengeSelectDifficulty.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/Popups/PopupHost.h"
#include "Game/Simulation/ScriptedInput.h"
#include "Graphics/Objects/TextObject.h"
#include "Networking/WMAPI/SpecialEvents.h"
#include "Support/AnalyticsRecorder.h"
#include "Support/LogCapture.h"
#include "Support/OdysseyWorld.h"
#include "Support/StandInScreen.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <map>
#include <string>
#include <vector>

namespace
{
// The main menu as the play menu sees it: the screen it opens over and tells.
class MenuHost : public CBaseScreen, public IPopupHost
{
public:
    MenuHost() : CBaseScreen("MainMenuScreen") {}
    void PopupOpened() override { calls.push_back("opened"); }
    void PopupClosing() override { calls.push_back("closing"); }
    std::vector<std::string> calls;
};

constexpr char PlayTrackSelection[] = "TrackSelectionScreen";
constexpr char PlayCoopSelect[] = "CoopGameSelectScreen";
constexpr char PlayOdysseyPaths[] = "OdysseyPathSelectionScreen";
constexpr char PlayMissions[] = "MissionSelectionScreen";
constexpr char PlaySpecialMissions[] = "SpecialMissionSelectionScreen";

// Every play-menu button but resume, which opens the game screen, new game, whose track selection
// screen is there, and the daily challenge, whose difficulty popup the factory makes.
constexpr const char* PlayButtonsWithScreensToCome[] = {"Odyssey"};

// The play menu over a main menu, with the player's profile, "Game.save" and a screen manager for the
// loading screen that starts a game.
class GameSelectPopupTest : public EndOfGameTest
{
protected:
    GameSelectPopupTest()
    {
        parent->AddChildScreen(menu, nullptr, CBaseScreen::ADD_NO_AUTO_START, 0.0f);
        menu->Start();
        p.registry.m_pTrackList->Tracks.clear();
        // The path screen has tests of its own: here the factory lacks it, or a stand-in takes
        // its place.
        std::erase_if(table, [](const SScreenEntry& entry) { return std::string(entry.Name) == PlayOdysseyPaths; });
    }

    // The screens the play menu opens join its table.
    void UsePlayScreens()
    {
        table.push_back({PlayTrackSelection, &MakeScreen<StandInScreen<PlayTrackSelection>>});
        table.push_back({PlayCoopSelect, &MakeScreen<StandInScreen<PlayCoopSelect>>});
        table.push_back({PlayOdysseyPaths, &MakeScreen<StandInScreen<PlayOdysseyPaths>>});
        table.push_back({PlayMissions, &MakeScreen<StandInScreen<PlayMissions>>});
        table.push_back({PlaySpecialMissions, &MakeScreen<StandInScreen<PlaySpecialMissions>>});
    }
    CGameSelectPopup* OpenMenu(int32_t rank = 1)
    {
        p.Profile().Rank = rank;
        auto* popup = new CGameSelectPopup(&p.registry);
        popup->m_ScreenTable = table;
        Open(popup, nullptr, menu);
        EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        return popup;
    }
    void SaveGame(int32_t gameType)
    {
        CGameProfile saved(&p.registry);
        saved.m_GameType = gameType;
        saved.m_MapName = "zedezo_lane";
        ASSERT_TRUE(saved.Save());
    }
    bool HasSave() const { return CGameProfile::HasValidSave(p.t.io.get(), StandardGame); }
    std::string Text(uint32_t id) const { return loc.GetText(id); }

    static CMainButton* Button(const CGameSelectPopup& popup, const std::string& name)
    {
        for (CBasePositionableObject* object : popup.GetButtons())
            if (auto* button = dynamic_cast<CMainButton*>(object); button && button->GetName() == name)
                return button;
        return nullptr;
    }
    // The texts drawn on a button beside its own label.
    static std::vector<std::string> ExtraTexts(const CMainButton& button)
    {
        std::vector<std::string> texts;
        for (const CBasePositionableObject& child : button.GetChildren())
            if (auto* text = dynamic_cast<const CTextObject*>(&child); text && text != button.GetLabel())
                texts.push_back(text->GetText());
        return texts;
    }

    // A tap on the balloons where a script finds them by name, then frames until they have popped.
    void TapQuickPlay(CGameSelectPopup& popup)
    {
        // Its place is known once it has taken a frame's input.
        Frame();
        std::string error;
        const std::optional<CVec2> at =
            FindScriptTouchTarget(CGameSelectPopup::QuickPlayName, input, *parent, error);
        ASSERT_TRUE(at.has_value()) << error;
        Tap(*at);
        Frame();
        ASSERT_TRUE(popup.GetQuickPlay()->HasPopped());
        for (int i = 0; i < 60 && popup.GetQuickPlay()->IsVisible(); ++i)
            Frame();
        ASSERT_FALSE(popup.GetQuickPlay()->IsVisible());
    }
    // The quick-play analytics event's map and difficulty; empty when none was sent.
    std::pair<std::string, std::string> QuickPlayGame() const
    {
        for (const SAnalyticsEvent& event : analytics.queuedEvents)
            if (event.name == "QuickPlay")
                return {event.parameters.at("Map"), event.parameters.at("Difficulty")};
        return {};
    }
    std::string LoadingTarget() const
    {
        auto* loading =
            dynamic_cast<CTransitionScreen*>(manager->FindChildScreen(CTransitionScreen::ScreenName));
        return loading && loading->GetPendingTarget() ? loading->GetPendingTarget()->GetName() : "";
    }

    AnalyticsRecorder analytics;
    MenuHost* menu = new MenuHost();
};
} // namespace

TEST_F(GameSelectPopupTest, RanksPadlockTheLaterKindsOfPlay)
{
    UsePlayScreens();
    struct Case
    {
        int32_t rank;
        std::map<std::string, int32_t> locked; // button: the rank its label asks for
    };
    const Case cases[] = {
        {19, {{"Odyssey", 20}, {"RandomMissions", 20}, {"SpecialMissions", 20}, {"DailyChallenge", 23}}},
        {22, {{"DailyChallenge", 23}}},
        {23, {}},
    };
    const char* names[] = {"NewGame",        "COOP",           "Odyssey",        "ResumeGame",
                           "RandomMissions", "DailyChallenge", "SpecialMissions"};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rank);
        CGameSelectPopup* popup = OpenMenu(c.rank);
        for (const char* name : names)
        {
            SCOPED_TRACE(name);
            CMainButton* button = Button(*popup, name);
            ASSERT_NE(button, nullptr);
            const auto lock = c.locked.find(name);
            const bool locked = lock != c.locked.end();
            EXPECT_EQ(button->GetOverlay(CMainButton::PadlockSlot)->IsVisible(), locked);
            if (locked)
            {
                EXPECT_FALSE(button->IsActive());
                EXPECT_EQ(ExtraTexts(*button),
                          std::vector<std::string>{"Rank " + std::to_string(lock->second)});
            }
            else
                EXPECT_TRUE(ExtraTexts(*button).empty());
        }
        menu->KillScreen(popup);
        Frame();
    }
}

TEST_F(GameSelectPopupTest, APadlockedButtonDoesNothingUnlessTheSwitchLiftsTheRank)
{
    UsePlayScreens();
    for (bool unlockAll : {false, true})
    {
        SCOPED_TRACE(unlockAll);
        p.Profile().UnlockAll = unlockAll;
        CGameSelectPopup* popup = OpenMenu(19);
        // Offline, with no event list kept: the odyssey can only say that it cannot reach the events.
        Press(*popup, Button(*popup, "Odyssey"));
        CBaseScreen* notice = RunUntilChild(*popup, CConfirmationScreen::ScreenName);
        EXPECT_EQ(notice != nullptr, unlockAll);
        EXPECT_TRUE(Button(*popup, "Odyssey")->GetOverlay(CMainButton::PadlockSlot)->IsVisible());
        if (notice)
        {
            auto* confirmation = dynamic_cast<CConfirmationScreen*>(notice);
            ASSERT_NE(confirmation->GetOkButton(), nullptr);
            EXPECT_EQ(confirmation->GetTitle()->GetText(), Text(336));
            EXPECT_EQ(popup->GetQuestion(), CGameSelectPopup::eQuestion::Notice);
        }
        menu->KillScreen(popup);
        Frame();
    }
}

// A button whose screen the factory cannot make yet is not there to press (a script finds none);
// with its screen it is, and the new game goes to the track selection behind the loading screen.
TEST_F(GameSelectPopupTest, AButtonIsLeftOutUntilItsScreenCanBeMade)
{
    CGameSelectPopup* popup = OpenMenu(23);
    Frame();
    for (const char* name : PlayButtonsWithScreensToCome)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(Button(*popup, name), nullptr);
        std::string error;
        EXPECT_FALSE(FindScriptTouchTarget(name, input, *parent, error));
    }
    ASSERT_NE(Button(*popup, "ResumeGame"), nullptr);
    EXPECT_NE(Button(*popup, "NewGame"), nullptr);
    EXPECT_NE(Button(*popup, "COOP"), nullptr);
    EXPECT_NE(Button(*popup, "DailyChallenge"), nullptr);
    EXPECT_NE(popup->GetChallengeBurst(), nullptr);
    menu->KillScreen(popup);
    Frame();

    UsePlayScreens();
    popup = OpenMenu(23);
    Frame();
    for (const char* name : PlayButtonsWithScreensToCome)
    {
        SCOPED_TRACE(name);
        EXPECT_NE(Button(*popup, name), nullptr);
        std::string error;
        EXPECT_TRUE(FindScriptTouchTarget(name, input, *parent, error)) << error;
    }
    Press(*popup, Button(*popup, "NewGame"));
    EXPECT_EQ(LoadingTarget(), PlayTrackSelection);
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
}

TEST_F(GameSelectPopupTest, ANewPlayersQuickPlayStartsTheFirstMapOnEasy)
{
    STrack meadow;
    meadow.ID = "meadow";
    p.registry.m_pTrackList->Tracks.emplace_back(meadow.ID, meadow);
    CGameSelectPopup* popup = OpenMenu();
    EXPECT_FALSE(popup->CanResume());
    EXPECT_TRUE(Button(*popup, "ResumeGame")->IsDisabled());
    TapQuickPlay(*popup);
    EXPECT_EQ(LoadingTarget(), "GameScreen");
    EXPECT_EQ(QuickPlayGame(), (std::pair<std::string, std::string>{"zedezo_lane", "Easy"}));
    EXPECT_TRUE(p.Profile().UsedQuickPlay);
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
    EXPECT_EQ(menu->calls, (std::vector<std::string>{"opened", "closing"}));
}

TEST_F(GameSelectPopupTest, QuickPlayAsksBeforeItReplacesTheSavedGame)
{
    SaveGame(StandardGame);
    CGameSelectPopup* popup = OpenMenu();
    EXPECT_TRUE(popup->CanResume());
    TapQuickPlay(*popup);
    auto* question =
        dynamic_cast<CConfirmationScreen*>(RunUntilChild(*popup, CConfirmationScreen::ScreenName));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->GetTitle()->GetText(), Text(96));
    EXPECT_EQ(popup->GetQuestion(), CGameSelectPopup::eQuestion::QuickPlayOverSave);
    EXPECT_FALSE(HasLoadingScreen());

    // No: the save stays, the buttons come back with fresh balloons, which ask again.
    ASSERT_TRUE(RunUntil(*question, CPopupScreenBase::POPUP_STATIC));
    Press(*question, question->GetNoButton());
    ASSERT_TRUE(RunUntilGone(*popup, CConfirmationScreen::ScreenName));
    ASSERT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
    EXPECT_FALSE(popup->AreButtonsHidden());
    EXPECT_FALSE(popup->GetQuickPlay()->HasPopped());
    EXPECT_TRUE(HasSave());
    EXPECT_FALSE(HasLoadingScreen());

    TapQuickPlay(*popup);
    question = dynamic_cast<CConfirmationScreen*>(RunUntilChild(*popup, CConfirmationScreen::ScreenName));
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(RunUntil(*question, CPopupScreenBase::POPUP_STATIC));
    Press(*question, question->GetYesButton());
    EXPECT_FALSE(HasSave());
    EXPECT_EQ(LoadingTarget(), "GameScreen");
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
}

TEST_F(GameSelectPopupTest, ResumeOpensTheSavedGame)
{
    SaveGame(StandardGame);
    CGameSelectPopup* popup = OpenMenu();
    CMainButton* resume = Button(*popup, "ResumeGame");
    EXPECT_TRUE(resume->IsActive());
    EXPECT_FALSE(resume->IsDisabled());
    Press(*popup, resume);
    EXPECT_EQ(LoadingTarget(), "GameScreen");
    EXPECT_TRUE(HasSave());
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
}

TEST_F(GameSelectPopupTest, TheDailyChallengeAsksOverAnySavedGame)
{
    SaveGame(StandardGame);
    CGameSelectPopup* popup = OpenMenu(23);
    ASSERT_NE(popup->GetChallengeBurst(), nullptr);
    Press(*popup, Button(*popup, "DailyChallenge"));
    auto* question =
        dynamic_cast<CConfirmationScreen*>(RunUntilChild(*popup, CConfirmationScreen::ScreenName));
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->GetTitle()->GetText(), Text(96));
    ASSERT_TRUE(RunUntil(*question, CPopupScreenBase::POPUP_STATIC));
    Press(*question, question->GetYesButton());
    EXPECT_FALSE(HasSave());
    EXPECT_FALSE(popup->CanResume());
    EXPECT_TRUE(Button(*popup, "ResumeGame")->IsDisabled());
    ASSERT_NE(RunUntilChild(*popup, CDailyChallengeSelectDifficulty::ScreenName), nullptr);
    ASSERT_TRUE(RunUntilGone(*popup, CConfirmationScreen::ScreenName));
    // The difficulty popup stands over the menu's hidden buttons.
    EXPECT_TRUE(popup->AreButtonsHidden());
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
}

TEST_F(GameSelectPopupTest, BackClosesTheMenuExceptWhileTheBalloonsPop)
{
    CGameSelectPopup* popup = OpenMenu();
    popup->GetQuickPlay()->Pop();
    popup->BackButtonPressed();
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_STATIC);
    menu->KillScreen(popup);
    Frame();

    popup = OpenMenu();
    popup->BackButtonPressed();
    EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
    ASSERT_TRUE(RunUntilGone(*menu, CGameSelectPopup::ScreenName));
    EXPECT_FALSE(HasLoadingScreen());
    EXPECT_EQ(menu->calls, (std::vector<std::string>{"opened", "opened", "closing"}));
}

// The odyssey decision on a rank-26 player: with an odyssey event running it starts the odyssey,
// saves it as under way and asks for the path screen, which the factory cannot make yet (logged)
// or, once it can, opens behind the loading screen. Below rank 20 nothing happens; with no odyssey
// event the no-odyssey notice shows; an odyssey under way that is gone from the list ends with the
// expiry notice.
TEST_F(GameSelectPopupTest, TheOdysseyDecision)
{
    struct SCase
    {
        const char* name;
        int32_t rank;
        bool odysseyEvent;
        const char* storedOdyssey; // under way in the profile; empty for none
        bool pathScreen;
        bool started;
        uint32_t noticeTitle; // 0: none
    };
    const SCase cases[] = {
        {"starts", 26, true, "", false, true, 0},
        {"below rank 20", 19, true, "", false, false, 0},
        {"no odyssey event", 26, false, "", false, false, 319},
        {"gone from the list", 26, true, "week_old", false, false, 316},
        // Last: the path screen's stand-in stays in the table.
        {"opens the path screen", 26, true, "", true, true, 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CZLT5SpecialEvents events;
        COdysseyManager odyssey;
        p.registry.m_pOdysseyManager = &odyssey;
        odyssey.SetSystemPointers(&p.registry);
        p.clock.serverTimeMs = OdysseyUtcMs("2026-01-07T10:00:00");
        STrack track;
        track.Difficulty = 0;
        track.ID = "zedezo_lane";
        p.registry.m_pTrackList->Tracks = {{track.ID, track}};
        json_spirit::mArray list;
        if (c.odysseyEvent)
            list.push_back(OdysseyEventJson("week_a", OdysseyDefinition("zedezo_lane", {{"zedezo_lane"}})));
        events.LoadSpecialEventList(list);
        CSpecialEvents::SaveEventList(p.t.io.get(), list);
        SOdysseyRecord& record = p.Profile().Odyssey;
        record = SOdysseyRecord();
        if (*c.storedOdyssey)
        {
            record.CurrentID = c.storedOdyssey;
            record.InProgress = true;
            record.PathIndex = 0;
        }
        if (c.pathScreen)
            UsePlayScreens();
        LogCapture log;
        CGameSelectPopup* popup = OpenMenu(c.rank);
        popup->PressOdyssey();
        CBaseScreen* notice =
            c.noticeTitle ? RunUntilChild(*popup, CConfirmationScreen::ScreenName) : nullptr;
        EXPECT_EQ(record.InProgress, c.started);
        EXPECT_EQ(record.CurrentID, c.started ? "week_a" : "");
        if (c.started && !c.pathScreen)
        {
            EXPECT_TRUE(
                log.Contains("\"OdysseyPathSelectionScreen\" cannot be made yet; the play menu stays"));
            EXPECT_NE(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
        }
        if (c.pathScreen)
        {
            EXPECT_EQ(LoadingTarget(), PlayOdysseyPaths);
            EXPECT_EQ(popup->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
        }
        if (c.noticeTitle)
        {
            auto* confirmation = dynamic_cast<CConfirmationScreen*>(notice);
            ASSERT_NE(confirmation, nullptr);
            EXPECT_EQ(confirmation->GetTitle()->GetText(), Text(c.noticeTitle));
        }
        menu->KillScreen(popup);
        Frame();
        p.registry.m_pOdysseyManager = nullptr;
    }
}
