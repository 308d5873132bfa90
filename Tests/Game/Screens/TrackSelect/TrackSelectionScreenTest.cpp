/*
 * Drives the track selection screen through the test's own track list, profile, touch input and
 * frames, then checks the tiles, scrolling, locks, popups and streamed thumbnails. A test first
 * writes tracks and profile records, then opens the screen with an optional packet naming the
 * target map, and steps frames so that scrolling and fades can run. Input arrives either as
 * touches and controller buttons or by calling the screen's handlers directly. A tap that gets
 * through ends in a recording game mode screen, whose packets are kept in a static list that the
 * fixture clears around each test. The streaming tests read the texture commands recorded in the
 * render queue instead of loading images.
 */
#include "Game/Screens/TrackSelect/TrackSelectionScreen.h"

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/TrackList.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Objects/UI/MainButton.h"
#include "Game/Objects/UI/ObjectScrollerItem.h"
#include "Game/Screens/Generic/Menu/MapUnlockPopup.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Game/Screens/TrackSelect/GameModeScreenPacket.h"
#include "Game/Screens/TrackSelect/MapSelectItem.h"
#include "Game/Screens/TrackSelect/TrackSelectData.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Objects/ColouredButton.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Render/RenderCommands.h"
#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderQueue.h"
#include "Platform/Core.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// "GameModeScreen" as the track selection screen meets it: it keeps the packet it was opened with.
class TrackTestGameMode : public CPuffetsBaseScreen
{
public:
    // Carries the name the selection screen looks up, so FindChildScreen can find it under the
    // same name after a tap.
    explicit TrackTestGameMode(CGameSystemPointers* pointers)
        : CPuffetsBaseScreen(CTrackSelectionScreen::GameModeScreenName, pointers)
    {
    }
    void Init(const IScreenData* data) override
    {
        CPuffetsBaseScreen::Init(data);
        // The cast gives null for missing data or another packet type, so such an opening leaves
        // no record and the size checks on the list fail.
        if (const auto* packet = dynamic_cast<const SGameModeScreenPacket*>(data))
            opened.push_back(*packet);
    }
    // Static because the screen table creates the instance and the tests never hold a pointer to
    // it. It therefore outlives a test and has to be cleared between them.
    static inline std::vector<SGameModeScreenPacket> opened;
};

// The track selection screen over a track list the test writes, on the profile of the registry,
// stepped as the screen manager steps frames. Touch times come from a synthetic clock.
class TrackSelectionScreenTest : public EndOfGameTest
{
protected:
    // Prepares the list, the screen table and the profile before any screen exists; tests add
    // their tracks afterwards and open the screen last.
    TrackSelectionScreenTest()
    {
        TrackTestGameMode::opened.clear();
        CTrackList& list = *p.registry.m_pTrackList;
        // Starting from an empty list makes a track's position equal to the order of the AddTrack
        // calls, which the index checks rely on.
        list.Tracks.clear();
        // The mastery toggle's expected position is worked out from half of this size, 75 and 50,
        // so changing it moves that expectation too.
        list.Size = {150.0f, 100.0f};
        // One colour for each class from 0 to 4, the range of difficulties the tests use.
        list.DifficultyColours = {CRGBA(110, 200, 80, 255), CRGBA(250, 200, 60, 255),
                                  CRGBA(245, 140, 50, 255), CRGBA(225, 70, 60, 255),
                                  CRGBA(150, 90, 200, 255)};
        // The stand-in takes the game mode screen's place in the table.
        std::erase_if(table, [](const SScreenEntry& entry)
                      { return std::string(entry.Name) == CTrackSelectionScreen::GameModeScreenName; });
        // Added only after the entry of the same name is gone, so a lookup by that name can find
        // just this one.
        table.push_back({CTrackSelectionScreen::GameModeScreenName, &MakeScreen<TrackTestGameMode>});
        // The lowest rank the tests use, so a track with a rank requirement such as 30 stays
        // locked unless a test raises the rank.
        p.Profile().Rank = 1;
    }
    ~TrackSelectionScreenTest() override { TrackTestGameMode::opened.clear(); }

    // The requirement counts beaten tracks of the class before the track's own, while rank is a
    // separate condition. With present set, a locked track gets no tile at all instead of a
    // padlocked one.
    void AddTrack(int32_t difficulty, const std::string& id, int32_t requirement = 0, int32_t rank = 0,
                  bool present = false)
    {
        STrack track;
        track.Difficulty = difficulty;
        track.ID = id;
        track.NameLocID = "LOC_MAP_" + id;
        track.UnlockRequirement = requirement;
        track.RankRequirement = rank;
        track.HiddenWhenLocked = present;
        p.registry.m_pTrackList->Tracks.emplace_back(id, track);
    }
    // Adds class 0 tracks without requirements, so all of them are playable. On an empty list
    // track_N sits at index N, which the streaming tests use to turn a texture name back into a
    // tile index.
    void AddRow(int32_t tracks)
    {
        for (int32_t i = 0; i < tracks; ++i)
            AddTrack(0, "track_" + std::to_string(i));
    }
    // The bronze flag alone counts as beaten; the highest round is left untouched. Call it before
    // OpenScreen when the unlock rules should see it.
    void Beat(const std::string& id) { p.Profile().GetOrCreateMapProgress(id).HasBronze = true; }

