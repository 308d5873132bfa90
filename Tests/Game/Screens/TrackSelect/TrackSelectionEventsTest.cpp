#include "Game/Screens/TrackSelect/TrackSelectionScreen.h"

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/TrackList.h"
#include "Game/Managers/MixNMatchManager.h"
#include "Game/Managers/PreferredZedezoManager.h"
#include "Game/Managers/PuffetvasionManager.h"
#include "Game/Managers/TheCrucibleManager.h"
#include "Game/Managers/ZedezoTeamManager.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Screens/Popups/AlertScreen.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Game/Screens/ScreenFactory.h"
#include "Game/Screens/TrackSelect/MapSelectItem.h"
#include "Game/Screens/TrackSelect/TrackSelectData.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"
#include "Tests/Game/Screens/TrackSelect/TrackEventsFixture.h"
#include "Utilities/ScreenInfo.h"

#include <set>
#include <string>
#include <vector>

namespace
{
// The track selection screen over a short track list with the fixture's events of the week, the
// event managers in the registry and the server clock at a fixed hour of the week.
class TrackEventsTest : public EndOfGameTest
{
protected:
    TrackEventsTest()
    {
        p.registry.m_pPuffetvasionManager = &invasion;
        invasion.SetSystemPointers(&p.registry);
        p.Profile().Rank = 30;
        p.Profile().TipsSeen = 1u << 12;
        CTrackList& list = *p.registry.m_pTrackList;
        list.Tracks.clear();
        list.Size = {150.0f, 100.0f};
        list.DifficultyColours = {CRGBA(110, 200, 80, 255), CRGBA(250, 200, 60, 255), CRGBA(245, 140, 50, 255),
                                  CRGBA(225, 70, 60, 255), CRGBA(150, 90, 200, 255)};
        for (const char* id : {"zedezo_lane", "map_a", "map_b"})
            AddTrack(id);
        At(1);
        WMSKUSettings::GetInstance()->Reset();
        Settings(json_spirit::write(json_spirit::mValue(fixture["settings"])));
        mix.SetupBuiltInTrackLists();
        preferred.SetupBuiltInTrackLists();
        team.SetupBuiltInTrackLists();
        crucible.SetupSKUData();
        mix.SetupSKUData();
        preferred.SetupSKUData();
        team.SetupSKUData();
    }
    ~TrackEventsTest() override
    {
        manager->DestroyScreenTree();
        manager = new CScreenManager(services.app);
        p.registry.m_pScreenManager = manager;
        parent->DestroyScreenTree();
        parent = new PopupParent();
        p.registry.m_pPuffetvasionManager = nullptr;
        WMSKUSettings::GetInstance()->Reset();
    }

    void AddTrack(const std::string& id)
    {
        STrack track;
        track.Difficulty = 0;
        track.ID = id;
        track.NameLocID = "LOC_MAP_" + id;
        p.registry.m_pTrackList->Tracks.emplace_back(id, track);
    }
    void At(double hours) { p.clock.serverTimeMs = TrackEventsWeekStartMs + static_cast<int64_t>(hours * TrackEventsHourMs); }
    // The list holds the fixture's events of these ids.
    void UseEvents(const std::set<std::string>& ids)
    {
        json_spirit::mArray list;
        for (const json_spirit::mValue& event : fixture["events"].get_array())
            if (ids.count(event.get_obj().at("id").get_str()))
                list.push_back(event);
        events.LoadSpecialEventList(list);
        crucible.Update();
        mix.Update();
    }
    CTrackSelectionScreen* OpenScreen(const IScreenData* data = nullptr)
    {
        auto* screen = new CTrackSelectionScreen(&p.registry);
        screen->m_ScreenTable = table;
        Open(screen, data);
        return screen;
    }
    void Press(CTrackSelectionScreen& screen, const std::string& name)
    {
        CSpriteButton button(&input, name, nullptr, false, 0.0f, 0.0f);
        SButtonCB callback;
        screen.ButtonPressed(&button, callback);
    }
    static std::vector<std::string> TileMaps(const CTrackSelectionScreen& screen)
    {
        std::vector<std::string> maps;
        for (const CMapSelectItem* tile : screen.GetTiles())
            maps.push_back(tile->GetRecord().TileTypeName.empty() ? tile->GetRecord().MapID
                                                                  : tile->GetRecord().TileTypeName + ":" +
                                                                        tile->GetRecord().MapID);
        return maps;
    }
    // The alert open over the screen, by its title; empty for none.
    std::string AlertTitle(const CTrackSelectionScreen& screen) const
    {
        const auto* alert = dynamic_cast<const CAlertScreen*>(screen.FindChildScreen(CAlertScreen::ScreenName));
        return alert && alert->GetTitle() ? alert->GetTitle()->GetText() : std::string();
    }

