/*
 * Writes small mission files into a temporary asset folder and checks what the mission cards and
 * the two selection screens make of them. A card reads its file and the profile when a mission is
 * set on it, and derives reward, towers, lock state and the packet that starts the game. The
 * random screen draws three uncompleted missions by number, while the special screen shows a fixed
 * list by name. Tests prepare the profile and files first, then open a screen, step frames and
 * press buttons by name. The profile carries completed missions and seen notices from one screen
 * to the next within a test.
 */
#include "Game/Screens/Generic/Menu/MissionInfoPanel.h"
#include "Game/Screens/Generic/Menu/MissionSelectData.h"
#include "Game/Screens/Generic/Menu/MissionSelectionScreen.h"
#include "Game/Screens/Generic/Menu/SpecialMissionSelectionScreen.h"

#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Screens/Generic/Menu/MapUnlockPopup.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/TransitionScreen.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Platform/Core.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"
#include "Utilities/StringHelper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
// Below this folder random missions are "missions/<number>.txt" and special ones
// "special_missions/<id>.mode".
constexpr const char* MissionFiles = "Assets/JSON/GameModeDefinitions/";

// The mission cards and screens over mission files the test writes, with the shipped texts, sheets
// and layouts, on the profile of the registry.
class MissionScreensTest : public EndOfGameTest
{
protected:
    // The managers are borrowed from the services and handed back as null in the destructor.
    MissionScreensTest()
    {
        p.registry.m_pTextureManager = services.app.m_pTextureManager;
        p.registry.m_pFontManager = services.app.m_pFontManager;
        // Above every rank the helpers write, 20 for random missions and up to 29 for special
        // ones, so nothing is rank-locked until a test lowers it.
        p.Profile().Rank = 30;
        // Every mission allows the first tower, which a player has from the start.
        p.Profile().UnlockTower(TowerType::ZodaZuzeve);
    }
    ~MissionScreensTest() override
    {
        // The specials manager is a singleton that outlives the test; a doubling left in it would
        // change the rewards of later tests.
        CSpecialsManager::GetInstance()->RemoveSpecial(CSpecialsManager::ZedezoMoneyModify);
        p.registry.m_pTextureManager = nullptr;
        p.registry.m_pFontManager = nullptr;
    }

