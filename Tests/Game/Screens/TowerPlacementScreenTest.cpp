/*
 * Runs tower placement screens inside a whole game world and checks how each placement ends:
 * placed, cancelled or still held. A test opens a screen through the fixture, feeds it touches and
 * frames, then compares the outcomes collected from CTowerPlacementDone with the managers' live,
 * pending and timed lists and with the profile's cash. World, cash and outcomes last for a whole
 * test, so the table-driven tests set up or clear what the previous case left behind. Input has to
 * be in place before the frame that is meant to read it.
 */
#include "Game/Screens/TowerPlacementScreen.h"

#include "BaseApplication/GameTime.h"
#include "Events/Observer.h"
#include "Game/Events/CoopMessages.h"
#include "Game/Events/PlacementEvents.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Screens/GameScreen.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Support/GameScreenWorld.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// What each CTowerPlacementDone said, and what the log had said by then.
struct SPlacementOutcome
{
    // A borrowed pointer, kept as the event gave it. The tests dereference it only for placements
    // they expect to succeed.
    CBaseTower* Tower;
    bool Placed;
    // True when the same screen stays open with a further copy to place.
    bool Continuing;
    // Counted inside the event handler, so it shows whether the manual-target screen was already a
    // child of the game when the news went out, an order that the final count alone could not
    // prove.
    size_t ManualTargetScreensBefore;
};

// A game on the test pack's TestMap (500 cash; a TestTower at (100, 100); the lane along y = 160
// and down x = 240 above it) with placement screens opened on it as the tower panel opens them.
class TowerPlacementTest : public testing::Test, public CObserver<CTowerPlacementDone>
{
protected:
    TowerPlacementTest() : game(world.Open(GameScreenWorld::Packet(StandardGame)))
    {
        CObserver<CTowerPlacementDone>::Subscribe(&world.events);
    }
    // The destructor body runs before the members are destroyed, so world.events still exists when
    // the observer leaves it.
    ~TowerPlacementTest() override { CObserver<CTowerPlacementDone>::Unsubscribe(&world.events); }

    // Copies the fields out and keeps no pointer to the event itself.
    void HandleEvent(CTowerPlacementDone* event) override
    {
        outcomes.push_back({event->Tower, event->Placed, event->Continuing, ManualTargetScreens()});
    }

    // Adds the screen to the game, hands it the start data and starts it. The data lives on this
    // stack frame, so its address is good only until the return. With atOnce set the placement is
    // over by the time this returns; otherwise Frame or another ending has to finish it.
    CTowerPlacementScreen& Open(const std::string& type, float x, float y, bool atOnce = false)
    {
        STowerPlacementData data;
        data.TowerType = type;
        data.StartX = x;
        data.StartY = y;
        data.PlaceAtOnce = atOnce;
        auto* screen = new CTowerPlacementScreen(world.registry.get());
        game.AddChildScreen(screen, &data, 0, -1.0f);
        screen->Start();
        return *screen;
    }
    // One frame of input, then the input ages as the application ages it.
    void Frame(CTowerPlacementScreen& screen)
    {
        GameTime time;
        time.deltaSeconds = 1.0f / 60.0f;
        screen.ProcessInput(time);
        world.input.EndFrame();
    }
    // A closed screen is marked killed but can still be asked for its state, which is why tests
    // hold on to the reference after the closing frame.
    static bool IsClosed(const CTowerPlacementScreen& screen)
    {
        return screen.GetState() == CBaseScreen::STATE_KILLED;
    }
    // Matches by screen name among the game's direct children only, so a screen nested deeper
    // would not be counted.
    size_t ManualTargetScreens() const
    {
        const std::vector<CBaseScreen*>& children = game.GetChildren();
        return static_cast<size_t>(std::count_if(children.begin(), children.end(),
                                                 [](const CBaseScreen* child)
                                                 { return child->GetName() == "ManualTargetScreen"; }));
    }
    CTowerManager& Towers() { return *world.registry->m_pTowerManager; }
    CGameProfile& Record() { return *game.GetGameProfile(); }
    // The map brings a tower of its own, so tests compare this with a count taken beforehand and
    // not with zero.
    size_t LiveTowers() { return Towers().GetLiveTowers().size(); }