    // Tests that open a second screen first end the old one with KillScreen on the parent and run
    // a frame, so two selection screens are not alive side by side.
    CTrackSelectionScreen* OpenScreen(const IScreenData* data = nullptr)
    {
        auto* screen = new CTrackSelectionScreen(&p.registry);
        // Set before the screen opens, so the game mode screen it creates on a tap is the
        // recording one.
        screen->m_ScreenTable = table;
        Open(screen, data);
        return screen;
    }
    // A finger that lands at x and lifts dx further on, seconds later, in the middle of the row.
    void Swipe(float x, float dx, double seconds)
    {
        const float y = 160.0f;
        // Each swipe restarts at the same instant, so the time between landing and lifting is
        // exactly the given seconds.
        clock.Set(100.0);
        input.TouchBegan(0, 7, 0, x, y, 1.0f);
        // The landing gets a frame of its own; otherwise the touch would begin, move and end
        // within a single step.
        Frame();
        clock.Set(100.0 + seconds);
        input.TouchMoved(0, 7, 0, x + dx, y, 1.0f);
        input.TouchEnded(0, 7, 0, x + dx, y);
        Frame();
    }
    // A frame is 1/64 s, so 120 frames are 1.875 s, which the tests use to let a scroll come to
    // rest, and 10 frames are about 0.156 s.
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame();
    }
    // Calls the handler directly with a blank callback, passing by touch input. That is why it
    // moves the row even while the arrow is disabled for want of a mouse.
    void PressArrow(CTrackSelectionScreen& screen, CSpriteButton* arrow)
    {
        SButtonCB callback;
        screen.ButtonPressed(arrow, callback);
    }
    // Taps whichever tile is centred at the moment of the call, without a touch, so the row cannot
    // be dragged by accident.
    void TapCentre(CTrackSelectionScreen& screen)
    {
        screen.ItemTapped(screen.GetScroller(), screen.GetCentredIndex());
    }

    // In seconds. Tests set it by hand to give touches their times; stepping frames is a separate
    // matter.
    CSyntheticClock clock{100.0};
};

// One swipe and the tile expected in the centre afterwards; the speed under test is dx divided by
// seconds.
struct SSwipeCase
{
    // In points. A positive value drags the row to the right and so brings in the previous tile.
    float dx;
    double seconds;
    int32_t centred; // from the middle of three
};
} // namespace

TEST_F(TrackSelectionScreenTest, TheFirstTrackIsCentredWithoutATargetAndTheTargetWithOne)
{
    AddRow(3);
    CTrackSelectionScreen* plain = OpenScreen();
    EXPECT_EQ(plain->GetCentredIndex(), 0);
    EXPECT_EQ(plain->GetTiles().size(), 3u);
    // The first screen has to be gone before the next one opens on the same parent.
    parent->KillScreen(plain);
    Frame();

    CTrackSelectData data;
    data.TargetMap = "track_2";
    CTrackSelectionScreen* targeted = OpenScreen(&data);
    EXPECT_EQ(targeted->GetCentredIndex(), 2);
    parent->KillScreen(targeted);
    Frame();
    // A target that is not in the list falls back to the first tile instead of leaving nothing
    // centred.
    data.TargetMap = "no_such_track";
    CTrackSelectionScreen* missing = OpenScreen(&data);
    EXPECT_EQ(missing->GetCentredIndex(), 0);
}

TEST_F(TrackSelectionScreenTest, ASwipeOfFiveHundredPointsASecondMovesOneTile)
{
    AddRow(3);
    CTrackSelectData data;
    data.TargetMap = "track_1";
    // 62.5 points in 0.125 s is exactly 500 points a second and moves one tile; 62.4875 points is
    // 499.9 and springs back. Both directions are tried, so from tile 1 the row ends at 0, 2 or
    // still 1.
    for (const SSwipeCase& swipe : {SSwipeCase{62.5f, 0.125, 0}, SSwipeCase{-62.5f, 0.125, 2},
                                    SSwipeCase{62.4875f, 0.125, 1}, SSwipeCase{-62.4875f, 0.125, 1}})
    {
        // Opened afresh for each case, so every swipe starts from the middle tile whatever the
        // previous one did.
        CTrackSelectionScreen* screen = OpenScreen(&data);
        ASSERT_EQ(screen->GetCentredIndex(), 1);
        Swipe(240.0f, swipe.dx, swipe.seconds);
        Frames(120);
        EXPECT_EQ(screen->GetCentredIndex(), swipe.centred) << swipe.dx;
        // The scroll position is the negated tile index, so tile 2 at rest reads -2. The check
        // also proves that the row has stopped exactly on a tile.
        EXPECT_FLOAT_EQ(screen->GetScroller()->GetScrollPosition(), -static_cast<float>(swipe.centred));
        parent->KillScreen(screen);
        Frame();
    }
}