    TrackEventManagers managers{p.registry};
    json_spirit::mObject& fixture = managers.fixture;
    CZLT5SpecialEvents& events = managers.events;
    CTheCrucibleManager& crucible = managers.crucible;
    CMixNMatchManager& mix = managers.mix;
    CPreferredZedezoManager& preferred = managers.preferred;
    CZedezoTeamManager& team = managers.team;
    CPuffetvasionManager invasion;
};
} // namespace

// The side buttons stand at the right edge, from 0.875 H - 20 with two of them and from
// 0.875 H - 60 with three, 40 apart, in the order collectible, boss, hunt, preferred, team.
TEST_F(TrackEventsTest, SideButtonsStackFromTheBottomRight)
{
    const float h = static_cast<float>(CScreenInfo::GetInstance()->height);
    const struct
    {
        std::set<std::string> events;
        std::vector<CTrackSelectionScreen::eSideButton> shown;
        float firstY;
    } cases[] = {
        {{"pz_week", "zt_week"},
         {CTrackSelectionScreen::PreferredZedezoButton, CTrackSelectionScreen::ZedezoTeamButton},
         0.875f * h - 20.0f},
        {{"pz_week", "zt_week", "hunt_week"},
         {CTrackSelectionScreen::PuffetHuntButton, CTrackSelectionScreen::PreferredZedezoButton,
          CTrackSelectionScreen::ZedezoTeamButton},
         0.875f * h - 60.0f},
        {{"hunt_week"}, {CTrackSelectionScreen::PuffetHuntButton}, 0.875f * h - 20.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.shown.size());
        UseEvents(c.events);
        CTrackSelectionScreen* screen = OpenScreen();
        float y = c.firstY;
        for (int32_t i = 0; i < CTrackSelectionScreen::SideButtonCount; ++i)
        {
            const auto which = static_cast<CTrackSelectionScreen::eSideButton>(i);
            const bool expected = std::find(c.shown.begin(), c.shown.end(), which) != c.shown.end();
            ASSERT_EQ(screen->GetSideButton(which) != nullptr, expected) << CTrackSelectionScreen::SideButtonNames[i];
            if (!expected)
                continue;
            EXPECT_FLOAT_EQ(screen->GetSideButton(which)->GetY(), y);
            EXPECT_FLOAT_EQ(screen->GetSideButton(which)->GetX(), screen->GetSideButtonX());
            EXPECT_EQ(screen->GetSideButton(which)->GetName(), CTrackSelectionScreen::SideButtonNames[i]);
            y += 40.0f;
        }
        parent->KillScreen(screen);
        Frame();
    }
}

// A button whose event has ended goes at the next frame and never comes back.
TEST_F(TrackEventsTest, ASideButtonGoesWithItsEvent)
{
    UseEvents({"hunt_week"});
    CTrackSelectionScreen* screen = OpenScreen();
    ASSERT_NE(screen->GetSideButton(CTrackSelectionScreen::PuffetHuntButton), nullptr);
    At(24 * 8);
    Frame();
    EXPECT_EQ(screen->GetSideButton(CTrackSelectionScreen::PuffetHuntButton), nullptr);
    At(1);
    Frame();
    EXPECT_EQ(screen->GetSideButton(CTrackSelectionScreen::PuffetHuntButton), nullptr);
}

// One event tile at most, at the front: the crucible before mix-and-match before the invasion.
TEST_F(TrackEventsTest, OneEventTileLeadsTheRow)
{
    const struct
    {
        std::set<std::string> events;
        std::string front;
    } cases[] = {
        {{"crucible_week", "mix_week", "invasion_week"}, "TheCrucibleEvent:the_crucible"},
        {{"mix_week", "invasion_week"}, "MixNMatchEvent:"},
        {{"invasion_week"}, "PuffetvasionEvent:puffetvasion"},
        {{}, "zedezo_lane"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.front);
        UseEvents(c.events);
        CTrackSelectionScreen* screen = OpenScreen();
        const std::vector<std::string> maps = TileMaps(*screen);
        ASSERT_FALSE(maps.empty());
        EXPECT_EQ(maps.front().rfind(c.front, 0), 0u) << maps.front();
        EXPECT_EQ(maps.size(), c.events.empty() ? 3u : 4u);
        parent->KillScreen(screen);
        Frame();
    }
}

// While the first-track tip is unseen, the first track is centred behind the event tile.
TEST_F(TrackEventsTest, AnUnseenTipKeepsTheFirstTrackCentred)
{
    UseEvents({"crucible_week"});
    for (const uint32_t tips : {0u, 1u << 12})
    {
        p.Profile().TipsSeen = tips;
        CTrackSelectionScreen* screen = OpenScreen();
        EXPECT_EQ(screen->GetCentredIndex(), tips == 0 ? 1 : 0) << tips;
        parent->KillScreen(screen);
        Frame();
    }
}