    // Declared before world, so it is constructed earlier and destroyed later than the world it
    // accompanies.
    LogCapture log;
    GameScreenWorld world;
    // Bound to what world.Open returns, so world must stay declared above it.
    CGameScreen& game;
    std::vector<SPlacementOutcome> outcomes;
};

// Two ways to lose a tower over the edge: a drop outside with no finger down, and a drag that goes
// in and then out again. Both must end unplaced and cost nothing.
TEST_F(TowerPlacementTest, LeavingThePlayAreaCancelsOnlyAfterTheTowerEnteredIt)
{
    const size_t before = LiveTowers();
    {
        SCOPED_TRACE("dropped outside, never inside");
        CTowerPlacementScreen& screen = Open("TestTower", -50.0f, 250.0f);
        // No touch has begun, so the first frame already treats the tower as dropped.
        Frame(screen);
        EXPECT_TRUE(IsClosed(screen));
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_FALSE(outcomes[0].Placed);
        EXPECT_FALSE(outcomes[0].Continuing);
    }
    {
        SCOPED_TRACE("dragged out while the finger is down");
        CTowerPlacementScreen& screen = Open("TestTower", 150.0f, 250.0f);
        world.input.TouchBegan(0, 1, 0, 150.0f, 250.0f, 1.0f);
        Frame(screen);
        EXPECT_TRUE(screen.HasEnteredPlayArea());
        EXPECT_FALSE(IsClosed(screen));
        world.input.TouchMoved(0, 1, 0, -50.0f, 250.0f, 1.0f);
        // Makes sure the finger is still down, so the cancellation that follows comes from leaving
        // the area and not from a release.
        ASSERT_TRUE(world.input.TouchHasFlags(0, TOUCH_DOWN));
        Frame(screen);
        EXPECT_TRUE(IsClosed(screen));
        // Outcomes are not cleared between the two blocks, so this one is at index 1.
        ASSERT_EQ(outcomes.size(), 2u);
        EXPECT_FALSE(outcomes[1].Placed);
    }
    EXPECT_EQ(LiveTowers(), before);
    EXPECT_TRUE(Towers().GetPendingTowers().empty());
    EXPECT_EQ(Record().m_Cash, 500.0);
}

// A refused drop is not an ending: the screen sends no event, takes no cash and keeps its tower
// for another try.
TEST_F(TowerPlacementTest, ADropOnATakenSpotIsTriedEveryFrameAndPlacedOnceTheSpotClears)
{
    // The test relies on the map's own tower being first in the live list; the next line stops the
    // test if that changes.
    CBaseTower* blocker = Towers().GetLiveTowers().front();
    ASSERT_EQ(blocker->GetXY(), CVec2(100.0f, 100.0f));
    CTowerPlacementScreen& screen = Open("TestTower", 100.0f, 100.0f);
    CBaseTower* tower = screen.GetTower();
    // Three frames with no touch are three failed drops. The first assertions after them show that
    // the screen has gone over to a relative drag.
    for (int frame = 0; frame < 3; ++frame)
        Frame(screen);
    EXPECT_TRUE(outcomes.empty());
    EXPECT_TRUE(screen.IsRelativeDrag());
    EXPECT_EQ(Record().m_Cash, 500.0);

    // The obstacle moves and the placed tower does not, so with no new input the next frame
    // succeeds only because the screen tries again by itself.
    blocker->SetXY(300.0f, 260.0f);
    Frame(screen);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_TRUE(outcomes[0].Placed);
    EXPECT_EQ(outcomes[0].Tower, tower);
    // The price of 100 is recorded on the tower and taken from the 500 in cash, which leaves 400.
    EXPECT_EQ(tower->m_MoneySpent, 100u);
    EXPECT_EQ(Record().m_Cash, 400.0);
    EXPECT_TRUE(IsClosed(screen));
    EXPECT_TRUE(Towers().GetPendingTowers().empty());
    // The very object the screen was holding becomes the live tower; it is not replaced by a new
    // one.
    EXPECT_NE(std::find(Towers().GetLiveTowers().begin(), Towers().GetLiveTowers().end(), tower),
              Towers().GetLiveTowers().end());
}