// A finger resting on the centred tile holds it at 0.2 at once, also once every tile has come to
// rest; dragged slowly off and lifted (no tap), the tile sinks back to 0.
TEST_F(TrackSelectionScreenTest, AFingerOnTheCentredTileRaisesItAndLiftedItSinksBack)
{
    AddRow(3);
    CTrackSelectionScreen* screen = OpenScreen();
    // Nearly a second for the opening movement and highlights to die down, so the later changes
    // come from the finger alone.
    Frames(60);
    CMapSelectItem* centred = screen->GetTiles()[static_cast<size_t>(screen->GetCentredIndex())];
    for (const CMapSelectItem* tile : screen->GetTiles())
        ASSERT_EQ(tile->GetHighlight(), 0.0f);
    // The second pass presses after everything has settled again, which would show a highlight
    // that is only updated while the row is still moving.
    for (int press = 0; press < 2; ++press)
    {
        SCOPED_TRACE(press);
        // The passes start at 100 and 101 s, and the first one lifts at 101, so touch time never
        // runs backwards.
        clock.Set(100.0 + press);
        input.TouchBegan(0, 7, 0, 284.0f, 160.0f, 1.0f);
        Frame();
        EXPECT_TRUE(centred->IsPressed());
        EXPECT_FLOAT_EQ(centred->GetHighlight(), 0.2f);
        clock.Set(100.5 + press);
        // 30 points in half a second is 60 points a second, far below the 500 that would change
        // the tile, yet far enough for the lift not to count as a tap.
        input.TouchMoved(0, 7, 0, 314.0f, 160.0f, 1.0f);
        Frame();
        clock.Set(101.0 + press);
        input.TouchEnded(0, 7, 0, 314.0f, 160.0f);
        Frames(60);
        // Had the drag moved the row, a highlight of 0 would only show that another tile was
        // centred, so this is settled first.
        ASSERT_EQ(screen->GetTiles()[static_cast<size_t>(screen->GetCentredIndex())], centred);
        EXPECT_FALSE(centred->IsPressed());
        EXPECT_EQ(centred->GetHighlight(), 0.0f);
    }
}

// Also shows that the two arrows are closed for different reasons: both without a mouse, and with
// one only the arrow that points past the end of the row.
TEST_F(TrackSelectionScreenTest, TwoArrowPressesWithinTheDebounceMoveOnceAndNeedAMouse)
{
    AddRow(4);
    CTrackSelectionScreen* screen = OpenScreen();
    Frame();
    // Without a mouse pointer both arrows rest disabled at alpha 125.
    for (CSpriteButton* arrow : {screen->GetPreviousArrow(), screen->GetNextArrow()})
    {
        EXPECT_TRUE(arrow->IsDisabled());
        EXPECT_EQ(arrow->GetColour(0).a, 125);
    }
    Frame();
    PressArrow(*screen, screen->GetNextArrow());
    Frame(); // 1/64 s later
    PressArrow(*screen, screen->GetNextArrow());
    // The second press came 1/64 s after the first and was dropped, so the target is still one
    // tile on, not two.
    EXPECT_EQ(screen->GetAutoScrollTarget(), 1);
    // Together with the frame before, 11/64 s or about 0.17 s have passed since the press that
    // counted.
    Frames(10); // past 0.15 s
    PressArrow(*screen, screen->GetNextArrow());
    EXPECT_EQ(screen->GetAutoScrollTarget(), 2);
    Frames(120);
    EXPECT_EQ(screen->GetCentredIndex(), 2);
    EXPECT_FALSE(screen->IsAutoScrolling());

    // With a mouse the arrows open up, but not past the row's ends.
    input.TouchBegan(0, 7, CInput::MouseTouchType, 10.0f, 300.0f, 1.0f);
    // A click in a corner is enough to make the input report a mouse; it is not aimed at an arrow.
    input.TouchEnded(0, 7, CInput::MouseTouchType, 10.0f, 300.0f);
    Frame();
    ASSERT_TRUE(input.IsUsingMouse());
    EXPECT_FALSE(screen->GetPreviousArrow()->IsDisabled());
    EXPECT_EQ(screen->GetPreviousArrow()->GetColour(0).a, 255);
    PressArrow(*screen, screen->GetNextArrow());
    Frames(120);
    // Index 3 is the last of four tiles, so the next arrow closes while a mouse is in use.
    EXPECT_EQ(screen->GetCentredIndex(), 3);
    EXPECT_TRUE(screen->GetNextArrow()->IsDisabled());
}

TEST_F(TrackSelectionScreenTest, ATapOnAPlayableTrackOpensTheGameModeScreenWithItsPacket)
{
    AddTrack(0, "zedezo_lane");
    AddTrack(4, "extreme_track", 0, 40);
    // Exactly the required rank, which shows that reaching it is enough.
    p.Profile().Rank = 40;
    CTrackSelectData data;
    data.TargetMap = "extreme_track";
    CTrackSelectionScreen* screen = OpenScreen(&data);
    Frame();
    EXPECT_FALSE(screen->GetTiles()[0]->AreFlamesVisible());
    EXPECT_TRUE(screen->GetTiles()[1]->AreFlamesVisible()); // the hardest class burns
    TapCentre(*screen);
    ASSERT_EQ(TrackTestGameMode::opened.size(), 1u);
    const SGameModeScreenPacket& packet = TrackTestGameMode::opened.front();
    EXPECT_EQ(packet.mapName, "extreme_track");
    EXPECT_TRUE(packet.isExtreme);
    EXPECT_FALSE(packet.isCoop);
    EXPECT_FALSE(packet.isMastery);
    // One more than the track's class, 4 + 1, and filled in although mastery is off.
    EXPECT_EQ(packet.masteryLevel, 5);
    EXPECT_EQ(packet.zedezoTeamCycle, -1);
    const CBaseScreen* opened = manager->FindChildScreen(CTrackSelectionScreen::GameModeScreenName);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->GetPriority(), 5.0f);
}