    void WriteMission(const std::string& relative, const std::string& json)
    {
        p.t.folder.Write(TestFileIO::AssetFolder() + MissionFiles + relative, json);
    }
    // The extra text is raw JSON placed after the last value, so it has to begin with its own
    // comma. Mode 1 makes a medium game.
    void WriteRandom(int32_t number, const std::string& extra = "", int32_t rank = 20)
    {
        WriteMission("missions/" + std::to_string(number) + ".txt",
                     R"({"wm_title": "LOC_MISSION_TITLE_ONE_LIFE", "wm_description": "LOC_MISSION_ONE_LIFE",
                         "wm_track": "zedezo_lane", "wm_mode": 1, "wm_rank_required": )" +
                         std::to_string(rank) + extra + "}");
    }
    // The ten special missions at ranks 20 to 29.
    void WriteSpecials()
    {
        // The index sets the rank, which ties rank to position in the list: the entry at index 6
        // needs rank 26, the one at index 8 needs rank 28.
        for (size_t i = 0; i < CSpecialMissionSelectionScreen::Missions.size(); ++i)
        {
            const std::string id = CSpecialMissionSelectionScreen::Missions[i];
            WriteMission("special_missions/" + id + ".mode",
                         R"({"wm_title": "LOC_SPECIAL_)" + id +
                             R"(_TITLE", "wm_description": "LOC_SPECIAL_)" + id +
                             R"(_DESC", "wm_track": "zedezo_lane", "wm_rank_required": )" +
                             std::to_string(20 + i) + R"(, "Rules": {"Reward": {"ZedezoMoney": 100}}})");
        }
    }
    // A card on its own, with null for the three arguments after the registry; it can be set to a
    // mission and questioned without any screen.
    std::unique_ptr<CMissionInfoPanel> Card()
    {
        return std::make_unique<CMissionInfoPanel>(&p.registry, nullptr, nullptr, nullptr);
    }
    // A map name is all the profile gets before it is saved. Tests that need a saved game call
    // this before they open the screen.
    void SaveGame()
    {
        CGameProfile saved(&p.registry);
        saved.m_MapName = "zedezo_lane";
        ASSERT_TRUE(saved.Save());
    }
    // The table is set between construction and opening, so the screen has it from the first step
    // of opening. Null data stands for a plain visit, without a mission to return to.
    template <typename Screen> Screen* OpenScreen(const IScreenData* data = nullptr)
    {
        auto* screen = new Screen(&p.registry);
        screen->m_ScreenTable = table;
        Open(screen, data);
        return screen;
    }
    // The screen goes, as the screen manager removes a screen another has replaced.
    void Close(CBaseScreen* screen)
    {
        // A frame is run after the kill so that the removal is complete before the next screen
        // opens; the pointer must not be used afterwards.
        parent->KillScreen(screen);
        Frame();
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    // Also reaches the buttons of a confirmation the screen has opened, so tests pass the screen
    // itself when they answer yes.
    template <typename Screen> void Press(Screen& screen, const std::string& name) { Answer(screen, name); }
    // Card numbers in row order, so comparing two results also notices a changed order.
    static std::vector<int32_t> Numbers(const CMissionSelectionScreen& screen)
    {
        std::vector<int32_t> numbers;
        for (int32_t i = 0; i < screen.GetCardCount(); ++i)
            numbers.push_back(screen.GetCard(i)->GetNumber());
        return numbers;
    }
    // Completes the numbers from 0 up, which leaves a known rest: after 200, only 200 to 249 can
    // still be drawn.
    void CompleteRandom(int32_t count)
    {
        for (int32_t number = 0; number < count; ++number)
            p.Profile().AddRandomMissionCompleted(number);
    }
    // A finger that lands in the middle of the row and lifts dx further on, seconds later.
    void Swipe(float dx, double seconds)
    {
        const float x = 240.0f;
        const float y = 160.0f;
        // Set to a fixed time at each swipe, so the duration is exactly the given seconds whatever
        // ran before.
        clock.Set(100.0);
        input.TouchBegan(0, 7, 0, x, y, 1.0f);
        // A frame between landing and lifting lets the screen see the start at time 100; the move
        // and the lift then arrive together in the second frame.
        Frame();
        clock.Set(100.0 + seconds);
        input.TouchMoved(0, 7, 0, x + dx, y, 1.0f);
        input.TouchEnded(0, 7, 0, x + dx, y);
        Frame();
    }

    CSyntheticClock clock{100.0};
};

// MakeReward is called without a card or a file, so each rule is tested on plain numbers.
TEST_F(MissionScreensTest, RewardsShowFortyPercentOnceCompletedWithTheFixedRepeatsAndDoublingRules)
{
    struct SCase
    {
        const char* name;
        CMissionInfoPanel::SRewardInput input;
        const char* text;
    };
    // Fixes the separator and the experience word, which no case varies, and leaves the values
    // that decide the reward.
    const auto with =
        [](int32_t money, int32_t xp, float multiplier, bool purchases, bool completed, const char* id)
    {
        CMissionInfoPanel::SRewardInput input;
        input.zedezoMoney = money;
        input.experience = xp;
        input.multiplier = multiplier;
        input.purchasesEnabled = purchases;
        input.completed = completed;
        input.specialId = id;
        input.separator = ",";
        input.experienceWord = "XP";
        return input;
    };
    // A completed mission pays 40 % of its money (100 gives 40) or 20 % of its experience (500
    // gives 100). Disabled purchases double the money, so 1500 becomes 3,000. The two named
    // missions pay a fixed sum on repeats: 250 would give 100 at 40 %, but $5 or $30 is shown.
    // With neither money nor experience the text is empty.
    const SCase cases[] = {
        {"new", with(100, 0, 1.0f, true, false, ""), "$100"},
        {"completed pays 40 %", with(100, 0, 1.0f, true, true, ""), "$40"},
        {"special 101 = 2 doubles", with(100, 0, 2.0f, true, false, ""), "$200"},
        {"no purchases doubles", with(100, 0, 1.0f, false, false, ""), "$200"},
        {"groups of three", with(1500, 0, 1.0f, false, false, ""), "$3,000"},
        {"vazi_madness repeats at 5", with(250, 0, 1.0f, true, true, "vazi_madness"), "$5"},
        {"fast_upgrades repeats at 30", with(250, 0, 1.0f, true, true, "fast_upgrades"), "$30"},
        {"a fixed repeat only once completed", with(250, 0, 1.0f, true, false, "vazi_madness"), "$250"},
        {"experience without money", with(0, 500, 1.0f, true, false, ""), "500 XP"},
        {"experience once completed: 20 %", with(0, 500, 1.0f, true, true, ""), "100 XP"},
        {"nothing", with(0, 0, 1.0f, true, false, ""), ""},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CMissionInfoPanel::MakeReward(c.input).text, c.text);
    }
}