// Drops the same tower on the exact middle of the play area as either player. The boundary itself
// has to belong to one side, or both or neither could build there.
TEST_F(TowerPlacementTest, ACoopTowerOnTheMiddleLineBelongsToSideZero)
{
    const SPlayArea area = game.GetMap()->GetPlayArea();
    const float mid = (area.MinX + area.MaxX) * 0.5f;
    // The co-op flag and the player index are set before Open, so the screen starts with them.
    game.m_Packet.isCoop = true;
    const struct
    {
        const char* name;
        int32_t side;
        bool placed;
    } cases[] = {{"side 0 owns the line", 0, true}, {"side 1 does not", 1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        game.m_Packet.localPlayerIndex = c.side;
        CTowerPlacementScreen& screen = Open("TestTower", mid, 260.0f);
        // Exactly one zone is closed to the local player, whichever side that is.
        ASSERT_EQ(screen.GetNoPlacementZones().size(), 1u);
        Frame(screen);
        // The empty check comes first because a refused drop sends no event, and index 0 would
        // then be out of range.
        EXPECT_EQ(!outcomes.empty() && outcomes[0].Placed, c.placed);
        EXPECT_EQ(screen.IsRelativeDrag(), !c.placed);
        // A placed co-op tower goes to the timed list. A refused one is still held by its open
        // screen, so that case cancels by hand.
        if (c.placed)
        {
            ASSERT_EQ(Towers().GetTimedTowers().size(), 1u);
            EXPECT_EQ(Towers().GetTimedTowers()[0].Tower, outcomes[0].Tower);
        }
        else
            screen.CancelPlacement();
    }
}

// The host's tower waits for the shared build time with its aircraft, which the partner hears of
// by id and which take off with it.
TEST_F(TowerPlacementTest, ACoopTowersAircraftWaitForItsBuildTime)
{
    game.m_Packet.isCoop = true;
    std::vector<CNetworkMessage> sent;
    game.m_pSentNetworkMessages = &sent;
    SetNetworkEventsEnabled(true);
    Frame(Open("HeliPilot", 150.0f, 250.0f));
    ASSERT_EQ(outcomes.size(), 1u);
    ASSERT_TRUE(outcomes[0].Placed);
    CBaseTower& tower = *outcomes[0].Tower;
    ASSERT_EQ(tower.GetChildTowers().size(), 1u);
    CBaseTower* heli = tower.GetChildTowers().front();
    CAircraftManager& aircraft = *world.registry->m_pAircraftManager;
    // The aircraft has moved from the pending list to the timed one, as its tower has.
    EXPECT_TRUE(aircraft.GetPendingTowers().empty());
    EXPECT_EQ(aircraft.FindTimedTowerById(heli->GetTowerId()), heli);
    ASSERT_FALSE(sent.empty());
    // The building record must be the first message sent; an unreadable one gives an empty
    // optional.
    const std::optional<SOpponentBuiltATower> told = ReadCoopRecord<SOpponentBuiltATower>(sent.front());
    ASSERT_TRUE(told);
    EXPECT_EQ(told->AircraftIds, std::vector<int32_t>{heli->GetTowerId()});

    ASSERT_EQ(Towers().GetTimedTowers().size(), 1u);
    // Sets the played time to the tower's own due time, so a single step releases both tower and
    // aircraft without waiting.
    Record().m_TimePlayed = Towers().GetTimedTowers()[0].Time;
    world.registry->ProcessGameObjects(GameTime{});
    EXPECT_EQ(Towers().FindTowerById(tower.GetTowerId()), &tower);
    EXPECT_EQ(aircraft.FindTowerById(heli->GetTowerId()), heli);
}

// However a placement with aircraft ends unplaced, its aircraft leave the aircraft manager with the
// tower: the next step must not meet them again (AddressSanitizer watches the frames after).
TEST_F(TowerPlacementTest, ACancelledAircraftTowerTakesItsAircraftOutOfTheManager)
{
    // One row for each ending. Its start position and cash are chosen so that the ending itself,
    // and no other cause, stops the placement.
    const struct
    {
        const char* name;
        float x;
        double cash;
        std::function<void(CTowerPlacementScreen&)> end;
    } cases[] = {
        {"dropped outside the play area", -50.0f, 500.0, [this](CTowerPlacementScreen& s) { Frame(s); }},
        {"unpaid", 150.0f, 0.0, [this](CTowerPlacementScreen& s) { Frame(s); }},
        {"trashed", 150.0f, 500.0,
         [](CTowerPlacementScreen& s)
         {
             SButtonCB tapped{};
             tapped.event = BUTTON_EVENT_TAPPED;
             s.ButtonPressed(s.GetTrashButton(), tapped);
         }},
        {"back", 150.0f, 500.0, [](CTowerPlacementScreen& s) { s.BackButtonPressed(); }},
        {"background", 150.0f, 500.0, [](CTowerPlacementScreen& s) { s.AppEnteredBackground(); }},
        {"a loss", 150.0f, 500.0,
         [this](CTowerPlacementScreen&)
         { world.events.SendEvent(new CLostGameEvent(CLostGameEvent::OutOfLives)); }},
        {"a round end", 150.0f, 500.0,
         [this](CTowerPlacementScreen&) { world.events.SendEvent(new CRoundEndedEvent(1)); }},
        {"the screen goes while placing", 150.0f, 500.0,
         [this](CTowerPlacementScreen& s)
         {
             // Detached from the game first, so that the parent no longer lists the screen when
             // its tree is destroyed.
             game.RemoveChildScreen(&s);
             s.DestroyScreenTree();
         }},
    };
    CAircraftManager& aircraft = *world.registry->m_pAircraftManager;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Record().m_Cash = c.cash;
        const size_t before = LiveTowers();
        CTowerPlacementScreen& screen = Open("HeliPilot", c.x, 250.0f);
        ASSERT_NE(screen.GetTower(), nullptr);
        // Proves the aircraft really is pending before the ending runs; otherwise the empty lists
        // below would prove nothing.
        ASSERT_EQ(aircraft.GetPendingTowers().size(), 1u);
        // The screen must not be used after this call, as the last case destroys it.
        c.end(screen);
        EXPECT_TRUE(aircraft.GetPendingTowers().empty());
        EXPECT_TRUE(Towers().GetPendingTowers().empty());
        for (int step = 0; step < 3; ++step)
            world.registry->ProcessGameObjects(GameTime{});
        EXPECT_EQ(LiveTowers(), before);
        EXPECT_TRUE(aircraft.GetLiveTowers().empty());
    }
}