// The profile is at rank 1 and the second track asks for 30, so only the rank keeps it shut.
TEST_F(TrackSelectionScreenTest, ALockedTileWigglesAndOpensNothingUnlessEverythingIsUnlocked)
{
    AddTrack(0, "zedezo_lane");
    AddTrack(3, "expert_track", 0, 30);
    CTrackSelectData data;
    data.TargetMap = "expert_track";
    CTrackSelectionScreen* screen = OpenScreen(&data);
    Frame();
    CMapSelectItem& tile = *screen->GetTiles()[1];
    EXPECT_TRUE(tile.IsLocked());
    EXPECT_EQ(tile.GetLockText(), "Reach rank 30 to unlock");
    TapCentre(*screen);
    EXPECT_TRUE(TrackTestGameMode::opened.empty());
    // An eighth of a second, short enough to catch the padlock while it is still swinging.
    Frames(8);
    EXPECT_NE(tile.GetPadlockAngle(), 0.0f);

    // Set while the screen is open and without reopening it, so the tap itself has to consult the
    // profile rather than the lock state from the opening.
    p.Profile().UnlockAll = true;
    TapCentre(*screen);
    EXPECT_EQ(TrackTestGameMode::opened.size(), 1u);
}

TEST_F(TrackSelectionScreenTest, ALockedCoopChoiceScrollsButIgnoresTaps)
{
    CTrackList& coopList = *p.registry.m_pCoopTrackList;
    // Copied while the main list has no tracks yet, so the co-op list takes over its tile size and
    // colours but none of its tracks.
    coopList = *p.registry.m_pTrackList;
    for (const char* id : {"coop_one", "coop_two"})
    {
        STrack track;
        track.Difficulty = 0;
        track.ID = id;
        coopList.Tracks.emplace_back(id, track);
    }
    // The packet's type is what puts the screen in co-op mode; no other setting is made here.
    SCoopTrackSelectData data;
    data.ChoiceLocked = true;
    CTrackSelectionScreen* screen = OpenScreen(&data);
    Frame();
    EXPECT_TRUE(screen->IsCoop());
    TapCentre(*screen);
    EXPECT_TRUE(TrackTestGameMode::opened.empty());
    Frame();
    // The locked choice blocks only the opening of a track; moving along the row still works.
    PressArrow(*screen, screen->GetNextArrow());
    Frames(120);
    EXPECT_EQ(screen->GetCentredIndex(), 1);
}

// The open panel takes the next tap or back press for itself. The tab is pressed twice because the
// tap on the row has already closed the panel once.
TEST_F(TrackSelectionScreenTest, BackWithThePanelOpenClosesThePanelOnly)
{
    AddRow(2);
    CTrackSelectionScreen* screen = OpenScreen();
    Frame();
    SButtonCB callback;
    screen->GetStatsPanel()->ButtonPressed(screen->GetStatsPanel()->GetTab(), callback);
    ASSERT_TRUE(screen->GetStatsPanel()->IsOpen());
    TapCentre(*screen); // a tap on the row while the panel is open only closes it
    EXPECT_FALSE(screen->GetStatsPanel()->IsOpen());
    EXPECT_TRUE(TrackTestGameMode::opened.empty());
    screen->GetStatsPanel()->ButtonPressed(screen->GetStatsPanel()->GetTab(), callback);
    ASSERT_TRUE(screen->GetStatsPanel()->IsOpen());
    screen->BackButtonPressed();
    EXPECT_FALSE(screen->GetStatsPanel()->IsOpen());
    EXPECT_FALSE(HasLoadingScreen());
    // With the panel closed, the same button now leaves the screen.
    screen->BackButtonPressed();
    EXPECT_TRUE(HasLoadingScreen()); // home, through the loading screen
}

TEST_F(TrackSelectionScreenTest, APresentTrackGetsItsTileOnceItsRuleIsMetAndKeepsThePresentUntilSeen)
{
    AddTrack(0, "zedezo_lane");
    // Needs one beaten track of class 0 and is hidden while locked, so the row has one tile at
    // first and two once zedezo_lane is beaten.
    AddTrack(1, "surprise_track", 1, 0, true);
    CTrackSelectionScreen* hidden = OpenScreen();
    EXPECT_EQ(hidden->GetTiles().size(), 1u); // a locked present track has no tile
    parent->KillScreen(hidden);
    Frame();

    // The beaten count comes from the progress records before the present is decided.
    Beat("zedezo_lane");
    CTrackSelectData data;
    // The present only fades on the centred tile, so the track has to be the target.
    data.TargetMap = "surprise_track";
    CTrackSelectionScreen* screen = OpenScreen(&data);
    ASSERT_EQ(screen->GetTiles().size(), 2u);
    CMapSelectItem& tile = *screen->GetTiles()[1];
    EXPECT_FALSE(tile.IsLocked());
    EXPECT_TRUE(tile.IsPresentVisible());
    Frames(120); // centred: the present fades and is recorded as seen
    EXPECT_FALSE(tile.IsPresentVisible());
    // The seen mark is kept among the viewed help screens under the track's ID followed by _fade;
    // the next opening reads it there.
    EXPECT_TRUE(p.Profile().HasViewedScreenHelp("surprise_track_fade"));
    parent->KillScreen(screen);
    Frame();

    CTrackSelectionScreen* again = OpenScreen(&data);
    EXPECT_FALSE(again->GetTiles()[1]->IsPresentVisible());
}

