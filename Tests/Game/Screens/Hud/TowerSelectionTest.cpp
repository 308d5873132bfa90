/*
 * Exercises the tower panel in both its forms, the sliding bottom panel and the column of wide
 * phones, inside a real game screen. StartGame sets the screen size, content and unlocks and opens
 * the game; OpenPanel then adds the panel the factory picks for that size, so the two must run in
 * that order. Tests change the profile, the rules and the game's record directly, or feed touches
 * and step frames. They read back button states, row contents, the placement screen a drag opens
 * and the recorded drawing. Events sent by hand stand for unlocks and finished placements.
 */
#include "Game/Screens/Hud/TowerSelectionScreen_Phone.h"
#include "Game/Screens/Hud/TowerSelectionScreen_Phone5.h"
#include "TestPaths.h"

#include "BaseApplication/GameTime.h"
#include "Game/Events/PlacementEvents.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/Hud/TowerSelectionData.h"
#include "Game/Screens/ScreenFactory.h"
#include "Game/Screens/TowerPlacementScreen.h"
#include "Game/Simulation/ScriptedInput.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Support/GameScreenWorld.h"
#include "Support/LogCapture.h"
#include "Support/RenderRecording.h"
#include "Support/StandInScreen.h"
#include "Utilities/DebugXml.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace
{
constexpr float FrameSeconds = 1.0f / 60.0f;
const std::string CaseFolder = "Assets/JSON/ScreenDefinitions/TowerOrderCases/";

// A game on the test pack's TestMap (500 cash; a TestTower at (100, 100)) on a phone of the
// given width, with the shipped in_game_hud records, and the tower panel the factory makes for
// that width opened under the game as the HUD opens it.
class TowerPanelTest : public RenderRecording
{
protected:
    // The optional callback runs after the unlocks and just before the game opens, the last point
    // at which a test can change what the game reads as it starts. The screen table is a span,
    // which owns nothing, so a caller's own table must outlive the game.
    void StartGame(int32_t width, int32_t tablet = 0, const std::function<void()>& beforeOpen = {},
                   std::span<const SScreenEntry> screens = GetGameScreens())
    {
        // Width and tablet flag come first because the choice between column and bottom panel
        // depends on both.
        CScreenInfo::GetInstance()->width = width;
        CScreenInfo::GetInstance()->tablet = tablet;
        // The shipped root is used only to load the sprite records. It goes back to the test pack
        // before the game opens, so the map and towers come from there.
        world.io->SetAssetRoot(SKYRALLY_ASSET_ROOT);
        world.textures->LoadTextureXMLFile("Assets/Textures/FullSpriteInfo.xml", false);
        world.io->SetAssetRoot(SKYRALLY_TEST_PACK_DIR);
        // The registry points at the fixture's own object, so a test can flip a debug switch while
        // the game is open and the panel sees it.
        world.registry->m_pDebugXml = &debug;
        for (uint64_t type :
             {TowerType::TestTower, TowerType::BombTower, TowerType::IceTower, TowerType::MortarTower,
              TowerType::HeliPilot, TowerType::ZedezoAce, TowerType::RoadSpikes})
            Profile().UnlockTower(type);
        if (beforeOpen)
            beforeOpen();
        game = &world.Open(GameScreenWorld::Packet(StandardGame), screens);
    }

    // Needs the game StartGame opened: it goes into the panel's data and is also the parent
    // screen. Start is called here by hand, so the caller gets a panel that is ready for frames.
    CTowerSelectionScreen_Base& OpenPanel()
    {
        STowerSelectionData data;
        data.GameScreen = game;
        EXPECT_TRUE(OpenChildScreen(game, "TowerSelectionScreen", world.registry.get(), &data, 0, -1.0f));
        auto* panel =
            dynamic_cast<CTowerSelectionScreen_Base*>(game->FindChildScreen("TowerSelectionScreen"));
        panel->Start();
        return *panel;
    }
    // One frame as the application runs it: transitions, input, processing, then the input ages.
    void Frame(CBaseScreen& screen) { world.Step(screen, FrameSeconds); }
    void Frames(CBaseScreen& screen, int count)
    {
        for (int i = 0; i < count; ++i)
            Frame(screen);
    }
    // A finger on the centre of the button, then straight up by the distance.
    void DragUp(CBaseScreen& panel, CTowerSelectionButtons& button, float distance)
    {
        // The finger is left down on purpose, so a test can look at the placement in mid-drag. The
        // caller has to send the TouchEnded itself.
        const CVec3 at = button.GetAbsolutePosition();
        world.input.TouchBegan(0, 1, 0, at.x, at.y, 1.0f);
        Frame(panel);
        world.input.TouchMoved(0, 1, 0, at.x, at.y - distance, 1.0f);
        Frame(panel);
    }
    // Null while no placement screen is open, which is how the tests tell that a drag handed
    // nothing over.
    CTowerPlacementScreen* Placement() const
    {
        return dynamic_cast<CTowerPlacementScreen*>(game->FindChildScreen("TowerPlacementScreen"));
    }
    CPlayerProfileV1& Profile() { return *world.registry->m_pPlayerProfile; }
    CGameProfile& Record() { return *game->GetGameProfile(); }
    CGameRules& Rules() { return *world.registry->m_pGameRules; }
    // Hands out the factory's own record, not a copy, so a change made here affects every later
    // lookup of that tower type.
    STowerInfo& Info(uint64_t type) { return *world.registry->m_pTowerFactory->GetTowerInfo(type); }
    // Keeps the row's order and any duplicates, so a comparison with a list checks both.
    static std::vector<uint64_t> Types(const CDynamicScroller& scroller)
    {
        std::vector<uint64_t> types;
        for (int32_t i = 0; i < scroller.GetItemCount(); ++i)
            types.push_back(CTowerSelectionScreen_Base::ButtonAt(&scroller, i)->GetTowerType());
        return types;
    }
    // Returns a reference and so cannot report a missing button as null; the exception ends the
    // test instead.
    static CTowerSelectionButtons& First(CDynamicScroller* scroller, uint64_t type)
    {
        for (int32_t i = 0; i < scroller->GetItemCount(); ++i)
            if (CTowerSelectionButtons* button = CTowerSelectionScreen_Base::ButtonAt(scroller, i);
                button->GetTowerType() == type)
                return *button;
        throw std::runtime_error("no button of the type");
    }
    // Each zone as (min x, max x, min y, max y).
    static std::vector<std::array<float, 4>> Zones(const CTowerPlacementScreen& screen)
    {
        // Plain arrays can be compared with == as a whole list, order included.
        std::vector<std::array<float, 4>> zones;
        for (const SPlacementZone& zone : screen.GetNoPlacementZones())
            zones.push_back({zone.MinX, zone.MaxX, zone.MinY, zone.MaxY});
        return zones;
    }

    // Declared before the world, so messages logged while the world is being built are caught too.
    LogCapture log;
    GameScreenWorld world;
    CDebugXml debug;
    CGameScreen* game = nullptr;
};
} // namespace

