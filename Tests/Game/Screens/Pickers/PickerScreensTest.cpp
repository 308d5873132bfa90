/*
 * Plays touches into the four picker screens that open over a running game: a manual target, a
 * tower to overclock, an aircraft's patrol and a tower to redeploy. The fixture opens a real game
 * screen, and its helpers feed the shared input and run the picker's passes by hand, a frame at a
 * time. Manual target and patrol pickers are opened through Open, while the overclock and redeploy
 * tasks open their own as they fire. Each group checks what a finished pick changes and what the
 * partner is told, and then that leaving early changes neither. Screens that close stay among the
 * game's children in the killed state, so lookups must skip them or take the newest.
 */
#include "BaseApplication/GameTime.h"
#include "Game/Events/CoopMessages.h"
#include "Game/Events/CoopRecords.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Aircraft/Aircraft.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerCreation/RedeployTowerTask.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerModifiers/OverclockTowerTask.h"
#include "Game/Objects/Weapons/WeaponWorld.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Pickers/AircraftPathScreen.h"
#include "Game/Screens/Pickers/InGameTowerSelectionScreen.h"
#include "Game/Screens/Pickers/ManualTargetScreen.h"
#include "Game/Screens/Pickers/TowerTargetScreen.h"
#include "Game/Screens/TowerPlacementScreen.h"
#include "Game/Screens/Upgrade/AircraftPathData.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Support/GameScreenWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{
constexpr float PickerStep = 1.0f / 60.0f;
// The began, moved and ended calls of one touch must carry the same key.
constexpr TouchKey Finger = 7;
constexpr TouchKey Mouse = 9;

// A game on the test pack's TestMap (a TestTower of the map at (100, 100)) with the pickers opened
// over it through the screen factory, as their openers open them, co-op messages captured.
class PickerScreensTest : public testing::Test
{
protected:
    PickerScreensTest() : game(world.Open(GameScreenWorld::Packet(StandardGame)))
    {
        // The packet is not a co-op one; network events are switched on so that the tests can read
        // what a partner would be told.
        SetNetworkEventsEnabled(true);
    }

    CBaseTower& PlaceTower(CVec2 at, const char* definition = "TestTower.tower", int32_t player = 0)
    {
        // release() gives the tower up to the tower manager, which owns it from Add on. The
        // returned reference is good only until the tower is removed.
        CBaseTower* tower = world.registry->m_pTowerFactory->InstantiateByName(definition, player).release();
        // Set directly, so no placement rule is applied and a test can put a tower where a player
        // might not.
        tower->SetXY(at);
        Towers().Add(tower);
        return *tower;
    }
    // The newest child of the game screen by that name, started.
    template <typename Screen> Screen* Open(const char* name, const IScreenData& data)
    {
        if (!OpenChildScreen(&game, name, world.registry.get(), &data, 0, -1.0f))
            return nullptr;
        Screen* opened = nullptr;
        // Runs through all the children without stopping, so the last match wins: an earlier
        // picker of the same name may still be in the list.
        for (CBaseScreen* child : game.GetChildren())
            if (child->GetName() == name)
                opened = dynamic_cast<Screen*>(child);
        // A screen can already be killed when it has only just been opened; such a one is returned
        // without being started.
        if (opened && opened->GetState() != CBaseScreen::STATE_KILLED)
            opened->Start();
        return opened;
    }
    // One frame of the screen's input and processing; the input then ages as the application ages it.
    void Frame(CBaseScreen& screen)
    {
        GameTime time;
        time.deltaSeconds = PickerStep;
        screen.ProcessInput(time);
        // Input may close the screen, and a closed one gets no processing pass.
        if (!IsClosed(screen))
            screen.Process(time);
        world.input.EndFrame();
    }
    // The press and the lift each get a frame of their own, because a touch that begins and ends
    // between two passes goes unseen. The lift is sent even if the press closed the screen, so no
    // finger stays down.
    void Tap(CBaseScreen& screen, CVec2 at)
    {
        world.input.TouchBegan(0, Finger, 0, at.x, at.y, 1.0f);
        Frame(screen);
        world.input.TouchEnded(0, Finger, 0, at.x, at.y);
        Frame(screen);
    }
    // One jump from start to end in three frames: press, move, lift. A screen that picks on
    // landing sees only the start, one that picks on release only the end.
    void Drag(CBaseScreen& screen, CVec2 from, CVec2 to)
    {
        world.input.TouchBegan(0, Finger, 0, from.x, from.y, 1.0f);
        Frame(screen);
        world.input.TouchMoved(0, Finger, 0, to.x, to.y, 1.0f);
        Frame(screen);
        world.input.TouchEnded(0, Finger, 0, to.x, to.y);
        Frame(screen);
    }
    // A closed screen is still an object that can be asked for its state; closing doesn't delete
    // it.
    static bool IsClosed(const CBaseScreen& screen) { return screen.GetState() == CBaseScreen::STATE_KILLED; }
    // The tower goes as a sold tower goes: the tower manager drops it on its next step.
    void Remove(CBaseTower& tower)
    {
        // Marking the tower is not enough: it leaves in the registry's step below. References to
        // it are dead once this returns.
        tower.SetDying();
        world.registry->ProcessGameObjects(GameTime{});
    }
    // Numbers in the order sent, so a test can check the sequence as well as the count.
    std::vector<int32_t> Messages() const
    {
        std::vector<int32_t> messages;
        for (const CNetworkMessage& sent : game.m_SentNetworkMessageLog)
            messages.push_back(PeekCoopMessageNumber(sent));
        return messages;
    }
    // How often the game sent the co-op message of that number (a round's end sends its own).
    size_t SentCount(int32_t number) const
    {
        const std::vector<int32_t> sent = Messages();
        return static_cast<size_t>(std::count(sent.begin(), sent.end(), number));
    }
    CTowerManager& Towers() { return *world.registry->m_pTowerManager; }
    CGameProfile& Record() { return *game.GetGameProfile(); }
    SPlayArea PlayArea() const { return game.GetMap()->GetPlayArea(); }