TEST_F(TrackSelectionScreenTest, ASeenPresentShowsAgainWhenARefreshLocksItsTrack)
{
    AddTrack(0, "zedezo_lane");
    AddTrack(1, "surprise_track", 1, 0, true);
    Beat("zedezo_lane");
    p.Profile().SetViewedScreenHelp("surprise_track_fade");
    // Listed as already announced, so no unlock popup opens over the row during the test.
    p.Profile().ViewedMapUnlocks = {"surprise_track"};
    p.Profile().Mastery.UnlockedLevel = 1; // mastery opens class 0 only
    CTrackSelectionScreen* screen = OpenScreen();
    ASSERT_EQ(screen->GetTiles().size(), 2u);
    CMapSelectItem& tile = *screen->GetTiles()[1];
    EXPECT_FALSE(tile.IsPresentVisible());

    // The switch refreshes the locks of the existing tiles. Class 1 lies above mastery level 1 and
    // locks, and its present returns despite the seen mark; the tile itself stays in the row.
    screen->SetMasteryMode(true);
    EXPECT_TRUE(tile.IsLocked());
    EXPECT_TRUE(tile.IsPresentVisible());
    screen->SetMasteryMode(false);
    EXPECT_FALSE(tile.IsLocked());
}

TEST_F(TrackSelectionScreenTest, TheDumpNamesEveryTileWithItsClassLockAndPadlockText)
{
    AddTrack(0, "zedezo_lane");
    // The rule asks for three beaten tracks of class 0 and one is beaten, so the padlock text
    // counts the remaining 3 - 1 = 2.
    AddTrack(1, "second_track", 3);
    Beat("zedezo_lane");
    CTrackSelectionScreen* screen = OpenScreen();
    std::ostringstream lines;
    screen->DumpTiles(lines);
    EXPECT_EQ(lines.str(),
              "TILE zedezo_lane class=0 locked=0 text=\"\"\n"
              "TILE second_track class=1 locked=1 text=\"Beat 2 more Beginner tracks to unlock\"\n");
    CVec2 at;
    EXPECT_TRUE(screen->FindTouchTarget("zedezo_lane", at));
    // A touch target is offered for the centred tile only; a script has to swipe to a tile before
    // it can tap it.
    EXPECT_FALSE(screen->FindTouchTarget("second_track", at)); // not centred
    ASSERT_NE(screen->GetBestRoundText(), nullptr);
    EXPECT_TRUE(screen->GetBestRoundText()->IsVisible());
    // Beat grants the medal without a round, so a beaten track can still show 0.
    EXPECT_EQ(screen->GetBestRoundText()->GetText(), "Best round: 0");
}

// Thumbnail streaming: only what the row shows is asked for, and what it no longer shows goes.
class TrackSelectionStreamingTest : public TrackSelectionScreenTest
{
protected:
    // The render manager and queue are shared by the whole process, so commands from another test
    // would otherwise be counted here, and these would leak into the next one.
    TrackSelectionStreamingTest() { ResetRecording(); }
    ~TrackSelectionStreamingTest() override { ResetRecording(); }

    // Call it right before the steps to be measured: Requests returns everything since the last
    // reset, including what opening the screen asked for.
    static void ResetRecording()
    {
        CRenderManager::GetInstance()->Reset();
        CRenderQueue::GetInstance()->Reset();
    }
    // The texture loads or unloads asked for since the last reset.
    static std::vector<std::string> Requests(int32_t type)
    {
        // The names are copied out of the payloads, so the result stays usable after the recording
        // is reset. Pass only the texture load or unload type, as the payload is read as a string.
        std::vector<std::string> names;
        for (const SRenderCommand& command : CRenderQueue::GetInstance()->GetRecordingTextureCommands())
            if (command.type == type)
                names.push_back(*static_cast<const std::string*>(command.payload));
        return names;
    }
    // Rows of tracks whose thumbnails are registered, as the shipped tracks' are.
    void AddThumbnailedRow(int32_t tracks)
    {
        // The texture names follow from the IDs that AddRow gives, and every one points at the
        // same image file, since the tests look at requests and not at pixels.
        AddRow(tracks);
        for (int32_t i = 0; i < tracks; ++i)
            services.app.m_pTextureManager->GetOrCreateTexture(
                "track_thumbs/track_" + std::to_string(i) + "_thumb",
                "Assets/Textures/Low/track_thumbs/zedezo_lane_thumb.jpg", TEXTURE_TYPE_JPG, TEXTURE_SIZE_LOW,
                false);
    }
    static int32_t TrackIndex(const std::string& name)
    {
        // The search starts at 7 to skip the track_ at the front of the folder name. In
        // track_thumbs/track_10_thumb it finds position 13, the number begins at 19, and stoi
        // stops at the underscore, giving 10.
        return std::stoi(name.substr(name.find("track_", 7) + 6));
    }
};