TEST_F(TowerPanelTest, TheFactoryBuildsTheColumnOnWidePhonesOnly)
{
    // Width alone is not enough: 568 gives the column on a phone, but the bottom panel once the
    // tablet flag is set.
    const struct
    {
        int32_t width;
        int32_t tablet;
        bool column;
    } cases[] = {{568, 0, true}, {480, 0, false}, {568, 1, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << (c.tablet ? " tablet" : " phone"));
        CScreenInfo::GetInstance()->width = c.width;
        CScreenInfo::GetInstance()->tablet = c.tablet;
        // Comes straight from the factory without a game, since only the class matters here.
        std::unique_ptr<CPuffetsBaseScreen> panel(
            GetScreenForParadigm("TowerSelectionScreen", CurrentParadigm(), world.registry.get()));
        // Both casts are checked, so a null panel or one of some third class fails in every case.
        EXPECT_EQ(dynamic_cast<CTowerSelectionScreen_Phone5*>(panel.get()) != nullptr, c.column);
        EXPECT_EQ(dynamic_cast<CTowerSelectionScreen_Phone*>(panel.get()) != nullptr, !c.column);
    }
}

TEST_F(TowerPanelTest, OrderFilesKeepTheUsableEntriesInOrder)
{
    StartGame(480);
    CTowerSelectionScreen_Base& panel = OpenPanel();
    Info(TowerType::MortarTower).NewTower = true;
    Info(TowerType::ZedezoApprentice).NewTower = true;
    // The two values straddle the limit for the new mark: at 19.9 XP the tower still carries it,
    // at 20.0 it is gone, though NewTower is set for both.
    Profile().GetTowerXP(TowerType::MortarTower) = 19.9f;
    Profile().GetTowerXP(TowerType::ZedezoApprentice) = 20.0f;
    Profile().UnlockTower(TowerType::ZedezoApprentice);
    // A separate row keeps the case file's entries apart from those the panel loaded for itself.
    CDynamicScroller row(world.registry.get(), 0.0f, 0.0f, 100.0f, 50.0f);
    panel.LoadTowerOrder(game, &row, CaseFolder + "Entries.json");

    ASSERT_EQ(Types(row), (std::vector<uint64_t>{TowerType::TestTower, TowerType::MortarTower,
                                                 TowerType::ZedezoApprentice}));
    const struct
    {
        // Zero stands for an entry without a shortcut key.
        char key;
        bool newMark;
    } expected[] = {{'q', false}, {0, true}, {'e', false}};
    for (int32_t i = 0; i < row.GetItemCount(); ++i)
    {
        SCOPED_TRACE(i);
        const CTowerSelectionButtons& button = *CTowerSelectionScreen_Base::ButtonAt(&row, i);
        EXPECT_EQ(button.shortcutKey, expected[i].key);
        EXPECT_TRUE(button.shortcutEnabled);
        EXPECT_EQ(button.GetNewTowerMark() != nullptr, expected[i].newMark);
    }
    // Names that gave no button are not dropped silently; each can be found in the log.
    EXPECT_TRUE(log.Contains("NoSuchTower"));
    EXPECT_TRUE(log.Contains("SniperZedezo"));

    SCOPED_TRACE("loading the file again doubles the buttons");
    // Loading appends and never clears, so three entries become six. Code that rebuilds a row has
    // to empty it first.
    panel.LoadTowerOrder(game, &row, CaseFolder + "Entries.json");
    EXPECT_EQ(row.GetItemCount(), 6);
}