    // Must be declared before game, which refers to the screen this world opens.
    GameScreenWorld world;
    CGameScreen& game;
};

// ---- manual target ----

class ManualTargetTest : public PickerScreensTest
{
protected:
    ManualTargetTest() : mortar(PlaceTower({200.0f, 250.0f}, "MortarTower.tower"))
    {
        // A known starting target, so that "unchanged" can be checked as (150, 150).
        mortar.SetTargetPosition(150.0f, 150.0f);
    }
    CManualTargetScreen& OpenTarget()
    {
        SManualTargetData data;
        data.Tower = &mortar;
        CManualTargetScreen* screen = Open<CManualTargetScreen>(CManualTargetScreen::ScreenName, data);
        // EXPECT and not ASSERT, since a fatal assertion can't be used in a function that returns
        // a value.
        EXPECT_NE(screen, nullptr);
        return *screen;
    }

    CBaseTower& mortar;
};

TEST_F(ManualTargetTest, ATapWithoutADragSetsTheTargetThereAndCloses)
{
    CManualTargetScreen& screen = OpenTarget();
    ASSERT_NE(screen.GetReticule(), nullptr);
    // The reticule starts on the tower's present target.
    EXPECT_EQ(screen.GetReticule()->GetXY(), CVec2(150.0f, 150.0f));
    Tap(screen, {220.0f, 90.0f});
    EXPECT_TRUE(IsClosed(screen));
    EXPECT_EQ(mortar.m_TargetPosition, CVec2(220.0f, 90.0f));
    EXPECT_TRUE(mortar.HasTargetPositionChanged());
    // The point travels in the periodic tick, never as a message of its own.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ManualTargetTest, ATouchThatLandsAndLiftsBetweenTwoPassesIsNotSeen)
{
    CManualTargetScreen& screen = OpenTarget();
    world.input.TouchBegan(0, Finger, 0, 220.0f, 90.0f, 1.0f);
    world.input.TouchEnded(0, Finger, 0, 220.0f, 90.0f);
    // The first pass comes when the touch is already over; the second shows that it isn't just
    // picked up late.
    Frame(screen);
    Frame(screen);
    EXPECT_FALSE(IsClosed(screen));
    EXPECT_EQ(mortar.m_TargetPosition, CVec2(150.0f, 150.0f));
}

TEST_F(ManualTargetTest, AHoveringMouseMovesTheReticuleAndTheClicksReleaseCommits)
{
    CManualTargetScreen& screen = OpenTarget();
    // A move with no press before it is a hover: the reticule follows, but the tower's target
    // stays until a click is released.
    world.input.TouchMoved(0, Mouse, CInput::MouseTouchType, 260.0f, 120.0f, 1.0f);
    Frame(screen);
    EXPECT_EQ(screen.GetReticule()->GetXY(), CVec2(260.0f, 120.0f));
    EXPECT_EQ(mortar.m_TargetPosition, CVec2(150.0f, 150.0f));
    EXPECT_FALSE(IsClosed(screen));
    world.input.TouchBegan(0, Mouse, CInput::MouseTouchType, 270.0f, 130.0f, 1.0f);
    Frame(screen);
    EXPECT_FALSE(IsClosed(screen));
    world.input.TouchEnded(0, Mouse, CInput::MouseTouchType, 270.0f, 130.0f);
    Frame(screen);
    EXPECT_TRUE(IsClosed(screen));
    EXPECT_EQ(mortar.m_TargetPosition, CVec2(270.0f, 130.0f));
}

TEST_F(ManualTargetTest, EveryOtherWayOutLeavesTheTargetAndClearsTheTouch)
{
    // The last case sells the mortar itself, and has to stay last because the fixture's reference
    // is dead after it.
    const struct
    {
        const char* name;
        int32_t mode;
        bool closes;
        std::function<void(CManualTargetScreen&)> end;
    } cases[] = {
        {"a round ends in a Vuraravori game", CGameProfile::Vuraravori, false,
         [this](CManualTargetScreen&) { world.events.SendEvent(CRoundEndedEvent(1)); }},
        {"a round ends", CGameProfile::Standard, true,
         [this](CManualTargetScreen&) { world.events.SendEvent(CRoundEndedEvent(1)); }},
        {"another tower is sold", CGameProfile::Standard, false,
         [this](CManualTargetScreen&) {
             // Removes some other tower, to show that the screen closes for its own tower only.
             Remove(PlaceTower({380.0f, 60.0f}));
         }},
        {"a loss", CGameProfile::Standard, true,
         [this](CManualTargetScreen&)
         { world.events.SendEvent(CLostGameEvent(CLostGameEvent::OutOfLives)); }},
        {"back", CGameProfile::Standard, true, [](CManualTargetScreen& s) { s.BackButtonPressed(); }},
        {"background", CGameProfile::Standard, true,
         [](CManualTargetScreen& s) { s.AppEnteredBackground(); }},
        {"the tower is sold", CGameProfile::Standard, true, [this](CManualTargetScreen&) { Remove(mortar); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Record().m_Mode = c.mode;
        CManualTargetScreen& screen = OpenTarget();
        world.input.TouchBegan(0, Finger, 0, 220.0f, 90.0f, 1.0f);
        Frame(screen);
        c.end(screen);
        EXPECT_EQ(IsClosed(screen), c.closes);
        // A closing screen clears the touch, so the finger still held can't act on the game
        // beneath. A screen that stays open leaves it down.
        EXPECT_EQ(world.input.TouchHasFlags(0, TOUCH_DOWN), !c.closes);
        world.input.TouchEnded(0, Finger, 0, 220.0f, 90.0f);
        Frame(screen);
        // The mortar no longer exists, so its target can't be read.
        if (std::string(c.name) == "the tower is sold")
            break;
        // The lift above reaches both kinds of case: a screen still open commits (220, 90) with
        // it, a closed one must ignore it and keep (150, 150).
        EXPECT_EQ(mortar.m_TargetPosition, c.closes ? CVec2(150.0f, 150.0f) : CVec2(220.0f, 90.0f));
        mortar.SetTargetPosition(150.0f, 150.0f);
        // Keeps one case's touch out of the next.
        world.input.Reset();
    }
}

// ---- tower target ----

class TowerTargetTest : public PickerScreensTest
{
protected:
    TowerTargetTest() : engineer(PlaceTower({300.0f, 250.0f}))
    {
        CWeapon& weapon = AddTestWeapon(*world.registry->m_pWeaponFactory[0], engineer, "overclock", "",
                                        R"([{"Type": "OverclockTask", "Tasks": []}])");
        // The cast holds because the weapon's only task is the OverclockTask given above. Firing
        // also opens the target screen, which Screen() then finds.
        task = &static_cast<COverclockTowerTask&>(FireWeaponTask(*world.registry->m_pWeaponFactory[0],
                                                                 *world.registry->m_pWeaponTaskManager,
                                                                 weapon, engineer, nullptr, {}, {}));
    }
    // Finds the picker that the task opened, passing over closed ones, and starts it. Gives null
    // when none is open.
    CTowerTargetScreen* Screen()
    {
        CTowerTargetScreen* found = nullptr;
        for (CBaseScreen* child : game.GetChildren())
            if (child->GetName() == CTowerTargetScreen::ScreenName && !IsClosed(*child))
                found = dynamic_cast<CTowerTargetScreen*>(child);
        if (found)
            found->Start();
        return found;
    }

    CBaseTower& engineer;
    COverclockTowerTask* task = nullptr;
};

TEST_F(TowerTargetTest, OnlyATouchLandingStrictlyWithin65OfATowerPicksIt)
{
    CTowerTargetScreen* screen = Screen();
    ASSERT_NE(screen, nullptr) << "the overclock opens the screen as it fires";
    ASSERT_NE(screen->GetHint(), nullptr);
    // The map's TestTower stands at (100, 100), the engineer at (300, 250).
    for (const CVec2 miss : {CVec2(100.0f, 166.0f), CVec2(100.0f, 165.0f)})
    {
        SCOPED_TRACE(miss.y);
        // These land 66 and 65 from the tower: exactly 65 is already too far. The tap at y = 164
        // further down is 64 away and picks.
        Tap(*screen, miss);
        EXPECT_FALSE(task->IsChosen());
        EXPECT_FALSE(IsClosed(*screen));
    }
    // Lands 100 away and ends right on the tower; only the landing point counts.
    Drag(*screen, {100.0f, 200.0f}, {100.0f, 100.0f});
    EXPECT_FALSE(task->IsChosen()) << "a drag onto a tower picks nothing";
    Tap(*screen, {100.0f, 164.0f});
    ASSERT_TRUE(task->IsChosen());
    // The task gets the tower's own position, not the point touched.
    EXPECT_EQ(task->GetChosenPoint(), CVec2(100.0f, 100.0f));
    // The map's tower was there before the fixture placed its own, so it is first in the manager's
    // list.
    EXPECT_EQ(screen->GetChosenTower(), Towers().GetLiveTowers().front());
    EXPECT_TRUE(IsClosed(*screen));
}

// Either player's towers may be picked.
TEST_F(TowerTargetTest, OfTwoTowersAtEqualDistanceTheManagersFirstWins)
{
    // Added before the other, which makes it the manager's first. The touch at x = 180 is 20 from
    // both.
    CBaseTower& left = PlaceTower({160.0f, 300.0f});
    PlaceTower({200.0f, 300.0f}, "TestTower.tower", 1);
    CTowerTargetScreen* screen = Screen();
    ASSERT_NE(screen, nullptr);
    world.input.TouchBegan(0, Finger, 0, 180.0f, 300.0f, 1.0f);
    GameTime time;
    // Only the input pass is run, not Frame, so that the time between the pick and the close can
    // be seen.
    screen->ProcessInput(time);
    ASSERT_TRUE(task->IsChosen());
    EXPECT_EQ(screen->GetChosenTower(), &left);
    EXPECT_FALSE(IsClosed(*screen)) << "the screen goes in the processing pass after the pick";
    screen->Process(time);
    EXPECT_TRUE(IsClosed(*screen));
}

TEST_F(TowerTargetTest, ARoundEndOutsideVuraravoriClosesItUnanswered)
{
    // One firing serves both cases. Vuraravori must come first: it leaves the screen open for the
    // second, while the other order would leave none to find.
    for (const auto& [mode, closes] :
         {std::pair{CGameProfile::Vuraravori, false}, std::pair{CGameProfile::Standard, true}})
    {
        SCOPED_TRACE(mode);
        Record().m_Mode = mode;
        CTowerTargetScreen* screen = Screen();
        ASSERT_NE(screen, nullptr);
        world.events.SendEvent(CRoundEndedEvent(1));
        EXPECT_EQ(IsClosed(*screen), closes);
    }
    EXPECT_FALSE(task->IsChosen());
}
// ---- aircraft path ----

class AircraftPathTest : public PickerScreensTest
{
protected:
    AircraftPathTest() : ace(PlaceTower({240.0f, 250.0f}, "ZedezoAce.tower"))
    {
        // The aircraft belongs to the ace and goes when that tower is sold.
        plane = world.registry->m_pTowerFactory->AddAircraft(&ace, "", "AcePlane");
    }
    CAircraftPathScreen& OpenPath()
    {
        SAircraftPathData data;
        data.Aircraft = plane;
        CAircraftPathScreen* screen = Open<CAircraftPathScreen>(CAircraftPathScreen::ScreenName, data);
        EXPECT_NE(screen, nullptr);
        return *screen;
    }

    CBaseTower& ace;
    CAircraft* plane = nullptr;
};

TEST_F(AircraftPathTest, TwoReleasesSetThePatrolAndTellThePartnerTheModeThenThePoints)
{
    ASSERT_NE(plane, nullptr);
    // The mode the aircraft starts with; one point alone must not change it.
    const uint32_t before = plane->GetFlightMode();
    CAircraftPathScreen& screen = OpenPath();
    ASSERT_NE(screen.GetHint(), nullptr);
    // (-100, -100) stands for a point not yet set.
    EXPECT_EQ(screen.GetPoint(1), CVec2(-100.0f, -100.0f));
    Tap(screen, {150.0f, 120.0f});
    // The stage counts the points set so far: the first release makes it 1, the second commits and
    // closes.
    EXPECT_EQ(screen.GetStage(), 1);
    EXPECT_EQ(screen.GetPoint(0), CVec2(150.0f, 120.0f));
    EXPECT_EQ(plane->GetFlightMode(), before);
    EXPECT_TRUE(Messages().empty());
    Drag(screen, {300.0f, 200.0f}, {320.0f, 210.0f});
    EXPECT_TRUE(IsClosed(screen));
    EXPECT_EQ(plane->GetFlightMode(), FlightMode::Patrol);
    // The second point is where the drag ended, not where it began at (300, 200).
    EXPECT_EQ(plane->GetPatrolPoint(0), CVec2(150.0f, 120.0f));
    EXPECT_EQ(plane->GetPatrolPoint(1), CVec2(320.0f, 210.0f));
    EXPECT_EQ(plane->GetPatrolState(), 0);
    // Message 28 carries the flight mode and 32 the two points, in that order.
    ASSERT_EQ(Messages(), (std::vector<int32_t>{28, 32}));
    const auto mode = ReadCoopRecord<SOpponentFlightPathChanged>(game.m_SentNetworkMessageLog[0]);
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->AircraftId, plane->GetTowerId());
    EXPECT_EQ(mode->Value, static_cast<int32_t>(FlightMode::Patrol));
    const CNetworkMessage& points = game.m_SentNetworkMessageLog[1];
    EXPECT_EQ(points.GetSize(), 24u);
    const auto record = ReadCoopRecord<SOpponentPatrolPositionChanged>(points);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->AircraftId, plane->GetTowerId());
    // Points are sent relative to the owning tower at (240, 250): 150 - 240 = -90 and 120 - 250 =
    // -130. The second is 320 - 240 = 80 and 210 - 250 = -40.
    EXPECT_EQ(CVec2(record->X1, record->Y1), CVec2(-90.0f, -130.0f));
    EXPECT_EQ(CVec2(record->X2, record->Y2), CVec2(80.0f, -40.0f));
}

TEST_F(AircraftPathTest, PointsWithin10OfThePlayAreasEdgeAreIgnored)
{
    CAircraftPathScreen& screen = OpenPath();
    const SPlayArea area = PlayArea();
    // Only 5 inside the right edge, so the release is ignored: the stage and the unset point stay
    // as they were.
    Tap(screen, {area.MaxX - 5.0f, 150.0f});
    EXPECT_EQ(screen.GetStage(), 0);
    EXPECT_EQ(screen.GetPoint(0), CVec2(-100.0f, -100.0f));
    // Exactly 10 from the edge is accepted.
    Tap(screen, {area.MinX + 10.0f, 150.0f});
    EXPECT_EQ(screen.GetStage(), 1);
    EXPECT_EQ(screen.GetPoint(0), CVec2(area.MinX + 10.0f, 150.0f));
}

TEST_F(AircraftPathTest, EveryWayOutBeforeTheCommitLeavesTheAircraftAndSendsNothing)
{
    // The sale comes last, because it takes the aircraft away with its tower.
    const struct
    {
        const char* name;
        int32_t mode;
        bool closes;
        std::function<void(CAircraftPathScreen&)> end;
    } cases[] = {
        {"back", CGameProfile::Standard, true, [](CAircraftPathScreen& s) { s.BackButtonPressed(); }},
        {"background", CGameProfile::Standard, true,
         [](CAircraftPathScreen& s) { s.AppEnteredBackground(); }},
        {"a round ends in a Vuraravori game", CGameProfile::Vuraravori, false,
         [this](CAircraftPathScreen&) { world.events.SendEvent(CRoundEndedEvent(1)); }},
        {"a round ends", CGameProfile::Standard, true,
         [this](CAircraftPathScreen&) { world.events.SendEvent(CRoundEndedEvent(1)); }},
        {"a loss", CGameProfile::Standard, true,
         [this](CAircraftPathScreen&)
         { world.events.SendEvent(CLostGameEvent(CLostGameEvent::OutOfLives)); }},
        {"the owning tower is sold", CGameProfile::Standard, true,
         [this](CAircraftPathScreen&) { Remove(ace); }},
    };
    const uint32_t before = plane->GetFlightMode();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Record().m_Mode = c.mode;
        // The Vuraravori case leaves its screen open, so the next one opens a second; Open returns
        // the newest.
        CAircraftPathScreen& screen = OpenPath();
        // Sets the first point, so each way out happens with the path half made.
        Tap(screen, {150.0f, 120.0f});
        c.end(screen);
        EXPECT_EQ(IsClosed(screen), c.closes);
        // Counts just the two patrol messages, as a round's end sends one of its own.
        EXPECT_EQ(SentCount(28) + SentCount(32), 0u);
        if (std::string(c.name) == "the owning tower is sold")
            break;
        EXPECT_EQ(plane->GetFlightMode(), before);
    }
}
// ---- redeploy ----