// Follows thumbnails through three stages: the opening view, a run of nine arrow presses, and a
// final frame with two textures marked as loaded behind the view.
TEST_F(TrackSelectionStreamingTest, OnlyTilesInViewAreAskedToLoadAndSharedOnesOutOfViewUnload)
{
    AddThumbnailedRow(12);
    // One thumbnail along the row is in memory before the row asks for it (another screen
    // streamed it).
    CTexture* preloaded = services.app.m_pTextureManager->GetTexture("track_thumbs/track_3_thumb");
    ASSERT_NE(preloaded, nullptr);
    // Marked ready by hand, so the row has nothing to ask for, yet still has to let go of it
    // later.
    preloaded->m_loadState = TEXTURE_STATE_READY;
    CTrackSelectionScreen* screen = OpenScreen();
    // Drops the requests made while opening, so the checks see those of a single frame.
    ResetRecording();
    Frame();
    const std::vector<std::string> loads = Requests(TC_LOAD_TEXTURE);
    ASSERT_FALSE(loads.empty());
    for (const std::string& name : loads)
        EXPECT_TRUE(screen->GetScroller()->IsItemVisible(TrackIndex(name))) << name;

    // A fling far along the row: only the tiles then in view are asked for.
    PressArrow(*screen, screen->GetNextArrow());
    Frames(12);
    for (int i = 0; i < 8; ++i)
    {
        // 12 frames are 0.1875 s, longer than the 0.15 s debounce, so no press is lost: one before
        // the loop and eight in it bring tile 0 to tile 9.
        Frames(12);
        PressArrow(*screen, screen->GetNextArrow());
    }
    // The preloaded thumbnail was shown, never asked for, and went once its tile left the view.
    const std::vector<std::string> flungLoads = Requests(TC_LOAD_TEXTURE);
    const std::vector<std::string> flungUnloads = Requests(TC_UNLOAD_TEXTURE);
    EXPECT_EQ(std::count(flungLoads.begin(), flungLoads.end(), "track_thumbs/track_3_thumb"), 0);
    // Exactly one: a tile that has left the view must not repeat its unload on later frames.
    EXPECT_EQ(std::count(flungUnloads.begin(), flungUnloads.end(), "track_thumbs/track_3_thumb"), 1);
    // Starts a new recording because tiles asked for during the run are no longer in view; the
    // visibility check below holds only for requests made near the end.
    ResetRecording();
    Frames(120);
    EXPECT_EQ(screen->GetCentredIndex(), 9);
    for (const std::string& name : Requests(TC_LOAD_TEXTURE))
        EXPECT_TRUE(screen->GetScroller()->IsItemVisible(TrackIndex(name))) << name;

    // In memory and out of view: unloaded, unless another holder counts a use of it.
    CTexture* held = services.app.m_pTextureManager->GetTexture("track_thumbs/track_0_thumb");
    CTexture* streamed = services.app.m_pTextureManager->GetTexture("track_thumbs/track_1_thumb");
    ASSERT_NE(held, nullptr);
    ASSERT_NE(streamed, nullptr);
    // The extra use stands for another holder. Both textures are ready and out of view, so this
    // count is the only difference between them.
    held->AddUse();
    held->m_loadState = streamed->m_loadState = TEXTURE_STATE_READY;
    ResetRecording();
    Frame();
    const std::vector<std::string> unloads = Requests(TC_UNLOAD_TEXTURE);
    EXPECT_EQ(unloads, std::vector<std::string>{"track_thumbs/track_1_thumb"});
    held->ReleaseUse();
    // The ready states were set without loading anything, so they are put back, and the added use
    // is released, before the test ends.
    held->m_loadState = streamed->m_loadState = preloaded->m_loadState = TEXTURE_STATE_NONE;
}

TEST_F(TrackSelectionScreenTest, TheControllerMovesAlongTheRowAndOpensTheCentredTrack)
{
    AddRow(3);
    CTrackSelectionScreen* screen = OpenScreen();
    Frame();
    // The button stays down for one frame and is then released, so the frame sees a single press
    // and the row moves one tile.
    input.ControllerButtonDown(CTrackSelectionScreen::ControllerNext);
    Frame();
    input.ControllerButtonUp(CTrackSelectionScreen::ControllerNext);
    Frames(120);
    EXPECT_EQ(screen->GetCentredIndex(), 1);
    input.ControllerButtonDown(CTrackSelectionScreen::ControllerSelect);
    Frame();
    input.ControllerButtonUp(CTrackSelectionScreen::ControllerSelect);
    // Checked without another frame after the release: the screen opens on the press, not on
    // letting go.
    ASSERT_EQ(TrackTestGameMode::opened.size(), 1u);
    EXPECT_EQ(TrackTestGameMode::opened.front().mapName, "track_1");
}

// The requirements of 5 are not met on purpose. In mastery mode they give way to the unlocked
// level: level 2 opens classes 0 and 1, and class 2 needs level 3.
TEST_F(TrackSelectionScreenTest, InMasteryModeTheUnlockedLevelOpensTheClassesAndTheTapAsksForMastery)
{
    AddTrack(0, "zedezo_lane");
    AddTrack(1, "second_track", 5);
    AddTrack(2, "third_track", 5);
    p.Profile().Mastery.Enabled = true;
    p.Profile().Mastery.UnlockedLevel = 2;
    CTrackSelectData data;
    data.TargetMap = "second_track";
    CTrackSelectionScreen* screen = OpenScreen(&data);
    Frame();
    const std::vector<CMapSelectItem*>& tiles = screen->GetTiles();
    EXPECT_FALSE(tiles[1]->IsLocked());
    EXPECT_TRUE(tiles[2]->IsLocked());
    EXPECT_EQ(tiles[2]->GetLockText(), "Unlock mastery level 3 to play");
    EXPECT_TRUE(tiles[0]->IsMasteryBannerVisible());
    TapCentre(*screen);
    ASSERT_EQ(TrackTestGameMode::opened.size(), 1u);
    EXPECT_TRUE(TrackTestGameMode::opened.front().isMastery);
    // The class of the tapped track plus one, 1 + 1.
    EXPECT_EQ(TrackTestGameMode::opened.front().masteryLevel, 2);
}