TEST_F(TowerPanelTest, BadOrderFilesKeepWhatWasReadBeforeTheFault)
{
    StartGame(480);
    CTowerSelectionScreen_Base& panel = OpenPanel();
    // A fault in the middle of a file keeps the entries before it, and a file without an item list
    // counts as empty without any message. The other three cases must leave something in the log.
    const struct
    {
        const char* file;
        std::vector<uint64_t> types;
        bool logged;
    } cases[] = {{"WrongType.json", {TowerType::TestTower}, true},
                 {"ItemsNotAnArray.json", {}, true},
                 {"NoItems.json", {}, false},
                 {"Missing.json", {}, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        // A fresh capture for each file, so lines logged by an earlier case cannot satisfy a later
        // one.
        LogCapture fileLog;
        CDynamicScroller row(world.registry.get(), 0.0f, 0.0f, 100.0f, 50.0f);
        panel.LoadTowerOrder(game, &row, CaseFolder + c.file);
        EXPECT_EQ(Types(row), c.types);
        EXPECT_EQ(!fileLog.Lines().empty(), c.logged);
    }
}

TEST_F(TowerPanelTest, HiddenTowersGetAButtonOnceUnlocked)
{
    // Out of reach while the game starts (which unlocks every tower of the player's rank), then
    // reachable again.
    uint32_t rank = 0;
    StartGame(568, 0,
              [&]
              {
                  // Rank 99 keeps the tower locked through the start. The exchange returns the
                  // real rank, which is put back once the game is open.
                  STowerInfo& apprentice = Info(TowerType::ZedezoApprentice);
                  apprentice.HideWhenLocked = true;
                  rank = std::exchange(apprentice.RankToUnlock, 99u);
              });
    Info(TowerType::ZedezoApprentice).RankToUnlock = rank;
    auto& column = dynamic_cast<CTowerSelectionScreen_Phone5&>(OpenPanel());
    EXPECT_EQ(column.GetTopRow()->GetItemCount(), 6);
    EXPECT_EQ(column.GetBottomRow()->GetItemCount(), 8);

    SCOPED_TRACE("an upgrade's unlock changes nothing");
    // The profile already holds the tower before the first event goes out. That the count stays at
    // 6 shows that the rebuild hangs on the event and not on the profile.
    Profile().UnlockTower(TowerType::ZedezoApprentice);
    world.events.SendEvent(new CTowerUnlockedEvent(TowerType::ZedezoApprentice, 0, 3));
    EXPECT_EQ(column.GetTopRow()->GetItemCount(), 6);

    SCOPED_TRACE("the tower's own unlock rebuilds both columns");
    world.events.SendEvent(new CTowerUnlockedEvent(TowerType::ZedezoApprentice, 0, 0));
    // The new button takes its place from the order file, fifth in the row, and is not added at
    // the end.
    EXPECT_EQ(Types(*column.GetTopRow())[4], TowerType::ZedezoApprentice);
    EXPECT_EQ(column.GetTopRow()->GetItemCount(), 7);
    EXPECT_EQ(column.GetBottomRow()->GetItemCount(), 9);
    // Loading appends, so a rebuild that forgot to empty this slot would leave two buttons in it.
    EXPECT_EQ(column.GetFixedTopSlot()->GetItemCount(), 1);
}

// The cases fix the order of the rules. A tower not yet unlocked shows as locked even if the rules
// ban it, and a ban comes before lack of cash. An agent in either inventory makes up for missing
// cash, and so does Sandbox mode. In a free second round a tower with no agent is unavailable
// however much cash there is.
TEST_F(TowerPanelTest, TheStateDecisionTakesTheFirstRuleThatMatches)
{
    StartGame(480);
    CTowerSelectionScreen_Base& panel = OpenPanel();
    CTowerSelectionButtons& button = First(panel.GetTopRow(), TowerType::IceTower);
    const int32_t price = panel.GetTowerPrice(TowerType::IceTower);
    ASSERT_GT(price, 0);
    // The defaults describe an unlocked tower and 10000 cash, so each case names only what
    // differs. The price is compared inclusively: at a price of 500, 499.99 is too little and 500
    // is enough.
    const struct
    {
        const char* name;
        bool locked = false;
        const char* debugSwitch = "";
        uint64_t lockedTowers = 0;
        bool freeSecondRound = false;
        uint32_t gameAgents = 0;
        uint32_t profileAgents = 0;
        double cash = 10000.0;
        int32_t mode = CGameProfile::Standard;
        eTowerButtonState state;
    } cases[] = {
        {.name = "plain", .state = eAvailable},
        {.name = "not unlocked", .locked = true, .state = eLocked},
        {.name = "not unlocked, level ignored",
         .locked = true,
         .debugSwitch = "towersIgnoreLevel",
         .state = eAvailable},
        {.name = "locked by the rules",
         .locked = true,
         .lockedTowers = TowerType::IceTower,
         .state = eLocked},
        {.name = "banned", .lockedTowers = TowerType::IceTower | TowerType::BombTower, .state = eUnavailable},
        {.name = "banned, no cash", .lockedTowers = TowerType::IceTower, .cash = 0.0, .state = eUnavailable},
        {.name = "no cash", .cash = 0.0, .state = eTooExpensive},
        {.name = "a cent short", .cash = price - 0.01, .state = eTooExpensive},
        {.name = "just enough", .cash = static_cast<double>(price), .state = eAvailable},
        {.name = "no cash, money ignored",
         .debugSwitch = "towersIgnoreMoney",
         .cash = 0.0,
         .state = eAvailable},
        {.name = "three profile agents, no cash", .profileAgents = 3, .cash = 0.0, .state = eAvailable},
        {.name = "a game agent, no cash", .gameAgents = 1, .cash = 0.0, .state = eAvailable},
        {.name = "free second round, none given", .freeSecondRound = true, .state = eUnavailable},
        {.name = "free second round, one given",
         .freeSecondRound = true,
         .gameAgents = 1,
         .state = eAvailable},
        {.name = "sandbox, no cash", .cash = 0.0, .mode = CGameProfile::Sandbox, .state = eAvailable},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Everything a case can set is reset first, here and in the lines below, because all cases
        // share one panel and one button.
        Profile().Reset();
        if (!c.locked)
            Profile().UnlockTower(TowerType::IceTower);
        debug = CDebugXml();
        if (*c.debugSwitch)
            debug.SetValue(c.debugSwitch, true);
        Rules().LockedTowers = c.lockedTowers;
        Rules().FreeTowersSecondRound = c.freeSecondRound;
        Record().m_Inventory.clear();
        // Game agents go into this game's record and profile agents into the player's profile; the
        // decision has to look at both.
        for (uint32_t i = 0; i < c.gameAgents; ++i)
            Record().AddToInventory(TowerType::IceTower);
        Profile().AddToTowerInventory(TowerType::IceTower, c.profileAgents);
        Record().m_Cash = c.cash;
        Record().m_Mode = c.mode;
        EXPECT_EQ(panel.GetButtonState(button), c.state);
    }
}

TEST_F(TowerPanelTest, TheTowerLimitCountsLiveTowersOfTheType)
{
    StartGame(480);
    CTowerSelectionScreen_Base& panel = OpenPanel();
    CTowerSelectionButtons& button = First(panel.GetTopRow(), TowerType::TestTower);
    CTowerManager& towers = *world.registry->m_pTowerManager;
    ASSERT_EQ(towers.CountTowersOfType(TowerType::TestTower), 1u);
    // The map brings one tower of this type, so a limit of two leaves room for exactly one more.
    Rules().MaxNumberOfEachTower = 2;
    EXPECT_EQ(panel.GetButtonState(button), eAvailable);

    STowerPlacementData data;
    data.TowerType = "TestTower";
    data.StartX = 300.0f;
    data.StartY = 260.0f;
    game->AddChildScreen(new CTowerPlacementScreen(world.registry.get()), &data, 0, -1.0f);
    Placement()->Start();
    // No finger is down, so a single frame is enough for the placement screen to put the tower at
    // its start point (300, 260).
    Frame(*Placement());
    ASSERT_EQ(towers.CountTowersOfType(TowerType::TestTower), 2u);
    EXPECT_EQ(panel.GetButtonState(button), eUnavailable);

    towers.GetObjects().front()->SetDying(); // sold
    // Marking the tower as dying is not enough for this check; the manager's step takes it out.
    // The count falls from 2 to 1 and the type can be bought again.
    towers.Process(GameTime());
    EXPECT_EQ(panel.GetButtonState(button), eAvailable);
}

TEST_F(TowerPanelTest, LooksFollowTheStateAndThePressShrinkAlwaysComesBack)
{
    StartGame(480);
    CTowerSelectionScreen_Base& panel = OpenPanel();
    CTowerSelectionButtons& button = First(panel.GetTopRow(), TowerType::BombTower);
    CSprite& icon = *button.GetIcon();
    SSpriteInfo* plain = world.textures->GetSpriteInfoPtr("in_game_hud", "bombtower_icon");
    SSpriteInfo* greyed = world.textures->GetSpriteInfoPtr("in_game_hud", "bombtower_icon_greyed");
    // If both names led to the same sprite, the icon checks below could not tell the looks apart.
    ASSERT_NE(plain, greyed);
    {
        SCOPED_TRACE("banned: the cross over the plain icon");
        // The looks are applied one after another to the same button, so each block also checks
        // that the cross, the tint or the icon of the one before is gone.
        button.ApplyLook(eUnavailable);
        EXPECT_EQ(icon.GetSpriteInfo(), plain);
        EXPECT_TRUE(button.GetUnavailableMark()->IsVisible());
        EXPECT_FALSE(button.GetLock()->IsVisible());
    }
    {
        SCOPED_TRACE("then too expensive: the greyed icon tinted red");
        button.ApplyLook(eTooExpensive);
        EXPECT_EQ(icon.GetSpriteInfo(), greyed);
        EXPECT_EQ(icon.GetColour(0), CRGBA(255, 0, 0, 255));
        EXPECT_FALSE(button.GetUnavailableMark()->IsVisible());
    }
    {
        SCOPED_TRACE("locked: greyed, untinted, with the lock");
        button.ApplyLook(eLocked);
        EXPECT_EQ(icon.GetSpriteInfo(), greyed);
        EXPECT_EQ(icon.GetColour(0), CRGBA(255, 255, 255, 255));
        EXPECT_TRUE(button.GetLock()->IsVisible());
    }

    // Brings the matrix up to date before its translation, elements 12 and 13, is read as the
    // button's position on screen.
    button.UpdateMatrix(true);
    const CVec2 inside(button.GetMatrix().m[12], button.GetMatrix().m[13]);
    const CVec2 outside = inside + CVec2(100.0f, 0.0f);
    // Only the two states that can start a drag shrink the icon, to 0.95. In the last two rows the
    // state changes under the finger to one that never shrinks, and the icon must still return to
    // 1.0.
    const struct
    {
        const char* name;
        eTowerButtonState pressedIn;
        eTowerButtonState releasedIn;
        float pressedScale;
    } presses[] = {{"available", eAvailable, eAvailable, 0.95f},
                   {"too expensive", eTooExpensive, eTooExpensive, 0.95f},
                   {"locked", eLocked, eLocked, 1.0f},
                   {"unavailable", eUnavailable, eUnavailable, 1.0f},
                   {"locked while pressed", eAvailable, eLocked, 0.95f},
                   {"banned while pressed", eTooExpensive, eUnavailable, 0.95f}};
    // The second round would reveal a scale that was not restored: shrinking an already shrunk
    // icon would give 0.95 x 0.95 = 0.9025.
    for (int round = 0; round < 2; ++round)
        for (const auto& p : presses)
        {
            SCOPED_TRACE(testing::Message() << p.name << ", round " << round);
            button.SetState(p.pressedIn);
            button.UpdateTouch(inside);
            EXPECT_FLOAT_EQ(icon.GetScale().x, p.pressedScale);
            button.SetState(p.releasedIn);
            button.UpdateTouch(outside);
            EXPECT_FLOAT_EQ(icon.GetScale().x, 1.0f);
        }

    SCOPED_TRACE("the pop: from 0.4 through 1.2 back to 1.0 within 0.7 s");
    // Hiding and then showing the icon is what starts the pop.
    button.SetIconHidden(true);
    button.SetIconHidden(false);
    float highest = 0.0f;
    GameTime time;
    time.deltaSeconds = FrameSeconds;
    // 45 frames are 0.75 s, just past the end of the pop, so the last scale read is the final one.
    for (int frame = 0; frame < 45; ++frame)
    {
        world.transitions.Process(FrameSeconds);
        // Runs after the transitions, so the scale read next belongs to this frame's progress.
        button.Process(time);
        highest = std::max(highest, icon.GetScale().x);
        if (frame == 0)
        {
            EXPECT_NEAR(icon.GetScale().x, 0.4f, 0.1f);
        }
    }
    EXPECT_NEAR(highest, 1.2f, 0.01f);
    EXPECT_FLOAT_EQ(icon.GetScale().x, 1.0f);
    EXPECT_FALSE(button.IsPopRunning());
}

TEST_F(TowerPanelTest, TheBottomPanelPagesByFourAndItsRowsMoveTogether)
{
    StartGame(480);
    CTowerSelectionScreen_Base& panel = OpenPanel();
    // A third of a second for the panel to slide in before its rows are used.
    Frames(panel, 20);
    CDynamicScroller& top = *panel.GetTopRow();
    CDynamicScroller& bottom = *panel.GetBottomRow();
    ASSERT_EQ(top.GetItemCount(), 7);
    ASSERT_EQ(bottom.GetItemCount(), 9);
    // The bottom row has nine towers against seven, and it is the one that leads; the top row
    // takes over its scroll position.
    ASSERT_EQ(panel.GetLeadingRow(), &bottom);
    // The centre can only stand on indexes 2 to 6 of the nine. One page forward goes from 2 to 6,
    // a second press stays there, and a page back returns to 2. The arrow that leads no further
    // fades to half alpha.
    const struct
    {
        const char* button;
        int32_t centred;
        float backAlpha;
        float forwardAlpha;
    } steps[] = {{"", 2, 0.5f, 1.0f},
                 {"PageRight", 6, 1.0f, 0.5f},
                 {"PageRight", 6, 1.0f, 0.5f},
                 {"PageLeft", 2, 0.5f, 1.0f}};
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.button);
        if (*s.button)
        {
            CSpriteButton* page = std::string(s.button) == "PageLeft" ? panel.GetPageBackButton()
                                                                      : panel.GetPageForwardButton();
            SButtonCB callback;
            dynamic_cast<IButtonDelegate&>(panel).ButtonPressed(page, callback);
            // Half a second for the rows to scroll to the new page.
            Frames(panel, 30);
        }
        EXPECT_EQ(bottom.GetCentredIndex(), s.centred);
        // Equal even on the last page, although the top row has two towers fewer.
        EXPECT_EQ(top.GetScrollPosition(), bottom.GetScrollPosition());
        EXPECT_NEAR(panel.GetPageBackButton()->GetAlpha(0), s.backAlpha, 0.01f);
        EXPECT_NEAR(panel.GetPageForwardButton()->GetAlpha(0), s.forwardAlpha, 0.01f);
    }
    // The position is kept in the game's record, outside the panel, which is destroyed when it
    // closes.
    EXPECT_EQ(Record().m_TowerPanelScroll, bottom.GetScrollPosition());
}