TEST_F(MissionScreensTest, ACardReadsItsFileForTheRewardTheTowersAndItsPacket)
{
    WriteRandom(
        5,
        R"(, "Rules": {"Reward": {"ZedezoMoney": 100}, "LockedTowers": ["TackTower", "TackTower", "Nobody"]})");
    // The helper has already written mode 1, so the key appears twice in this file; the later
    // value 2 counts, as the hard difficulty checked below shows.
    WriteRandom(6, R"(, "Rules": {"Reward": {"ZedezoMoney": 0, "XP": 500}}, "wm_mode": 2)");
    // Must come before the card is set, because the card looks at the profile at that moment.
    p.Profile().AddRandomMissionCompleted(5);
    auto card = Card();
    card->SetRandomMission(5);
    EXPECT_EQ(card->GetReward().text, "$40");
    // Named twice, locked once; a name that is no tower is ignored.
    EXPECT_EQ(card->GetLockedTowers(), std::vector<std::string>{"TackTower"});
    // There are 23 towers, and one valid name is locked, which leaves 22.
    EXPECT_EQ(card->GetAvailableTowers().size(), 22u);
    EXPECT_EQ(std::count(card->GetAvailableTowers().begin(), card->GetAvailableTowers().end(), "TackTower"),
              0);
    // The card shows the shorter of its two lists: one locked tower against 22 allowed ones.
    EXPECT_EQ(card->GetShownTowers(), std::vector<std::string>{"TackTower"});
    EXPECT_TRUE(card->GetCompletedOverlay()->IsVisible());
    const SGameScreenPacket& packet = *card->GetGamePacket();
    EXPECT_EQ(packet.gameType, RandomGame);
    EXPECT_EQ(packet.missionId, "5");
    EXPECT_EQ(packet.missionLocId, "LOC_MISSION_TITLE_ONE_LIFE");
    EXPECT_EQ(packet.missionTitle, loc.GetText("LOC_MISSION_TITLE_ONE_LIFE"));
    // The order runs from general to specific: defaults, difficulty, map, and the mission's own
    // file last.
    EXPECT_EQ(packet.modeFiles, (std::vector<std::string>{"Default/Default.mode", "Difficulty/Medium.mode",
                                                          "Maps/zedezo_lane.mode", "missions/5.txt"}));
    EXPECT_EQ(card->GetModeIcon(), "medium_icon");

    // Reuses the card on purpose: everything from mission 5, such as the completed overlay and the
    // money reward, must be replaced.
    card->SetRandomMission(6);
    EXPECT_EQ(card->GetReward().text, "500 " + loc.GetText(CMissionInfoPanel::ExperienceWord));
    EXPECT_TRUE(card->GetReward().experience);
    EXPECT_FALSE(card->GetCompletedOverlay()->IsVisible());
    EXPECT_EQ(card->GetGamePacket()->difficulty, HardDifficulty);
    p.Profile().AddRandomMissionCompleted(6);
    // Set again because the completion recorded above does not reach a card that has already read
    // the profile; 20 % of 500 is 100.
    card->SetRandomMission(6);
    EXPECT_EQ(card->GetReward().text, "100 " + loc.GetText(CMissionInfoPanel::ExperienceWord));

    // The zedezo-money special multiplies what a new mission pays.
    SSpecial doubled;
    doubled.type = CSpecialsManager::ZedezoMoneyModify;
    doubled.modifier = 2.0f;
    // Added before mission 7 is set, so that its 100 is read with the factor 2 and becomes $200.
    CSpecialsManager::GetInstance()->AddSpecial(doubled, CSpecialsManager::ZedezoMoneyModify);
    WriteRandom(7, R"(, "Rules": {"Reward": {"ZedezoMoney": 100}})");
    card->SetRandomMission(7);
    EXPECT_EQ(card->GetReward().text, "$200");
}