TEST_F(TrackSelectionScreenTest, APackJumpScrollsToTheFirstTrackOfTheClassAndRetitlesOnArrival)
{
    AddRow(3);
    // Three class 0 tracks come first, so this one has index 3, the target expected of the jump.
    AddTrack(1, "second_class_first", 0);
    AddTrack(1, "second_class_second", 0);
    CTrackSelectionScreen* screen = OpenScreen();
    // The title has to be fully shown before the jump, or the later hidden state would prove
    // nothing.
    Frames(60);
    ASSERT_TRUE(screen->GetTitle()->IsFullyShown());
    EXPECT_EQ(screen->GetTitle()->GetText(), "Beginner tracks");
    screen->JumpToDifficulty(1);
    EXPECT_TRUE(screen->IsAutoScrolling());
    EXPECT_EQ(screen->GetAutoScrollTarget(), 3);
    Frames(10);
    EXPECT_FALSE(screen->GetTitle()->IsFullyShown()); // hidden on the way
    Frames(120);
    EXPECT_EQ(screen->GetCentredIndex(), 3);
    EXPECT_EQ(screen->GetTitle()->GetText(), "Intermediate tracks");
    EXPECT_TRUE(screen->GetTitle()->IsFullyShown());
    // A jump to the class already centred must not start a scroll, which would hide the title
    // again for nothing.
    screen->JumpToDifficulty(1); // already there
    EXPECT_FALSE(screen->IsAutoScrolling());
}

namespace
{
// The texts of a popup page in drawing order.
std::vector<std::string> TrackPageTexts(const CDynamicScroller& pages, int32_t page)
{
    // Stays empty when the page does not exist, is of another type or holds no object, so callers
    // check for that before taking the first text.
    std::vector<std::string> texts;
    const auto* item = dynamic_cast<const CObjectScrollerItem*>(pages.GetItem(page));
    // Each object comes before its children, depth first. The lambda needs a named std::function
    // type because it calls itself.
    const std::function<void(const CBasePositionableObject&)> walk = [&](const CBasePositionableObject& object)
    {
        if (const auto* text = dynamic_cast<const CTextObject*>(&object))
            texts.push_back(text->GetText());
        for (const CBasePositionableObject& child : object.GetChildren())
            walk(child);
    };
    if (item && item->GetObject())
        walk(*item->GetObject());
    return texts;
}

// Skips killed screens that are still listed among the children. Null means either no live child
// of that name or one of another type, so the tests that expect no screen ask for CBaseScreen,
// which fits them all.
template <typename Screen> Screen* TrackChild(const CBaseScreen& screen, const std::string& name)
{
    for (CBaseScreen* child : screen.GetChildren())
        if (child->GetName() == name && child->GetState() != CBaseScreen::STATE_KILLED)
            return dynamic_cast<Screen*>(child);
    return nullptr;
}
} // namespace

TEST_F(TrackSelectionScreenTest, WithoutMasteryTheTogglesPadlockShowsAndAPressExplainsWithoutSwitching)
{
    AddRow(2);
    CTrackSelectionScreen* screen = OpenScreen();
    CMainButton* toggle = screen->GetMasteryToggle();
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->GetName(), "MasteryToggle");
    EXPECT_FLOAT_EQ(toggle->GetScale().x, 0.7f);
    // Half the tile width plus 45 left of 240 gives 120; in height, 160 - 55.5 = 104.5 is rounded
    // down to 104.
    EXPECT_EQ(toggle->GetWorldPosition().x, std::floor(240.0f - (75.0f + 45.0f)));
    EXPECT_EQ(toggle->GetWorldPosition().y, std::floor(160.0f - 1.11f * 50.0f));
    Frame();
    EXPECT_TRUE(toggle->GetOverlay(CMainButton::PadlockSlot)->IsVisible());
    EXPECT_TRUE(screen->GetMasteryInfoIcon()->IsVisible());
    EXPECT_FALSE(screen->GetMasteryLightOn()->IsVisible());

    Press(*screen, toggle);
    auto* info = TrackChild<CInfoBoxPopUp>(*screen, CInfoBoxPopUp::ScreenName);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetTitle()->GetText(), loc.GetText(CTrackSelectionScreen::MasteryInfoTitleText));
    // The press only explained; neither the profile nor the screen has switched.
    EXPECT_FALSE(p.Profile().Mastery.Enabled);
    EXPECT_FALSE(screen->IsMasteryMode());
}

TEST_F(TrackSelectionScreenTest, SwitchingMasteryOnWithLevelTwoLocksClassTwoAndAbove)
{
    for (int32_t difficulty = 0; difficulty < 5; ++difficulty)
        AddTrack(difficulty, "class_" + std::to_string(difficulty));
    p.Profile().Mastery.UnlockedLevel = 2;
    // Marks the tracks above class 0 as announced, so no unlock popup opens and the later check
    // for an empty child list concerns the mastery explanation alone.
    p.Profile().ViewedMapUnlocks = {"class_1", "class_2", "class_3", "class_4"};
    CTrackSelectionScreen* screen = OpenScreen();
    Frames(3);
    CMainButton* toggle = screen->GetMasteryToggle();
    EXPECT_FALSE(toggle->GetOverlay(CMainButton::PadlockSlot)->IsVisible());
    EXPECT_FALSE(screen->GetMasteryInfoIcon()->IsVisible());
    EXPECT_EQ(toggle->GetColour(0), CRGBA(175, 175, 175, 255));

    Press(*screen, toggle);
    EXPECT_TRUE(p.Profile().Mastery.Enabled);
    EXPECT_TRUE(screen->GetMasteryLightOn()->IsVisible());
    EXPECT_EQ(toggle->GetColour(0), CRGBA(255, 255, 255, 255));
    EXPECT_EQ(screen->GetMasteryLightOn()->GetColour(3), CRGBA(255, 255, 255, 255));
    for (const CMapSelectItem* tile : screen->GetTiles())
        EXPECT_EQ(tile->IsLocked(), tile->GetRecord().Difficulty >= 2) << tile->GetRecord().MapID;
    EXPECT_TRUE(screen->GetChildren().empty()) << "no explanation once mastery is open";

    // Switching back returns to the ordinary rules; no track here has a requirement, so every tile
    // opens.
    Press(*screen, toggle);
    EXPECT_FALSE(p.Profile().Mastery.Enabled);
    for (const CMapSelectItem* tile : screen->GetTiles())
        EXPECT_FALSE(tile->IsLocked()) << tile->GetRecord().MapID;
}