// Rows let go between two towers settle on one, in frames of the game's time, and stay together.
TEST_F(TowerPanelTest, RowsLetGoBetweenTwoTowersSettleOnOne)
{
    StartGame(480);
    CTowerSelectionScreen_Base& panel = OpenPanel();
    Frames(panel, 20);
    CDynamicScroller& top = *panel.GetTopRow();
    CDynamicScroller& bottom = *panel.GetBottomRow();
    ASSERT_EQ(panel.GetLeadingRow(), &bottom);
    const CVec3 at = CTowerSelectionScreen_Base::ButtonAt(&bottom, 3)->GetAbsolutePosition();
    world.input.TouchBegan(0, 1, 0, at.x, at.y, 1.0f);
    Frame(panel);
    // The finger moves sideways only, over three frames, so the panel takes it as scrolling and
    // not as a tower being pulled out.
    for (const float left : {15.0f, 60.0f, 110.0f})
    {
        world.input.TouchMoved(0, 1, 0, at.x - left, at.y, 1.0f);
        Frame(panel);
    }
    world.input.TouchEnded(0, 1, 0, at.x - 110.0f, at.y);
    Frame(panel);
    const float released = bottom.GetScrollPosition();
    // Guards the test itself: if the row were let go exactly on a tower, there would be nothing
    // left to settle.
    ASSERT_NE(released, std::round(released)) << "let go between two towers";
    Frames(panel, 60);
    // Scroll positions count in towers, so a whole number is a tower. A row let go at 4.4 would
    // have to end at exactly 4.
    EXPECT_EQ(bottom.GetScrollPosition(), std::round(released));
    EXPECT_EQ(top.GetScrollPosition(), bottom.GetScrollPosition());
}