// An aircraft of a ZedezoAce at (400, 260) with a hand-fired redeploy, fired at the start of each
// test, and one of the player's own towers at (300, 250); the map's TestTower stands at (100, 100).
class RedeployTest : public PickerScreensTest
{
protected:
    RedeployTest()
        : ace(PlaceTower({400.0f, 260.0f}, "ZedezoAce.tower")),
          plane(*world.registry->m_pTowerFactory->AddAircraft(&ace, "", "AcePlane")),
          weapon(AddTestWeapon(*world.registry->m_pWeaponFactory[0], plane, "redeploy",
                               R"("ManuallyFired": true)", R"([{"Type": "RedeployTower"}])")),
          pin(PlaceTower({300.0f, 250.0f}))
    {
        // Moves the aircraft off its tower's spot at (400, 260), so that an offset from one can't
        // be taken for an offset from the other.
        plane.SetXY(400.0f, 200.0f);
    }
    CInGameTowerSelectionScreen* Fire()
    {
        // The weapon is put on cooldown first, as the ability counts as used when fired; a cancel
        // must then bring it back to ready.
        weapon.StartCooldown();
        FireWeaponTask(*world.registry->m_pWeaponFactory[0], *world.registry->m_pWeaponTaskManager, weapon,
                       plane, nullptr, {}, {});
        CInGameTowerSelectionScreen* found = nullptr;
        for (CBaseScreen* child : game.GetChildren())
            if (child->GetName() == CInGameTowerSelectionScreen::ScreenName && !IsClosed(*child))
                found = dynamic_cast<CInGameTowerSelectionScreen*>(child);
        if (found)
            found->Start();
        return found;
    }
    // Steps the redeploy task for one frame without touching the picker.
    void TaskStep()
    {
        GameTime step;
        step.deltaSeconds = PickerStep;
        world.registry->m_pWeaponTaskManager->Process(step);
    }