TEST_F(MissionScreensTest, ModesGiveTheirDifficultyAndFilesAndAnUndefinedModeIsAPlainMediumGame)
{
    struct SCase
    {
        int32_t mode;
        int32_t difficulty;
        int32_t gameMode;
        std::vector<std::string> files;
        const char* icon;
    };
    // Modes 4 and 5 add a file of their own between difficulty and map. Mode 3 is the undefined
    // one: medium, standard, without a mode file or an icon.
    const SCase cases[] = {
        {0,
         EasyDifficulty,
         CGameProfile::Standard,
         {"Default/Default.mode", "Difficulty/Easy.mode", "Maps/z_factor.mode", "missions/9.txt"},
         "easy_icon"},
        {3,
         MediumDifficulty,
         CGameProfile::Standard,
         {"Default/Default.mode", "Difficulty/Medium.mode", "Maps/z_factor.mode", "missions/9.txt"},
         ""},
        {4,
         MediumDifficulty,
         CGameProfile::Deflation,
         {"Default/Default.mode", "Difficulty/Medium.mode", "Modes/Deflation.mode", "Maps/z_factor.mode",
          "missions/9.txt"},
         "deflation_icon"},
        {5,
         MediumDifficulty,
         CGameProfile::Vuraravori,
         {"Default/Default.mode", "Difficulty/Medium.mode", "Modes/Vuraravori.mode", "Maps/z_factor.mode",
          "missions/9.txt"},
         "apopalypse_icon"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // Each round overwrites the same file, so a new card is made to read it afresh.
        WriteMission("missions/9.txt",
                     R"({"wm_description": "LOC_MISSION_ONE_LIFE", "wm_track": "z_factor", "wm_mode": )" +
                         std::to_string(c.mode) + "}");
        auto card = Card();
        card->SetRandomMission(9);
        EXPECT_EQ(card->GetGamePacket()->difficulty, c.difficulty);
        EXPECT_EQ(card->GetGamePacket()->gameMode, c.gameMode);
        EXPECT_EQ(card->GetGamePacket()->modeFiles, c.files);
        EXPECT_EQ(card->GetModeIcon(), c.icon);
    }
    // Comes from mode 3, the one case here without an icon.
    EXPECT_TRUE(log.Contains("Unhandled mission mode for icon."));
}

TEST_F(MissionScreensTest, BadFilesAndNamesStillGiveACardAndNeverReachAPath)
{
    // A missing required key is logged; what was read stays and the packet is built.
    WriteMission(
        "missions/3.txt",
        R"({"wm_title": "LOC_MISSION_TITLE_ONE_LIFE", "wm_track": "z_factor", "wm_rank_required": -4})");
    // One card goes through all the bad input in turn, so nothing from an earlier mission may
    // survive in its packet.
    auto card = Card();
    card->SetRandomMission(3);
    EXPECT_TRUE(log.Contains("wm_description"));
    // The negative rank in the file is raised to 0, so it cannot lock or confuse the comparison
    // with the player's rank.
    EXPECT_EQ(card->GetRequiredRank(), 0);
    ASSERT_NE(card->GetGamePacket(), nullptr);
    EXPECT_EQ(card->GetGamePacket()->modeFiles.back(), "missions/3.txt");
    // No file at all: an empty card of that number.
    card->SetRandomMission(200);
    EXPECT_EQ(card->GetGamePacket()->modeFiles.back(), "missions/200.txt");
    // Out of range, or not a plain name: no file is named.
    for (int32_t number : {-1, 250, 100000})
    {
        card->SetRandomMission(number);
        EXPECT_TRUE(card->GetGamePacket()->modeFiles.empty()) << number;
    }
    // An id becomes part of a file path, so one with a separator or dots is refused before any
    // file is named.
    for (const char* id : {"../missions/0", "a/b", "", ".."})
    {
        card->SetSpecialMission(id);
        EXPECT_TRUE(card->GetGamePacket()->modeFiles.empty()) << id;
    }
}

TEST_F(MissionScreensTest, NoTowersAvailableOnlyWhenEveryAllowedTowerIsLockedAndNothingIsGiven)
{
    std::string lockedAllButDart;
    // Names the 22 towers of bits 2 to 23 as quoted JSON strings; the first gets no comma in
    // front. The tower left out is the one the fixture unlocks.
    for (size_t bit = 2; bit <= 23; ++bit)
        lockedAllButDart +=
            std::string(lockedAllButDart.empty() ? "" : ", ") + "\"" + TowerType::Names[bit] + "\"";
    WriteRandom(1, R"(, "Rules": {"LockedTowers": [)" + lockedAllButDart + "]}");
    // The same locks, but the mission itself hands out one tower, so there is something to play
    // with even when the profile owns none.
    WriteRandom(2, R"(, "Rules": {"LockedTowers": [)" + lockedAllButDart +
                       R"(]}, "Setup": {"Inventory": [{"Type": "ZodaZuzeve", "Amount": 1}]})");
    auto card = Card();
    card->SetRandomMission(1);
    EXPECT_FALSE(card->IsNoTowersAvailable());
    // Takes away the tower unlocked by the fixture, so the only allowed tower is now one the
    // player does not have.
    p.Profile().UnlockedTowers.clear();
    card->SetRandomMission(1);
    EXPECT_TRUE(card->IsNoTowersAvailable());
    // Shown: the one allowed tower, as fewer towers are allowed than locked.
    EXPECT_EQ(card->GetShownTowers(), std::vector<std::string>{"ZodaZuzeve"});
    card->SetRandomMission(2);
    EXPECT_FALSE(card->IsNoTowersAvailable());
}

// The lock is a matter of display and of the screen's tap handling; the card builds its packet
// either way.
TEST_F(MissionScreensTest, ASpecialMissionAboveTheRankIsGreyWithThePadlockAndStillHasItsPacket)
{
    WriteSpecials();
    p.Profile().Rank = 22;
    auto card = Card();
    card->SetSpecialMission("short_lived");
    EXPECT_TRUE(card->IsRankLocked());
    ASSERT_NE(card->GetRankLabel(), nullptr);
    // The mission stands at index 8 of the list, so its rank is 20 + 8 = 28, above the player's
    // 22.
    EXPECT_EQ(card->GetRankLabel()->GetText(), StringHelper::FormatDataPattern(loc.GetText(416), 28));
    EXPECT_EQ(card->GetThumbnail()->GetColour(0), CRGBA(175, 175, 175, 255));
    EXPECT_NE(card->GetPadlock(), nullptr);
    EXPECT_EQ(card->GetGamePacket()->gameType, SpecialGame);
    EXPECT_EQ(card->GetGamePacket()->missionId, "short_lived");
    EXPECT_EQ(card->GetGamePacket()->modeFiles.back(), "special_missions/short_lived.mode");
    // The same card loses its lock when it is set to a mission within rank 22.
    card->SetSpecialMission("full_house");
    EXPECT_FALSE(card->IsRankLocked());
}

TEST_F(MissionScreensTest, AttemptsPerCardShrinkAsMissionsAreCompleted)
{
    // The limit is twice the number of missions left: 2 × 250 = 500 at the start and 2 × 10 = 20
    // after 240.
    EXPECT_EQ(CMissionSelectionScreen::AttemptLimit(0), 500);
    EXPECT_EQ(CMissionSelectionScreen::AttemptLimit(240), 20);
    // Ten missions left, none open at rank 1: 21 attempts, then the row stays empty.
    CompleteRandom(240);
    // Written with the default rank 20, so at rank 1 every draw is turned down and the search can
    // end only at its limit.
    for (int32_t number = 240; number < 250; ++number)
        WriteRandom(number);
    p.Profile().Rank = 1;
    CMissionSelectionScreen* screen = OpenScreen<CMissionSelectionScreen>();
    EXPECT_EQ(screen->GetCardCount(), 0);
    EXPECT_EQ(screen->GetLastAttempts(), 21);
    EXPECT_TRUE(screen->GetEmptyText()->IsVisible());
    EXPECT_EQ(screen->GetEmptyText()->GetText(), loc.GetText(CMissionSelectionScreen::NoCardText));
    EXPECT_TRUE(screen->GetRandomButton()->IsDisabled());
}

TEST_F(MissionScreensTest, DrawsAreDistinctNeverCompletedAndFollowTheSeed)
{
    // Narrows the draw to 200 through 249. None of these numbers gets a file here, and three cards
    // are still expected.
    CompleteRandom(200);
    CMissionSelectionScreen* first = OpenScreen<CMissionSelectionScreen>();
    const std::vector<int32_t> drawn = Numbers(*first);
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(std::set<int32_t>(drawn.begin(), drawn.end()).size(), 3u);
    for (int32_t number : drawn)
        EXPECT_GE(number, 200);
    // With three cards the middle one is centred, so there is a neighbour on each side.
    EXPECT_EQ(first->GetCentredIndex(), 1);
    // Nothing in the profile has changed since the first screen, so the same seed has to give the
    // same numbers in the same order.
    CMissionSelectionScreen* second = OpenScreen<CMissionSelectionScreen>();
    EXPECT_EQ(Numbers(*second), drawn);
}

TEST_F(MissionScreensTest, ResetForgetsTheCompletedMissionsAndRefillsAnEmptyRow)
{
    // All 250 are done, which empties the row for another reason than rank and shows another text.
    CompleteRandom(250);
    CMissionSelectionScreen* screen = OpenScreen<CMissionSelectionScreen>();
    EXPECT_EQ(screen->GetCardCount(), 0);
    EXPECT_EQ(screen->GetEmptyText()->GetText(), loc.GetText(CMissionSelectionScreen::AllCompletedText));
    // The press only opens the question; the completed missions are forgotten once it is answered
    // with yes.
    Press(*screen, CMissionSelectionScreen::ResetName);
    EXPECT_NE(screen->FindChildScreen("ConfirmationScreen"), nullptr);
    Press(*screen, CConfirmationScreen::YesName);
    EXPECT_EQ(p.Profile().GetRandomMissionsCompletedCount(), 0);
    EXPECT_EQ(screen->GetCountText()->GetText(), StringHelper::FormatDataPattern(loc.GetText(224), 0, 250));
    // The open screen refills itself after the reset, without being closed and opened again.
    EXPECT_EQ(screen->GetCardCount(), 3);
    EXPECT_EQ(screen->GetCentredIndex(), 1);
    EXPECT_FALSE(screen->GetEmptyText()->IsVisible());
    EXPECT_FALSE(screen->GetRandomButton()->IsDisabled());
}

TEST_F(MissionScreensTest, BackFromAWonMissionItsCardPlaysWithInputBlockedThenTheRowMovesOn)
{
    // Marks the first-visit notice as seen, so no popup opens over the screen and disturbs the
    // frame counts below.
    p.Profile().ViewedMapUnlocks.push_back(CMissionSelectionScreen::FirstVisitUnlock);
    p.Profile().AddRandomMissionCompleted(7);
    // Names the mission the player returns from and tells that it was won.
    const CMissionSelectData data(7, true);
    CMissionSelectionScreen* screen = OpenScreen<CMissionSelectionScreen>(&data);
    ASSERT_EQ(screen->GetCardCount(), 3);
    // Completed missions are not drawn, so card 7 is here only because the data asks for it, and
    // it takes the centre.
    EXPECT_EQ(screen->GetCentredCard()->GetNumber(), 7);
    EXPECT_TRUE(screen->IsWaitingForCompletion());
    // The screen already waits after opening, but the animation is looked for once the first frame
    // has run.
    Frame();
    EXPECT_TRUE(screen->GetCentredCard()->IsCompletionAnimationRunning());
    // Input waits: a press of "Random" through the input does nothing while the overlay plays.
    const std::vector<int32_t> before = Numbers(*screen);
    for (int i = 0; i < 10 && screen->IsWaitingForCompletion(); ++i)
        screen->ProcessInput(GameTime());
    EXPECT_EQ(Numbers(*screen), before);
    Frames(60);
    EXPECT_FALSE(screen->IsWaitingForCompletion());
    // Gives the row time to scroll on: the won card ends up at index 0 and a newly drawn one is
    // centred at 1.
    Frames(120);
    EXPECT_EQ(screen->GetCard(0)->GetNumber(), 7);
    EXPECT_EQ(screen->GetCentredIndex(), 1);
    EXPECT_NE(screen->GetCentredCard()->GetNumber(), 7);
}

TEST_F(MissionScreensTest, RandomWhileScrollingDoesNothingAndTheFirstVisitNoticeShowsOnce)
{
    // The profile starts without the notice mark, so this counts as the first visit.
    CMissionSelectionScreen* screen = OpenScreen<CMissionSelectionScreen>();
    Frame();
    EXPECT_NE(screen->FindChildScreen(CMapUnlockPopup::ScreenName), nullptr);
    EXPECT_TRUE(p.Profile().HasViewedMapUnlock(CMissionSelectionScreen::FirstVisitUnlock));
    Press(*screen, CMissionSelectionScreen::RandomName);
    // Asserted, because the second press proves nothing unless the row is really moving at that
    // moment.
    ASSERT_TRUE(screen->IsAutoScrolling());
    const std::vector<int32_t> moving = Numbers(*screen);
    Press(*screen, CMissionSelectionScreen::RandomName);
    EXPECT_EQ(Numbers(*screen), moving);
    Close(screen);
    // A new screen object shares only the profile with the first one, so it is the mark kept there
    // that holds the notice back.
    CMissionSelectionScreen* again = OpenScreen<CMissionSelectionScreen>();
    Frame();
    EXPECT_EQ(again->FindChildScreen(CMapUnlockPopup::ScreenName), nullptr);
}

TEST_F(MissionScreensTest, OnlyTheCentredCardStartsAndASavedGameIsAskedAboutFirst)
{
    p.Profile().ViewedMapUnlocks.push_back(CMissionSelectionScreen::FirstVisitUnlock);
    // Saved before the screen opens and before the tap, so the start of a mission meets an
    // existing game.
    SaveGame();
    CMissionSelectionScreen* screen = OpenScreen<CMissionSelectionScreen>();
    Frame();
    // Index 0 is a neighbour of the centred card at index 1; its tap must not ask or start
    // anything.
    screen->ItemTapped(screen->GetScroller(), 0);
    EXPECT_EQ(screen->FindChildScreen("ConfirmationScreen"), nullptr);
    screen->ItemTapped(screen->GetScroller(), 1);
    EXPECT_NE(screen->FindChildScreen("ConfirmationScreen"), nullptr);
    EXPECT_FALSE(HasLoadingScreen());
    Press(*screen, CConfirmationScreen::YesName);
    EXPECT_TRUE(HasLoadingScreen());
    // The game screen would resume a save it found: the one the player gave up is gone.
    EXPECT_FALSE(CGameProfile::HasValidSave(p.t.io.get(), RandomGame));
    // Answering yes starts the mission; it does not reset the completed missions.
    EXPECT_EQ(screen->GetCardCount(), 3);
}

TEST_F(MissionScreensTest, BackFromAWonSpecialMissionItsCardIsCentredAndPlaysWithInputBlocked)
{
    WriteSpecials();
    // Every special mission counts as announced, so no unlock popup comes up over the screen.
    p.Profile().ViewedMapUnlocks = {CSpecialMissionSelectionScreen::Missions.begin(),
                                    CSpecialMissionSelectionScreen::Missions.end()};
    p.Profile().AddSpecialMissionCompleted("wizard_lord");
    const CSpecialMissionSelectData data("wizard_lord", true);
    auto* screen = OpenScreen<CSpecialMissionSelectionScreen>(&data);
    // The position of this mission in the fixed list, counted from 0.
    EXPECT_EQ(screen->GetCentredIndex(), 6);
    EXPECT_TRUE(screen->IsWaitingForCompletion());
    Frame();
    EXPECT_TRUE(screen->GetCentredCard()->IsCompletionAnimationRunning());
    Frames(60);
    EXPECT_FALSE(screen->IsWaitingForCompletion());
    // Unlike the random row, this one stays on the won card after the animation, as its missions
    // are not redrawn.
    EXPECT_EQ(screen->GetCentredIndex(), 6);
    Close(screen);

    // The won flag is set although the mission is not in the list: the screen must not wait for an
    // animation no card will play. It logs the name and falls back to the first card.
    const CSpecialMissionSelectData unknown("no_such_mission", true);
    auto* other = OpenScreen<CSpecialMissionSelectionScreen>(&unknown);
    EXPECT_TRUE(log.Contains("Could not find special mission by name 'no_such_mission' to jump to."));
    EXPECT_EQ(other->GetCentredIndex(), 0);
    EXPECT_FALSE(other->IsWaitingForCompletion());
}

TEST_F(MissionScreensTest, ArrowsWithinAFifteenthOfASecondMoveOnceAndFastSwipesMoveOne)
{
    WriteSpecials();
    p.Profile().ViewedMapUnlocks = {CSpecialMissionSelectionScreen::Missions.begin(),
                                    CSpecialMissionSelectionScreen::Missions.end()};
    // Not won, so the screen opens on card 6 without the completion animation and accepts input at
    // once.
    const CSpecialMissionSelectData data("wizard_lord", false);
    auto* screen = OpenScreen<CSpecialMissionSelectionScreen>(&data);
    Frame();
    // Two presses one frame apart: the second falls within the pause between moves, so the target
    // is 7 and not 8.
    Press(*screen, CSpecialMissionSelectionScreen::NextName);
    Frame();
    Press(*screen, CSpecialMissionSelectionScreen::NextName);
    EXPECT_EQ(screen->GetAutoScrollTarget(), 7);
    Frames(60);
    EXPECT_EQ(screen->GetCentredIndex(), 7);
    Close(screen);

    struct SCase
    {
        float dx;
        double seconds;
        int32_t centred;
    };
    // A finger moving right brings the previous card, one moving left the next. At 0.1 seconds a
    // distance of 50 is just enough and 49.9 is not, which marks the edge of the rule.
    const SCase cases[] = {{50.0f, 0.1, 5}, {49.9f, 0.1, 6}, {-50.0f, 0.1, 7}};
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.dx);
        // Each case opens a fresh screen on card 6, so an earlier move cannot shift the starting
        // point.
        auto* row = OpenScreen<CSpecialMissionSelectionScreen>(&data);
        Frames(2);
        ASSERT_EQ(row->GetCentredIndex(), 6);
        row->GetScroller()->SetDragEnabled(false); // the swipe alone moves the row
        Swipe(c.dx, c.seconds);
        Frames(60);
        EXPECT_EQ(row->GetCentredIndex(), c.centred);
        Close(row);
    }
}