TEST_F(TowerPanelTest, DraggingOutOfTheBottomPanelHandsOverWithItsFourZones)
{
    StartGame(480);
    auto& panel = dynamic_cast<CTowerSelectionScreen_Phone&>(OpenPanel());
    Frames(panel, 20);
    ASSERT_TRUE(panel.IsAtRest());
    // The right-hand zones are tied to the window's width: at 480 points they end at x 480.
    const std::vector<std::array<float, 4>> zones = {
        {0, 60, 270, 320}, {420, 480, 270, 320}, {425, 480, 0, 80}, {0, 50, 0, 60}};
    {
        SCOPED_TRACE("too expensive: nothing");
        Record().m_Cash = 0.0;
        // Lets the button pick up the changed cash before the finger touches it.
        Frame(panel);
        DragUp(panel, First(panel.GetTopRow(), TowerType::IceTower), 40.0f);
        // The first drag's finger has to be lifted, or the next drag would begin with it still
        // down.
        world.input.TouchEnded(0, 1, 0, 0.0f, 0.0f);
        Frame(panel);
        EXPECT_EQ(Placement(), nullptr);
    }
    Record().m_Cash = 10000.0;
    Frames(panel, 20);
    ASSERT_TRUE(panel.IsAtRest());
    DragUp(panel, First(panel.GetTopRow(), TowerType::IceTower), 40.0f);
    ASSERT_NE(Placement(), nullptr);
    EXPECT_EQ(Zones(*Placement()), zones);
    // The panel starts to slide out as soon as the placement opens, while the finger is still
    // down.
    EXPECT_FALSE(panel.IsAtRest());
    world.input.TouchEnded(0, 1, 0, 0.0f, 0.0f);
    Frames(panel, 20);
    // 20 frames are enough for it to finish sliding and be killed.
    EXPECT_EQ(panel.GetState(), CBaseScreen::STATE_KILLED);
}