TEST_F(TrackSelectionScreenTest, TracksUnlockedTogetherShareOnePopupOnceInTileOrder)
{
    AddRow(2);
    AddTrack(1, "brook", 1);
    AddTrack(1, "harbour", 1);
    // Needs two beaten tracks while only track_0 is beaten, so it stays locked and must get no
    // page.
    AddTrack(1, "far_off", 2);
    Beat("track_0");
    CTrackSelectionScreen* screen = OpenScreen();
    Frame();
    EXPECT_EQ(TrackChild<CBaseScreen>(*screen, "MapUnlockPopup"), nullptr) << "the mastery check comes first";
    // The opening checks take turns, one per frame, so the popup can only appear on the second.
    Frame();
    auto* popup = TrackChild<CMapUnlockPopup>(*screen, "MapUnlockPopup");
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->GetPageScroller()->GetItemCount(), 2);
    for (const auto& [page, map] : {std::pair{0, "brook"}, {1, "harbour"}})
    {
        const std::vector<std::string> texts = TrackPageTexts(*popup->GetPageScroller(), page);
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.front(), StringHelper::Format(loc.GetText(164u), loc.GetText(std::string("LOC_MAP_") + map)));
    }
    // Written as soon as the popup opens, without waiting for it to be closed; this is what keeps
    // the next opening quiet.
    EXPECT_EQ(p.Profile().ViewedMapUnlocks, (std::vector<std::string>{"brook", "harbour"}));
    // Saved once: a second save in the same second waits.
    EXPECT_FALSE(p.Profile().HasPendingSave());
    EXPECT_FALSE(p.Profile().InternalSave(p.t.io.get(), false, false));

    parent->KillScreen(screen);
    Frame();
    CTrackSelectionScreen* again = OpenScreen();
    // Twice the frames the popup needed the first time, so its absence is not just a matter of
    // waiting too briefly.
    Frames(4);
    EXPECT_TRUE(again->GetChildren().empty());
}

TEST_F(TrackSelectionScreenTest, ANewCollectibleEventResetsItsRecordAndIsIntroducedBeforeTheMapUnlocks)
{
    using namespace json_spirit;
    AddRow(1);
    AddTrack(1, "brook", 1);
    // Unlocks brook, so a map popup is due as well and the order of the two can be tested.
    Beat("track_0");
    // The event's times are set around the server clock: it began one second ago and ends
    // 86,400,000 ms, a full day, from now.
    const int64_t now = p.clock.serverTimeMs;
    // The title borrows a map name's text ID, which lets the test compare the popup with a known
    // text.
    const mObject display{{"titleStringID", "LOC_MAP_brook"}, {"introStringID", "LOC_MAP_track_0"},
                          {"introSheet", "shared_sheet"}, {"introTexture", "mastery_badge"}};
    const mObject value{{"rewarddata", mObject{{"reward_levels", mArray{5}}, {"rewards", mArray{mObject()}}}},
                        {"mapsOnDayIndex", mArray{mArray{"brook"}}},
                        {"displayData", display}};
    CZLT5SpecialEvents events;
    events.LoadSpecialEventList(mArray{mObject{{"type", "zlt5_collectible"},
                                               {"id", "eggs"},
                                               {"start", now - 1000},
                                               {"end", now + 86'400'000},
                                               {"rewards", mArray()},
                                               {"metadata", mObject{{"value", value}}}}});
    // The last introduced event has another ID than eggs, which makes this one new; the 40 of
    // currency belongs to the old one and must be gone afterwards.
    p.Profile().LastCollectibleEventPopup = "acorns";
    p.Profile().CollectibleEvent.currency = 40;

    CTrackSelectionScreen* screen = OpenScreen();
    Frames(2);
    auto* intro = TrackChild<CInfoBoxPopUp>(*screen, CInfoBoxPopUp::ScreenName);
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->GetTitle()->GetText(), loc.GetText("LOC_MAP_brook"));
    EXPECT_EQ(p.Profile().LastCollectibleEventPopup, "eggs");
    // Compared with a default record, so every compared field has to be reset and not just the
    // currency.
    EXPECT_EQ(p.Profile().CollectibleEvent, SCollectibleRecord());
    EXPECT_EQ(TrackChild<CBaseScreen>(*screen, "MapUnlockPopup"), nullptr);

    screen->KillScreen(intro);
    // This frame only clears away the killed popup; the next check in turn runs on the frame after
    // it.
    Frame();
    ASSERT_TRUE(screen->GetChildren().empty());
    Frame();
    EXPECT_NE(TrackChild<CBaseScreen>(*screen, "MapUnlockPopup"), nullptr) << "the map pages a frame later";
    // The intro does not return, since eggs is now stored as the last event shown.
    EXPECT_EQ(TrackChild<CBaseScreen>(*screen, CInfoBoxPopUp::ScreenName), nullptr);
}