// Countdowns under an hour refresh every second; otherwise once a minute. The crucible's cycles
// are 8 hours long.
TEST_F(TrackEventsTest, TimersRefreshEverySecondInTheLastHour)
{
    UseEvents({"crucible_week"});
    const struct
    {
        double hour;
        float interval;
    } cases[] = {{1.0, 60.0f}, {6.9, 60.0f}, {7.5, 1.0f}, {8.2, 60.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hour);
        At(c.hour);
        crucible.Update();
        CTrackSelectionScreen* screen = OpenScreen();
        Frame();
        EXPECT_FLOAT_EQ(screen->GetRefreshInterval(), c.interval);
        parent->KillScreen(screen);
        Frame();
    }
}

// A completed crucible cycle alerts 3180/3181 in place of a game.
TEST_F(TrackEventsTest, TheCrucibleTileStartsItsCycleOnce)
{
    UseEvents({"crucible_week"});
    CTrackSelectionScreen* screen = OpenScreen();
    ASSERT_EQ(screen->GetTiles().front()->GetRecord().TileTypeName, CTrackSelectionScreen::CrucibleTileName);

    Press(*screen, CTrackSelectionScreen::CrucibleTileName);
    EXPECT_TRUE(HasLoadingScreen());
    manager->DestroyScreenTree();
    manager = new CScreenManager(services.app);
    p.registry.m_pScreenManager = manager;

    const CTheCrucibleInfo info = crucible.GetTheCrucibleInfo(0, "");
    p.Profile().SetLastCompletedTheCrucible(info.eventID, info.cycle);
    Press(*screen, CTrackSelectionScreen::CrucibleTileName);
    EXPECT_FALSE(HasLoadingScreen());
    EXPECT_EQ(AlertTitle(*screen), loc.GetText(3180));
}

// A mix-and-match cycle whose map is no longer a track of the list starts nothing.
TEST_F(TrackEventsTest, AMixAndMatchMapOutsideTheTrackListStartsNothing)
{
    UseEvents({"mix_week"});
    CTrackSelectionScreen* screen = OpenScreen();
    const std::string map = screen->GetTiles().front()->GetRecord().MapID;
    ASSERT_EQ(screen->GetTiles().front()->GetRecord().TileTypeName, CTrackSelectionScreen::MixNMatchTileName);
    std::erase_if(p.registry.m_pTrackList->Tracks, [&map](const auto& entry) { return entry.first == map; });
    Press(*screen, CTrackSelectionScreen::MixNMatchTileName);
    EXPECT_FALSE(HasLoadingScreen());
    EXPECT_TRUE(log.Contains("is no track of"));
}

// A saved game is never overwritten without a question: the game starts only on its yes.
TEST_F(TrackEventsTest, ASavedGameAsksBeforeAnEventGame)
{
    UseEvents({"crucible_week"});
    CGameProfile saved(&p.registry);
    saved.m_MapName = "zedezo_lane";
    ASSERT_TRUE(saved.Save());
    CTrackSelectionScreen* screen = OpenScreen();
    Press(*screen, CTrackSelectionScreen::CrucibleTileName);
    EXPECT_FALSE(HasLoadingScreen());
    EXPECT_NE(screen->FindChildScreen(CConfirmationScreen::ScreenName), nullptr);
    Press(*screen, CConfirmationScreen::NoName);
    EXPECT_FALSE(HasLoadingScreen());
    Press(*screen, CTrackSelectionScreen::CrucibleTileName);
    Press(*screen, CConfirmationScreen::YesName);
    EXPECT_TRUE(HasLoadingScreen());
}

// When the cycle moves the mix-and-match event to another map, its tile follows.
TEST_F(TrackEventsTest, ANewMixAndMatchMapReplacesItsTile)
{
    UseEvents({"mix_week"});
    const std::string first = mix.GetMixNMatchInfo(0, "").mapName;
    int32_t hours = 6;
    while (hours < 24 * 6 && mix.GetMixNMatchInfoForCycle(static_cast<uint32_t>(hours / 6), "mix_week").mapName == first)
        hours += 6;
    const std::string next = mix.GetMixNMatchInfoForCycle(static_cast<uint32_t>(hours / 6), "mix_week").mapName;
    ASSERT_NE(next, first) << "the fixture's pools draw one map only";
    CTrackSelectionScreen* screen = OpenScreen();
    ASSERT_EQ(TileMaps(*screen).front(), "MixNMatchEvent:" + first);
    const size_t count = screen->GetTiles().size();
    At(hours + 1);
    Frame();
    Frame();
    EXPECT_EQ(TileMaps(*screen).front(), "MixNMatchEvent:" + next);
    EXPECT_EQ(screen->GetTiles().size(), count);
}