TEST_F(MissionScreensTest, ASpecialMissionWithinTheRankIsAnnouncedOnceOnTheNextVisit)
{
    WriteSpecials();
    // Covers the missions of ranks 20 and 21, the first two of the list; the third needs 22.
    p.Profile().Rank = 21;
    auto* screen = OpenScreen<CSpecialMissionSelectionScreen>();
    Frame();
    EXPECT_NE(screen->FindChildScreen(CMapUnlockPopup::ScreenName), nullptr);
    EXPECT_TRUE(p.Profile().HasViewedMapUnlock("full_house"));
    EXPECT_TRUE(p.Profile().HasViewedMapUnlock("vazi_madness"));
    EXPECT_FALSE(p.Profile().HasViewedMapUnlock("protect_zedezo_town"));
    Close(screen);
    auto* again = OpenScreen<CSpecialMissionSelectionScreen>();
    Frame();
    EXPECT_EQ(again->FindChildScreen(CMapUnlockPopup::ScreenName), nullptr);
    Close(again);
    // One rank more brings exactly one mission that has not been announced yet, so the popup
    // returns for it.
    p.Profile().Rank = 22;
    auto* ranked = OpenScreen<CSpecialMissionSelectionScreen>();
    Frame();
    EXPECT_NE(ranked->FindChildScreen(CMapUnlockPopup::ScreenName), nullptr);
    EXPECT_TRUE(p.Profile().HasViewedMapUnlock("protect_zedezo_town"));
    Close(ranked);
    // A card above the rank ignores taps; a saved game is asked about before one within it starts.
    SaveGame();
    auto* playing = OpenScreen<CSpecialMissionSelectionScreen>();
    Frame();
    // Card 0 is centred when the screen opens without data, and its rank of 20 is within the
    // player's 22, so the tap is accepted and leads to the question about the saved game.
    playing->ItemTapped(playing->GetScroller(), 0);
    EXPECT_NE(playing->FindChildScreen("ConfirmationScreen"), nullptr);
    Press(*playing, CConfirmationScreen::YesName);
    EXPECT_TRUE(HasLoadingScreen());
}
} // namespace