TEST_F(TowerPlacementTest, RoadItemsSnapToTheLaneAndSandboxCopiesAreFreeButRecordTheirPrice)
{
    // A road item costs 30: 500 leaves 470 and a copy follows, while 30 leaves 0 and nothing
    // follows. Sandbox stays at 0 and still continues.
    const struct
    {
        const char* name;
        int32_t mode;
        double cash;
        double cashAfter;
        bool continuing;
    } cases[] = {
        {"cash pays, and a copy follows while it covers one", CGameProfile::Standard, 500.0, 470.0, true},
        {"the last affordable item ends the placement", CGameProfile::Standard, 30.0, 0.0, false},
        {"Sandbox pays nothing and always gets its copy", CGameProfile::Sandbox, 0.0, 0.0, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        Record().m_Mode = c.mode;
        Record().m_Cash = c.cash;
        CTowerPlacementScreen& screen = Open("RoadSpikes", 150.0f, 200.0f);
        Frame(screen);
        ASSERT_EQ(outcomes.size(), 1u);
        CBaseTower* spikes = outcomes[0].Tower;
        EXPECT_TRUE(outcomes[0].Placed);
        EXPECT_EQ(outcomes[0].Continuing, c.continuing);
        // Dropped at y = 200, the item has to move 40 up to the lane at y = 160.
        EXPECT_FLOAT_EQ(spikes->GetY(), 160.0f) << "snapped onto the lane";
        // Holds in Sandbox too, where the cash did not change.
        EXPECT_EQ(spikes->m_MoneySpent, 30u);
        EXPECT_EQ(Record().m_Cash, c.cashAfter);
        EXPECT_EQ(IsClosed(screen), !c.continuing);
        if (!c.continuing)
            continue;
        ASSERT_NE(screen.GetTower(), nullptr);
        EXPECT_NE(screen.GetTower(), spikes);
        // The copy waits off the map until input gives it a place.
        EXPECT_EQ(screen.GetTower()->GetXY(),
                  CVec2(CTowerPlacementScreen::OffMap, CTowerPlacementScreen::OffMap));
        EXPECT_EQ(Towers().GetPendingTowers(), std::vector<CBaseTower*>{screen.GetTower()});
        // Removes the waiting copy, since the next case expects exactly one pending tower.
        screen.CancelPlacement();
    }
}

TEST_F(TowerPlacementTest, AManualTargetTowerAsksForItsScreenBeforeTheNewsOnlyWhenPaidFor)
{
    const struct
    {
        const char* name;
        double cash;
        bool placed;
        // The cases use different spots because the first case's tower stays on the map, and a
        // drop on top of it would be retried instead of cancelled.
        float x;
    } cases[] = {
        {"paid: the manual-target screen is asked for first", 500.0, true, 150.0f},
        {"unpaid: cancelled, nothing pending, no manual-target screen", 100.0, false, 350.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        outcomes.clear();
        log.Clear();
        Record().m_Cash = c.cash;
        // Both counts are taken anew for each case, as the paid case leaves a tower behind.
        const size_t before = LiveTowers();
        const size_t targetScreens = ManualTargetScreens();
        CTowerPlacementScreen& screen = Open("MortarTower", c.x, 250.0f);
        Frame(screen);
        ASSERT_EQ(outcomes.size(), 1u);
        EXPECT_EQ(outcomes[0].Placed, c.placed);
        EXPECT_FALSE(outcomes[0].Continuing);
        // One more than before when paid: the screen was added before the event was sent.
        EXPECT_EQ(outcomes[0].ManualTargetScreensBefore, targetScreens + (c.placed ? 1 : 0));
        EXPECT_EQ(ManualTargetScreens(), targetScreens + (c.placed ? 1 : 0));
        EXPECT_TRUE(IsClosed(screen));
        EXPECT_TRUE(Towers().GetPendingTowers().empty());
        EXPECT_EQ(LiveTowers(), before + (c.placed ? 1 : 0));
        // The tower costs 325, so 500 leaves 175 and 100 is too little; the unpaid case keeps its
        // cash.
        EXPECT_EQ(Record().m_Cash, c.placed ? 175.0 : c.cash);
    }
}

// Placing at once is paid for from the inventory, never with cash, and finishes inside Open
// without a frame of input.
TEST_F(TowerPlacementTest, PlacingAtOnceTakesAnAgentAndWithoutOnePlacesNothing)
{
    const size_t before = LiveTowers();
    CTowerPlacementScreen& refused = Open("TestTower", 150.0f, 250.0f, true);
    EXPECT_TRUE(IsClosed(refused));
    EXPECT_EQ(LiveTowers(), before);
    EXPECT_EQ(Record().m_Cash, 500.0) << "cash never pays for a tower placed at once";
    EXPECT_TRUE(Towers().GetPendingTowers().empty());

    // Exactly one agent is added, so the count of 0 below shows that the placement used it up.
    Record().AddToInventory(TowerType::TestTower);
    CTowerPlacementScreen& placed = Open("TestTower", 150.0f, 250.0f, true);
    EXPECT_TRUE(IsClosed(placed));
    EXPECT_EQ(LiveTowers(), before + 1);
    EXPECT_EQ(Towers().GetLiveTowers().back()->GetXY(), CVec2(150.0f, 250.0f));
    EXPECT_EQ(Record().GetInventoryCount(TowerType::TestTower), 0u);
    EXPECT_EQ(Record().m_Cash, 500.0);
}
} // namespace