// The invasion tile locks itself with 326 while its manager holds the event without running it.
TEST_F(TrackEventsTest, AnInvasionTileLocksWhileItsEventIsNotSetUp)
{
    UseEvents({"invasion_week"});
    json_spirit::mObject settings = fixture["settings"].get_obj();
    Settings(json_spirit::write(json_spirit::mValue(settings)));
    invasion.SetupSKUData();
    invasion.Update();
    ASSERT_TRUE(invasion.IsEventStarted());
    CTrackSelectionScreen* screen = OpenScreen();
    CMapSelectItem& tile = *screen->GetTiles().front();
    ASSERT_EQ(tile.GetRecord().TileTypeName, CTrackSelectionScreen::PuffetvasionTileName);
    Frame();
    EXPECT_FALSE(tile.IsLocked());
    // The event is over: the manager stops it but still names it.
    At(24 * 8);
    Frame();
    EXPECT_TRUE(tile.IsLocked());
    EXPECT_EQ(tile.GetLockText(), loc.GetText(326));
}

// The preferred-zedezo banner stands on its cycle's map only, and shows as its small icon while
// that tile is locked or in the mastery view.
TEST_F(TrackEventsTest, APreferredZedezoBannerShowsOnItsMapOnly)
{
    UseEvents({"pz_week"});
    const CPreferredZedezoInfo info = preferred.GetPreferredZedezoInfo(0, "");
    ASSERT_TRUE(info.IsValid());
    CTrackSelectionScreen* screen = OpenScreen();
    Frame();
    int32_t banners = 0;
    for (CMapSelectItem* tile : screen->GetTiles())
    {
        const bool onMap = tile->GetRecord().MapID == info.mapName;
        EXPECT_EQ(tile->IsBannerShown(CMapSelectItem::PreferredZedezoBanner), onMap) << tile->GetRecord().MapID;
        banners += onMap;
        if (!onMap)
            continue;
        for (const bool locked : {true, false})
        {
            tile->SetLocked(locked);
            EXPECT_EQ(tile->IsBannerShown(CMapSelectItem::PreferredZedezoBanner), !locked);
            EXPECT_EQ(tile->IsBannerIconShown(CMapSelectItem::PreferredZedezoBanner), locked);
        }
        tile->SetMasteryView(true);
        EXPECT_FALSE(tile->IsBannerShown(CMapSelectItem::PreferredZedezoBanner));
        EXPECT_TRUE(tile->IsBannerIconShown(CMapSelectItem::PreferredZedezoBanner));
    }
    EXPECT_EQ(banners, 1);
    // A completed cycle takes its banner away.
    p.Profile().SetLastCompletedPreferredZedezo(info.eventID, info.cycle);
    screen->RefreshPreferredZedezoMarkers();
    for (const CMapSelectItem* tile : screen->GetTiles())
        EXPECT_FALSE(tile->IsBannerShown(CMapSelectItem::PreferredZedezoBanner));
}

// After a won collectible its icon flies to the collectible button; any popup over the screen holds
// the flight where it is.
TEST_F(TrackEventsTest, TheCollectibleFlyInWaitsUnderAPopup)
{
    UseEvents({"collectible_week"});
    p.Profile().LastCollectibleEventPopup = "collectible_week";
    CTrackSelectData won;
    won.CollectiblesWon = 1;
    CTrackSelectionScreen* screen = OpenScreen(&won);
    ASSERT_NE(screen->GetSideButton(CTrackSelectionScreen::CollectibleButton), nullptr);
    ASSERT_TRUE(screen->IsCollectibleFlyInRunning());
    // The pending progress popups come and are closed.
    for (int i = 0; i < 10; ++i)
    {
        Frame();
        for (CBaseScreen* child : screen->GetChildren())
            screen->KillScreen(child);
    }
    SInfoBoxPopUpData info;
    screen->AddChildScreen(MakeScreenFromTable(table, CInfoBoxPopUp::ScreenName, CurrentParadigm(), &p.registry),
                           &info, 0, -1.0f);
    const float held = screen->GetCollectibleFlyInSeconds();
    for (int i = 0; i < 30; ++i)
        Frame();
    EXPECT_FLOAT_EQ(screen->GetCollectibleFlyInSeconds(), held);
    EXPECT_TRUE(screen->IsCollectibleFlyInRunning());
    for (CBaseScreen* child : screen->GetChildren())
        screen->KillScreen(child);
    for (int i = 0; i < 400 && screen->IsCollectibleFlyInRunning(); ++i)
        Frame();
    EXPECT_GT(screen->GetCollectibleFlyInSeconds(), held);
    EXPECT_FALSE(screen->IsCollectibleFlyInRunning()) << "the flight ends at the button";
}