    // Members are built in this order, and it matters: the aircraft needs its tower and the weapon
    // needs the aircraft. It also fixes the towers' order in the manager, ace before pin.
    CBaseTower& ace;
    CAircraft& plane;
    CWeapon& weapon;
    CBaseTower& pin;
};

TEST_F(RedeployTest, AFirstTouchAwayFromEveryTowerCancelsAndTheWeaponIsReadyAgain)
{
    CInGameTowerSelectionScreen* screen = Fire();
    ASSERT_NE(screen, nullptr) << "the redeploy opens the picker as it fires";
    TaskStep();
    EXPECT_EQ(weapon.GetState(), CWeapon::STATE_COOLDOWN);
    // The nearest tower, pin, is about 112 away, well past the picking distance.
    Tap(*screen, {200.0f, 300.0f});
    EXPECT_TRUE(IsClosed(*screen));
    EXPECT_EQ(weapon.GetState(), CWeapon::STATE_READY);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(RedeployTest, OnlyThePlayersOwnCarriableTowersAreMarked)
{
    CBaseTower& partners = PlaceTower({200.0f, 250.0f}, "TestTower.tower", 1);
    CBaseTower& grove = PlaceTower({200.0f, 60.0f});
    // The picker goes by the tower's type, so a TestTower with its type overwritten is enough to
    // stand in for one that can't be carried.
    grove.m_TowerType = TowerType::BananaFarm;
    CBaseTower& nova = PlaceTower({320.0f, 60.0f});
    nova.m_TowerType = TowerType::SuperZedezo;
    // Three upgrades on the first path still let this type be carried; the fourth, raised below,
    // takes it off the list.
    for (int level = 0; level < 3; ++level)
        nova.RaiseUpgradeLevel(0);
    CInGameTowerSelectionScreen* screen = Fire();
    ASSERT_NE(screen, nullptr);
    CBaseTower* map = Towers().GetLiveTowers().front();
    // A radius of 0 sets no limit on distance, so this is the full list, in the manager's order.
    EXPECT_EQ(screen->GetSelectableTowers({}, 0.0f), (std::vector<CBaseTower*>{map, &ace, &pin, &nova}));
    nova.RaiseUpgradeLevel(0);
    EXPECT_EQ(screen->GetSelectableTowers({}, 0.0f), (std::vector<CBaseTower*>{map, &ace, &pin}));
    EXPECT_EQ(screen->GetSelectableTowers({300.0f, 250.0f}, 65.0f), std::vector<CBaseTower*>{&pin});
    (void)partners;
}

TEST_F(RedeployTest, AValidDropSetsUpTheRedeployAndTellsThePartner)
{
    CInGameTowerSelectionScreen* screen = Fire();
    ASSERT_NE(screen, nullptr);
    // About 7 from the tower's centre, so the landing picks it and the same finger goes on to drag
    // it.
    world.input.TouchBegan(0, Finger, 0, 305.0f, 255.0f, 1.0f);
    Frame(*screen);
    ASSERT_EQ(screen->GetStage(), 1);
    EXPECT_EQ(screen->GetPickedTower(), &pin);
    world.input.TouchMoved(0, Finger, 0, 180.0f, 260.0f, 1.0f);
    Frame(*screen);
    EXPECT_TRUE(screen->IsDropValid());
    EXPECT_EQ(pin.GetXY(), CVec2(300.0f, 250.0f)) << "the tower stays until the aircraft carries it";
    world.input.TouchEnded(0, Finger, 0, 180.0f, 260.0f);
    Frame(*screen);
    EXPECT_TRUE(IsClosed(*screen));
    EXPECT_EQ(plane.GetFlightMode(), FlightMode::RedeployTower);
    ASSERT_EQ(Messages(), std::vector<int32_t>{33});
    const CNetworkMessage& sent = game.m_SentNetworkMessageLog[0];
    EXPECT_EQ(sent.GetSize(), 20u);
    const auto record = ReadCoopRecord<SOpponentRedeploy>(sent);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->AircraftId, plane.GetTowerId());
    EXPECT_EQ(record->TargetTowerId, pin.GetTowerId());
    // The drop point relative to the ace's tower, not to the aircraft at (400, 200): 180 - 400 =
    // -220 and 260 - 260 = 0.
    EXPECT_EQ(CVec2(record->X, record->Y), CVec2(-220.0f, 0.0f));
    EXPECT_EQ(weapon.GetState(), CWeapon::STATE_COOLDOWN) << "a redeploy spends the ability";
}