TEST_F(TowerPanelTest, ATapOutsideTheBottomPanelClosesIt)
{
    StartGame(480);
    // Where the touch began decides. A drag from the panel at (70, 270) to the map ends on the
    // same point as the first case but leaves the panel open.
    const struct
    {
        const char* name;
        CVec2 from;
        CVec2 to;
        bool closes;
    } taps[] = {{"outside", {200, 100}, {200, 100}, true},
                {"from the panel to the map", {70, 270}, {200, 100}, false},
                {"on the panel", {70, 270}, {70, 270}, false}};
    for (const auto& t : taps)
    {
        SCOPED_TRACE(t.name);
        auto& panel = dynamic_cast<CTowerSelectionScreen_Phone&>(OpenPanel());
        Frames(panel, 20);
        ASSERT_TRUE(panel.IsAtRest());
        world.input.TouchBegan(0, 1, 0, t.from.x, t.from.y, 1.0f);
        Frame(panel);
        // The move and the release arrive in the same frame, so the panel also has to handle a
        // quick gesture that never rests in between.
        world.input.TouchMoved(0, 1, 0, t.to.x, t.to.y, 1.0f);
        world.input.TouchEnded(0, 1, 0, t.to.x, t.to.y);
        Frames(panel, 20);
        EXPECT_EQ(panel.GetState() == CBaseScreen::STATE_KILLED, t.closes);
        // Each case opens a panel of the same name, so the old one, closed or not, has to go
        // before the next lookup by name.
        game->RemoveChildScreen(&panel);
        panel.DestroyScreenTree();
    }
}

TEST_F(TowerPanelTest, TheColumnHidesTheDraggedIconUntilThePlacementIsDone)
{
    StartGame(568);
    auto& column = dynamic_cast<CTowerSelectionScreen_Phone5&>(OpenPanel());
    Frames(column, 5);
    EXPECT_FLOAT_EQ(column.GetRoot()->GetScaledW(), 140.0f);
    CTowerSelectionButtons& button = First(column.GetTopRow(), TowerType::TestTower);
    const CVec3 at = button.GetAbsolutePosition();
    world.input.TouchBegan(0, 1, 0, at.x, at.y, 1.0f);
    Frame(column);
    // Leftwards leads out of the column onto the map, as upwards does for the bottom panel.
    world.input.TouchMoved(0, 1, 0, at.x - 40.0f, at.y, 1.0f);
    Frame(column);
    ASSERT_NE(Placement(), nullptr);
    // Five zones, one more than for the bottom panel. The extra one, x 476 to 616, is the column
    // itself: 140 points wide, of which 48 lie beyond the 568-point window. The zone at 416 to 476
    // ends where the column begins.
    EXPECT_EQ(
        Zones(*Placement()),
        (std::vector<std::array<float, 4>>{
            {0, 60, 270, 320}, {416, 476, 270, 320}, {476, 616, 0, 320}, {421, 476, 0, 80}, {0, 50, 0, 60}}));
    EXPECT_TRUE(button.IsIconHidden());
    EXPECT_EQ(column.GetActiveButton(), &button);
    // Unlike the bottom panel, the column stays open during a placement.
    EXPECT_EQ(column.GetState(), CBaseScreen::STATE_RUNNING);

    SCOPED_TRACE("another copy follows: still hidden");
    CBaseTower* tower = Placement()->GetTower();
    // The last argument says that another copy of the tower follows, so the same drag goes on and
    // the icon must not come back yet.
    world.events.SendEvent(new CTowerPlacementDone(tower, true, true));
    EXPECT_TRUE(button.IsIconHidden());
    SCOPED_TRACE("placed: back from 0.4 with the pop");
    world.events.SendEvent(new CTowerPlacementDone(tower, true, false));
    EXPECT_FALSE(button.IsIconHidden());
    // Read before any frame has run, so it is the exact start of the pop.
    EXPECT_FLOAT_EQ(button.GetIcon()->GetScale().x, 0.4f);
    EXPECT_TRUE(button.IsPopRunning());
    EXPECT_EQ(column.GetActiveButton(), nullptr);
}

constexpr char TowerInfo[] = "TowerInfoScreen";

// The Info button shows only while the tower information screen can be made, and a placement's
// end does not bring it back before.
TEST_F(TowerPanelTest, TheInfoButtonShowsOnlyWhileItsScreenCanBeMade)
{
    std::vector<SScreenEntry> withoutInfo;
    // Both tables are built from the same copy and differ only in the information screen, so
    // nothing else can explain a difference in the button.
    std::copy_if(GetGameScreens().begin(), GetGameScreens().end(), std::back_inserter(withoutInfo),
                 [](const SScreenEntry& entry) { return std::string(entry.Name) != TowerInfo; });
    std::vector<SScreenEntry> withInfo = withoutInfo;
    withInfo.push_back({TowerInfo, &MakeScreen<StandInScreen<TowerInfo>>});
    for (const int32_t width : {480, 568})
        for (const bool made : {false, true})
        {
            SCOPED_TRACE(testing::Message() << width << (made ? " with" : " without") << " the screen");
            StartGame(width, 0, {}, made ? std::span<const SScreenEntry>(withInfo) : withoutInfo);
            // The HUD of a wide phone opens the column itself.
            auto* column =
                dynamic_cast<CTowerSelectionScreen_Base*>(game->FindChildScreen("TowerSelectionScreen"));
            // A column opened by the HUD may not have been started yet. Starting it only while it
            // is loading avoids starting it twice.
            if (column && column->GetState() == CBaseScreen::STATE_LOADING)
                column->Start();
            CTowerSelectionScreen_Base& panel = column ? *column : OpenPanel();
            // The bottom panel takes touches once it has slid in.
            Frames(panel, 60);
            EXPECT_EQ(panel.GetInfoButton()->IsVisible(), made);
            std::string error;
            // The search for scripted touches has to agree with what is visible, so a script
            // cannot press a hidden button.
            EXPECT_EQ(FindScriptTouchTarget("Info", world.input, *world.root, error).has_value(), made)
                << error;
            // The end of a placement is a moment when the panel restores its buttons; with no
            // tower and nothing placed, it must still leave Info as it was.
            world.events.SendEvent(new CTowerPlacementDone(nullptr, false, false));
            EXPECT_EQ(panel.GetInfoButton()->IsVisible(), made);
            // The next pass opens another game in the same world, so this one has to be closed
            // first.
            world.Close(*game);
        }
}