TEST_F(RedeployTest, ADropWhereTheTowerMayNotStandGoesBackToPicking)
{
    CInGameTowerSelectionScreen* screen = Fire();
    ASSERT_NE(screen, nullptr);
    // On the map's tower, against the ace's tower at (400, 260), and by the map's left edge.
    for (const CVec2 refused : {CVec2(100.0f, 100.0f), CVec2(395.0f, 255.0f), CVec2(2.0f, 100.0f)})
    {
        SCOPED_TRACE(refused.x);
        // Each drag starts on the same tower, so from the second on it also shows that the picker
        // takes a new pick after a refusal.
        Drag(*screen, {300.0f, 250.0f}, refused);
        EXPECT_FALSE(IsClosed(*screen));
        EXPECT_EQ(screen->GetStage(), 0);
        EXPECT_EQ(pin.GetXY(), CVec2(300.0f, 250.0f));
    }
    EXPECT_EQ(SentCount(33), 0u);
}

TEST_F(RedeployTest, EveryCancelGivesTheWeaponBack)
{
    // The two cases that don't close are the games where a round's end leaves the picker alone.
    // Selling the tower stays last, since pin is gone after it.
    const struct
    {
        const char* name;
        int32_t mode;
        int32_t gameType;
        bool closes;
        std::function<void(CInGameTowerSelectionScreen&)> end;
    } cases[] = {
        {"back", CGameProfile::Standard, StandardGame, true,
         [](CInGameTowerSelectionScreen& s) { s.BackButtonPressed(); }},
        {"background", CGameProfile::Standard, StandardGame, true,
         [](CInGameTowerSelectionScreen& s) { s.AppEnteredBackground(); }},
        {"a round ends", CGameProfile::Standard, StandardGame, true,
         [this](CInGameTowerSelectionScreen&) { world.events.SendEvent(CRoundEndedEvent(1)); }},
        {"a round ends in a Vuraravori game", CGameProfile::Vuraravori, StandardGame, false,
         [this](CInGameTowerSelectionScreen&) { world.events.SendEvent(CRoundEndedEvent(1)); }},
        {"a round ends in a boss game", CGameProfile::Standard, BossGame, false,
         [this](CInGameTowerSelectionScreen&) { world.events.SendEvent(CRoundEndedEvent(1)); }},
        {"a loss", CGameProfile::Standard, StandardGame, true,
         [this](CInGameTowerSelectionScreen&)
         { world.events.SendEvent(CLostGameEvent(CLostGameEvent::OutOfLives)); }},
        {"the picked tower is sold", CGameProfile::Standard, StandardGame, true,
         [this](CInGameTowerSelectionScreen&) { Remove(pin); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Record().m_Mode = c.mode;
        // Changed on the running game's own packet, so one game screen serves both game types.
        game.m_Packet.gameType = c.gameType;
        CInGameTowerSelectionScreen* screen = Fire();
        ASSERT_NE(screen, nullptr);
        TaskStep();
        // The finger is still down on the picked tower as each case ends, so the cancel comes in
        // the middle of a drag.
        world.input.TouchBegan(0, Finger, 0, 300.0f, 250.0f, 1.0f);
        Frame(*screen);
        ASSERT_EQ(screen->GetPickedTower(), &pin);
        c.end(*screen);
        EXPECT_EQ(IsClosed(*screen), c.closes);
        // Closing refunds the cooldown; a picker that stays open must not.
        EXPECT_EQ(weapon.GetState(), c.closes ? CWeapon::STATE_READY : CWeapon::STATE_COOLDOWN);
        // Closed by hand, so that no open picker is left over when the next case fires.
        if (!c.closes)
            screen->Close(true);
        world.input.Reset();
    }
    EXPECT_EQ(SentCount(33), 0u);
}

// The aircraft takes its weapon with it: the picker closes and refunds nothing.
TEST_F(RedeployTest, TheAircraftGoingClosesThePickerUnchanged)
{
    CInGameTowerSelectionScreen* screen = Fire();
    ASSERT_NE(screen, nullptr);
    TaskStep();
    // Selling the tower takes the aircraft and its weapon too, so the weapon's state can't be read
    // after this.
    Remove(ace);
    EXPECT_TRUE(IsClosed(*screen));
}

// In co-op the partner's half turns red as the tower is dragged over it and the spot is refused;
// the overlay is gone with the picker.
TEST_F(RedeployTest, OverThePartnersHalfTheOverlayFadesInAndTheSpotIsRefused)
{
    // The fixture's game is not co-op and the flag has to be in the packet when the game opens, so
    // this test has a world of its own.
    GameScreenWorld coop;
    SGameScreenPacket packet = GameScreenWorld::Packet(StandardGame);
    packet.isCoop = true;
    CGameScreen& shared = coop.Open(packet);
    ASSERT_NE(shared.m_pSideOverlay, nullptr);
    // PlaceTower works on the fixture's world, so the towers are added to this one by hand.
    CBaseTower* own = coop.registry->m_pTowerFactory->InstantiateByName("TestTower.tower", 0).release();
    own->SetXY(150.0f, 250.0f);
    coop.registry->m_pTowerManager->Add(own);
    CBaseTower* carrier = coop.registry->m_pTowerFactory->InstantiateByName("ZedezoAce.tower", 0).release();
    carrier->SetXY(60.0f, 260.0f);
    coop.registry->m_pTowerManager->Add(carrier);
    SInGameTowerSelectionData data;
    // Opened straight from a tower, with no weapon fired.
    data.Tower = carrier;
    ASSERT_TRUE(OpenChildScreen(&shared, CInGameTowerSelectionScreen::ScreenName, coop.registry.get(), &data,
                                0, -1.0f));
    auto* screen = dynamic_cast<CInGameTowerSelectionScreen*>(
        shared.FindChildScreen(CInGameTowerSelectionScreen::ScreenName));
    ASSERT_NE(screen, nullptr);
    screen->Start();
    GameTime time;
    time.deltaSeconds = 0.1f;
    // The middle of the overlay, so the drag ends well inside the partner's half.
    const float partnerX = shared.m_pSideOverlay->GetX() + shared.m_pSideOverlay->GetW() * 0.5f;
    coop.input.TouchBegan(0, Finger, 0, 150.0f, 250.0f, 1.0f);
    screen->ProcessInput(time);
    coop.input.EndFrame();
    for (int step = 0; step < 6; ++step)
    {
        // The height changes by a point each time, so every pass gets a new move.
        coop.input.TouchMoved(0, Finger, 0, partnerX, 250.0f + static_cast<float>(step), 1.0f);
        screen->ProcessInput(time);
        coop.input.EndFrame();
        EXPECT_FALSE(screen->IsDropValid());
    }
    // Six steps of 0.1 seconds bring the fade to 0.5; as an alpha that is 0.5 * 255 = 127.5, cut
    // to 127.
    EXPECT_FLOAT_EQ(screen->GetPartnerHalf().GetFade(), 0.5f);
    EXPECT_EQ(shared.m_pSideOverlay->GetColour(CColouredQuad::AllCorners).a, 127);
    // Taken out of the parent first and then destroyed; the pointer is dead after the next line.
    shared.RemoveChildScreen(screen);
    screen->DestroyScreenTree();
    // The overlay belongs to the game screen and outlives the picker, which therefore has to clear
    // it on its way out.
    EXPECT_EQ(shared.m_pSideOverlay->GetColour(CColouredQuad::AllCorners).a, 0);
}
} // namespace