// Scripted touches find a tower's button by the tower's list name while it is in view.
TEST_F(TowerPanelTest, ATowersListNameFindsItsButtonForScriptedTouches)
{
    StartGame(568);
    auto& column = dynamic_cast<CTowerSelectionScreen_Phone5&>(OpenPanel());
    Frames(column, 5);
    const CVec3 at = First(column.GetTopRow(), TowerType::TestTower).GetAbsolutePosition();
    CVec2 point;
    ASSERT_TRUE(column.FindTouchTarget("TestTower", point));
    // The point found is the button's own position, so a scripted touch lands where DragUp would
    // put a finger.
    EXPECT_EQ(point, CVec2(at.x, at.y));
    for (const char* name : {"NoSuchTower", "Info", ""})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(column.FindTouchTarget(name, point));
    }
}

TEST_F(TowerPanelTest, EachPanelClipsItsRowsToItsOwnArea)
{
    // The column's area runs from x 455.36 to 615.36, past the right edge of the 568-point window,
    // as the column itself does.
    const struct
    {
        int32_t width;
        std::array<float, 4> clip; // x, y, w, h
    } cases[] = {{480, {100.0f, 218.8f, 340.0f, 96.0f}}, {568, {455.36f, 64.0f, 160.0f, 212.0f}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.width);
        StartGame(c.width);
        CTowerSelectionScreen_Base& panel = OpenPanel();
        Frames(panel, 20);
        // Clears what was recorded up to here, so the clip found below comes from this one Draw.
        Reset();
        panel.Draw();
        // Only the first clip pushed counts; later ones inside it are passed over.
        const SScissorCommand* clip = nullptr;
        for (const SRenderCommand& command : Recorded())
            if (command.type == RC_PUSH_SCISSOR && !clip)
                clip = static_cast<const SScissorCommand*>(command.payload);
        ASSERT_NE(clip, nullptr);
        EXPECT_NEAR(clip->x, c.clip[0], 0.01f);
        EXPECT_NEAR(clip->y, c.clip[1], 0.01f);
        EXPECT_NEAR(clip->w, c.clip[2], 0.01f);
        EXPECT_NEAR(clip->h, c.clip[3], 0.01f);
        // A correct clip around nothing would prove little, so something must have been drawn as
        // well.
        EXPECT_FALSE(Batches().empty());
        world.Close(*game);
    }
}

// A preferred-zedezo offer marks its towers' buttons from the panel's opening; each mark leaves
// once its tower stands as often as asked, and the offer is met once all of them do. The game's
// step reads the towers on the map after each change of their count.
TEST_F(TowerPanelTest, PreferredMarksStayOnTheOffersTowersUntilEachIsBuiltAsAsked)
{
    // The shipped marks, read while the content is the asset root: the buttons find them loaded.
    StartGame(480, 0,
              [this]
              {
                  world.io->SetAssetRoot(SKYRALLY_ASSET_ROOT);
                  for (const char* mark : {"preferred_zedezo_icon_in.json", "preferred_zedezo_icon_out.json"})
                      ASSERT_NE(
                          world.textures->LoadCompound(CTowerSelectionButtons::PreferredFolder, mark, false),
                          nullptr);
                  // Back to the test pack before the game opens, or it would look for its map in
                  // the shipped content.
                  world.io->SetAssetRoot(SKYRALLY_TEST_PACK_DIR);
              });
    CPreferredZedezoInfo offer("preferred_week", 0, "TestMap");
    offer.nextRefreshTime = 1;
    offer.towers = {{"BombTower", 2}, {"IceTower", 1}};
    *Record().GetPreferredZedezoInfo() = offer;
    // Opened after the offer has been written to the record, because the marks are expected from
    // the first check on.
    CTowerSelectionScreen_Base& panel = OpenPanel();
    // Goes through the top row from its start, so the expected lists name the bomb tower before
    // the ice tower.
    const auto marked = [&panel]
    {
        std::vector<uint64_t> types;
        for (const uint64_t type : Types(*panel.GetTopRow()))
            if (First(panel.GetTopRow(), type).IsPreferredMarkShowing())
                types.push_back(type);
        return types;
    };
    // The offer asks for two bomb towers and one ice tower. The first bomb tower changes nothing,
    // the ice tower removes its own mark, and the second bomb tower removes the last one and meets
    // the offer.
    const struct
    {
        const char* tower; // put down before the check, at x; none at the opening
        float x;
        std::vector<uint64_t> marked;
        bool met;
    } steps[] = {{nullptr, 0.0f, {TowerType::BombTower, TowerType::IceTower}, false},
                 {"BombTower", 300.0f, {TowerType::BombTower, TowerType::IceTower}, false},
                 {"IceTower", 380.0f, {TowerType::BombTower}, false},
                 {"BombTower", 220.0f, {}, true}};
    for (const auto& step : steps)
    {
        SCOPED_TRACE(step.tower ? step.tower : "opening");
        if (step.tower)
        {
            // The tower is released from its smart pointer and passed to the manager as a plain
            // one. Its position is set before that, so it is already in place when it joins the
            // map.
            CBaseTower* tower =
                world.registry->m_pTowerFactory->InstantiateByName(std::string(step.tower) + ".tower", 0)
                    .release();
            tower->SetXY(step.x, 260.0f);
            world.registry->m_pTowerManager->Add(tower);
        }
        // This step alone has to update the marks and the record; the panel gets no frame of its
        // own between the checks.
        game->ProcessGame(FrameSeconds);
        EXPECT_EQ(marked(), step.marked);
        EXPECT_EQ(Record().m_PreferredZedezoRewardConditionsMet, step.met);
    }
}
