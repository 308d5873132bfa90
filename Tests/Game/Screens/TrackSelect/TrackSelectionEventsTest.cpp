#include "Game/Screens/TrackSelect/TrackSelectionScreen.h"

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/TrackList.h"
#include "Game/Managers/BossManager.h"
#include "Game/Managers/MixNMatchManager.h"
#include "Game/Managers/PreferredZedezoManager.h"
#include "Game/Managers/PuffetvasionManager.h"
#include "Game/Managers/TheCrucibleManager.h"
#include "Game/Managers/ZedezoTeamManager.h"
#include "Game/Objects/PoppingObject.h"
#include "Game/Objects/UI/BuildingName.h"
#include "Game/Screens/Popups/AlertScreen.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"
#include "Game/Screens/Popups/InfoBoxPopUp.h"
#include "Game/Screens/ScreenFactory.h"
#include "Game/Screens/TrackSelect/MapSelectItem.h"
#include "Game/Screens/TrackSelect/TrackSelectData.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Render/RenderBatch.h"
#include "Graphics/Render/RenderCommands.h"
#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderQueue.h"
#include "Graphics/Render/VertexFormat.h"
#include "Utilities/StringHelper.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"
#include "Tests/Game/Screens/TrackSelect/TrackEventsFixture.h"
#include "Support/BossEventWorld.h"
#include "Support/LogCapture.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <array>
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
    // The list holds one boss event, run by this manager in the registry (taken out by the test).
    void UseBossEvent(CBossManager& bosses)
    {
        p.registry.m_pBossManager = &bosses;
        bosses.SetSystemPointers(&p.registry);
        json_spirit::mArray list;
        list.push_back(BossEventJson(SBossEventSpec()));
        events.LoadSpecialEventList(list);
        json_spirit::mObject settings;
        settings["bossData"] = BossDataJson();
        Settings(json_spirit::write(json_spirit::mValue(settings)));
        bosses.SetupSKUData();
        bosses.Update();
    }
    // The fixture's event of the id, to change before UseEvents.
    json_spirit::mObject& EventMetadata(const std::string& id)
    {
        for (json_spirit::mValue& event : fixture["events"].get_array())
            if (event.get_obj().at("id").get_str() == id)
                return event.get_obj()["metadata"].get_obj();
        ADD_FAILURE() << "no event " << id;
        static json_spirit::mObject none;
        return none;
    }
    // The hunt's rewards stand on these maps.
    void HuntOnMaps(const std::vector<std::string>& maps)
    {
        json_spirit::mArray names(maps.begin(), maps.end());
        json_spirit::mObject day;
        day["Maps"] = names;
        EventMetadata("hunt_week")["mapsRotation"] = json_spirit::mArray{json_spirit::mValue(day)};
    }
    // A frame, after which the popups it opened are closed.
    void FrameClosingPopups(CTrackSelectionScreen& screen)
    {
        Frame();
        for (CBaseScreen* child : screen.GetChildren())
            screen.KillScreen(child);
    }
    CMapSelectItem* TileOf(const CTrackSelectionScreen& screen, const std::string& map) const
    {
        for (CMapSelectItem* tile : screen.GetTiles())
            if (tile->GetRecord().MapID == map && tile->GetRecord().TileTypeName.empty())
                return tile;
        return nullptr;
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

// The crucible is played on its own map only: an event that names another map gets no tile and
// is logged (no list the server sends can name one; the screen holds to it all the same).
TEST_F(TrackEventsTest, ACrucibleEventOnAnotherMapGivesNoEventTile)
{
    UseEvents({"crucible_week"});
    const auto* event =
        dynamic_cast<const CZLT5SpecialEvents::TheCrucibleEvent*>(events.FindEventByID("crucible_week"));
    ASSERT_NE(event, nullptr);
    const_cast<CZLT5SpecialEvents::TheCrucibleEvent*>(event)->eventName = "zedezo_lane";
    LogCapture log;
    CTrackSelectionScreen* screen = OpenScreen();
    EXPECT_EQ(TileMaps(*screen), (std::vector<std::string>{"zedezo_lane", "map_a", "map_b"}));
    EXPECT_TRUE(log.Contains("plays \"zedezo_lane\", not the_crucible; no event tile"));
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

// The information popup as the game has it, noting the packet it opened with.
class TrackEventInfoBox : public CInfoBoxPopUp
{
public:
    explicit TrackEventInfoBox(CGameSystemPointers* pointers) : CInfoBoxPopUp(pointers) {}
    void Init(const IScreenData* data) override
    {
        if (const auto* info = dynamic_cast<const SInfoBoxPopUpData*>(data))
            opened.push_back({info->titleLocId, info->textLocId, info->text});
        CInfoBoxPopUp::Init(data);
    }
    struct SOpened
    {
        int32_t title;
        int32_t body;
        std::string text;
    };
    static inline std::vector<SOpened> opened;
};

// A press on a zedezo event's button scrolls to its cycle's map; once that tile is centred (or
// when the cycle is done) it opens the event's information popup as the main menu builds it.
TEST_F(TrackEventsTest, AZedezoButtonOnItsCentredMapOpensTheEventInformation)
{
    for (SScreenEntry& entry : table)
        if (std::string(entry.Name) == CInfoBoxPopUp::ScreenName)
            entry = {CInfoBoxPopUp::ScreenName, &MakeScreen<TrackEventInfoBox>};
    const struct
    {
        const char* event;
        CTrackSelectionScreen::eSideButton button;
        int32_t title;
        int32_t body;
    } cases[] = {
        {"pz_week", CTrackSelectionScreen::PreferredZedezoButton, 2979, 2981},
        {"zt_week", CTrackSelectionScreen::ZedezoTeamButton, 2986, 2987},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.event);
        TrackEventInfoBox::opened.clear();
        UseEvents({c.event});
        const bool preferredEvent = c.button == CTrackSelectionScreen::PreferredZedezoButton;
        const SCycleEventInfo info = preferredEvent ? SCycleEventInfo(preferred.GetPreferredZedezoInfo(0, ""))
                                                    : SCycleEventInfo(team.GetZedezoTeamInfo(0, ""));
        ASSERT_TRUE(info.IsValid());
        CTrackSelectionScreen* screen = OpenScreen();
        Frame();
        const std::string name = CTrackSelectionScreen::SideButtonNames[c.button];
        const std::vector<CMapSelectItem*>& tiles = screen->GetTiles();
        const auto onMap = std::find_if(tiles.begin(), tiles.end(), [&](const CMapSelectItem* tile)
                                        { return tile->GetRecord().MapID == info.mapName; });
        ASSERT_NE(onMap, tiles.end());
        const auto index = static_cast<int32_t>(onMap - tiles.begin());
        ASSERT_NE(screen->GetCentredIndex(), index) << "the fixture's cycle map is not the first track";

        Press(*screen, name);
        EXPECT_TRUE(TrackEventInfoBox::opened.empty());
        for (int i = 0; i < 200 && screen->GetCentredIndex() != index; ++i)
            Frame();
        ASSERT_EQ(screen->GetCentredIndex(), index);
        Press(*screen, name);
        ASSERT_EQ(TrackEventInfoBox::opened.size(), 1u);
        EXPECT_EQ(TrackEventInfoBox::opened[0].title, c.title);
        EXPECT_EQ(TrackEventInfoBox::opened[0].body, c.body);
        // The preferred tower is named in the body.
        EXPECT_EQ(TrackEventInfoBox::opened[0].text.empty(), !preferredEvent) << TrackEventInfoBox::opened[0].text;
        for (CBaseScreen* child : screen->GetChildren())
            screen->KillScreen(child);
        Frame();

        // A completed cycle shows the information wherever the row stands.
        if (preferredEvent)
            p.Profile().SetLastCompletedPreferredZedezo(info.eventID, info.cycle);
        else
            p.Profile().SetLastCompletedZedezoTeam(info.eventID, info.cycle);
        screen->GetScroller()->SetScrollPosition(0.0f);
        Frame();
        ASSERT_NE(screen->GetCentredIndex(), index);
        Press(*screen, name);
        EXPECT_EQ(TrackEventInfoBox::opened.size(), 2u);
        parent->KillScreen(screen);
        Frame();
    }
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

// A map of the collectible's day carries the event's icon. Before the next collectible is due the
// icon is dimmed under a faint flare and counts down to it; once due it is full, pulses, and
// counts down to the end of the collectible day.
TEST_F(TrackEventsTest, TheCollectibleMarkerWaitsDimmedThenPulsesUntilTheDayEnds)
{
    json_spirit::mObject& value = EventMetadata("collectible_week")["value"].get_obj();
    value["texture"] = "map_select";
    value["mapIcon"] = "money_icon";
    value["UsesDailyMaps"] = false;
    UseEvents({"collectible_week"});
    p.Profile().LastCollectibleEventPopup = "collectible_week";
    p.Profile().Timers.OfflineTimer = 1'000'000'000;
    const int64_t start = p.Profile().GetGameClockSeconds();
    p.Profile().CollectibleEvent.currentMapStartTime = start + 90;
    p.Profile().CollectibleEvent.currentMapEndTime = start + 5 * 3600;
    CTrackSelectionScreen* screen = OpenScreen();
    for (int i = 0; i < 3; ++i)
        Frame();
    CMapSelectItem* tile = TileOf(*screen, "zedezo_lane");
    ASSERT_NE(tile, nullptr);
    ASSERT_TRUE(tile->IsCollectibleMarkerVisible());
    EXPECT_FALSE(TileOf(*screen, "map_a")->HasCollectibleMarker()) << "not a map of the day";
    // Alphas are kept in 8 bits: one step either way.
    constexpr float alphaStep = 1.0f / 255.0f;
    EXPECT_NEAR(tile->GetCollectibleIconAlpha(), 0.5f, alphaStep);
    EXPECT_NEAR(tile->GetCollectibleFlareAlpha(), 0.1f, alphaStep);
    EXPECT_FALSE(tile->IsCollectiblePulseRunning());
    EXPECT_EQ(tile->GetCollectibleTimerText(), StringHelper::Format(loc.GetText(2939), loc.FormatTimeSpan(90)));

    p.Profile().Timers.OfflineTimer += 100'000;
    float largest = 0.0f;
    for (int i = 0; i < 30; ++i)
    {
        Frame();
        largest = std::max(largest, tile->GetCollectibleIconScale());
    }
    EXPECT_NEAR(tile->GetCollectibleIconAlpha(), 1.0f, alphaStep);
    EXPECT_NEAR(tile->GetCollectibleFlareAlpha(), 1.0f, alphaStep);
    EXPECT_TRUE(tile->IsCollectiblePulseRunning());
    EXPECT_GT(largest, 1.2f) << "the first swell of the beat";
    EXPECT_LE(largest, 1.4f);
    EXPECT_EQ(tile->GetCollectibleTimerText(),
              StringHelper::Format(loc.GetText(2938), loc.FormatTimeSpan(5 * 3600 - 100)));

    // A day without an end shows no time.
    p.Profile().CollectibleEvent.currentMapEndTime = 0;
    Frame();
    EXPECT_EQ(tile->GetCollectibleTimerText(), "");
    EXPECT_TRUE(tile->IsCollectiblePulseRunning());
}

// A map with the hunt's reward carries the hunt's layout with sparkles about it while the hunt is
// available; in the mastery view the marker and its sparkles go.
TEST_F(TrackEventsTest, TheHuntMarkerSparklesOnItsMapsWhileTheHuntIsAvailable)
{
    HuntOnMaps({"zedezo_lane", "map_a"});
    UseEvents({"hunt_week"});
    CTrackSelectionScreen* screen = OpenScreen();
    for (int i = 0; i < 30; ++i)
        Frame();
    std::vector<std::string> marked;
    for (const CMapSelectItem* tile : screen->GetTiles())
        if (tile->HasPuffetHuntMarker())
        {
            marked.push_back(tile->GetRecord().MapID);
            EXPECT_TRUE(tile->IsPuffetHuntMarkerVisible()) << tile->GetRecord().MapID;
        }
    EXPECT_EQ(marked, (std::vector<std::string>{"zedezo_lane", "map_a"}));
    const CMapSelectItem* centred = screen->GetTiles()[static_cast<size_t>(screen->GetCentredIndex())];
    ASSERT_TRUE(centred->HasPuffetHuntMarker());
    EXPECT_GT(centred->GetPuffetHuntParticleCount(), 0u) << "sparkles about the marker in view";
    screen->SetMasteryMode(true);
    for (int i = 0; i < 60; ++i)
        Frame();
    for (const CMapSelectItem* tile : screen->GetTiles())
    {
        EXPECT_FALSE(tile->IsPuffetHuntMarkerVisible()) << tile->GetRecord().MapID;
        EXPECT_EQ(tile->GetPuffetHuntParticleCount(), 0u) << "the sparkles die out";
    }
}

// Once the collectible has reached its button the icon bounces; with no reward to claim, the
// flare flashes once and goes out.
TEST_F(TrackEventsTest, AfterTheCollectibleFlightTheIconBouncesAndAnUnclaimableFlareFlashesOnce)
{
    json_spirit::mObject& value = EventMetadata("collectible_week")["value"].get_obj();
    value["texture"] = "map_select";
    value["uiicon"] = "money_icon";
    value["mapIcon"] = "money_icon";
    UseEvents({"collectible_week"});
    p.Profile().LastCollectibleEventPopup = "collectible_week";
    p.Profile().CollectibleEvent.currency = 0; // below the first reward level
    CTrackSelectData won;
    won.CollectiblesWon = 1;
    CTrackSelectionScreen* screen = OpenScreen(&won);
    const auto button = CTrackSelectionScreen::CollectibleButton;
    float largestFlying = 0.0f;
    for (int i = 0; i < 400 && screen->IsCollectibleFlyInRunning(); ++i)
    {
        FrameClosingPopups(*screen);
        largestFlying = std::max(largestFlying, screen->GetCollectibleFlyInScale());
    }
    ASSERT_FALSE(screen->IsCollectibleFlyInRunning());
    EXPECT_NEAR(largestFlying, 1.6f, 0.05f) << "the icon swells on its way";
    EXPECT_TRUE(screen->IsSideIconBouncing(button));
    EXPECT_TRUE(screen->IsSideFlarePulsing(button));
    float largestBounce = 0.0f;
    for (int i = 0; i < 30; ++i)
    {
        Frame();
        largestBounce = std::max(largestBounce, screen->GetSideIconScale(button));
    }
    EXPECT_GT(largestBounce, 1.3f);
    EXPECT_LE(largestBounce, 1.4f);
    // The bounce and the flash (0.2 + 1.5 + 0.2 s) end; the flare stays out.
    for (int i = 0; i < 150; ++i)
        Frame();
    EXPECT_FALSE(screen->IsSideIconBouncing(button));
    EXPECT_FALSE(screen->IsSideFlarePulsing(button));
    EXPECT_FLOAT_EQ(screen->GetSideIconScale(button), 1.0f);
}

// After a won hunt its icon grows in at the tile, beats three times and fades (1 + 1 + 1.2 + 0.5
// seconds, and 0.3 more after new medals); the hunt's markers wait for it.
TEST_F(TrackEventsTest, TheHuntFlyInBeatsAtTheTileAndTheMarkersWaitForIt)
{
    HuntOnMaps({"zedezo_lane"});
    UseEvents({"hunt_week"});
    CTrackSelectData won;
    won.PuffetHuntWon = true;
    won.TargetMap = "zedezo_lane";
    CTrackSelectionScreen* screen = OpenScreen(&won);
    ASSERT_TRUE(screen->IsPuffetHuntFlyInRunning());
    float largest = 0.0f;
    for (int frames = 0; frames < 600 && screen->IsPuffetHuntFlyInRunning(); ++frames)
    {
        FrameClosingPopups(*screen);
        largest = std::max(largest, screen->GetPuffetHuntFlyInScale());
        for (const CMapSelectItem* tile : screen->GetTiles())
            EXPECT_FALSE(screen->IsPuffetHuntFlyInRunning() && tile->IsPuffetHuntMarkerVisible());
    }
    EXPECT_FALSE(screen->IsPuffetHuntFlyInRunning());
    EXPECT_FLOAT_EQ(largest, 1.0f);
    EXPECT_NEAR(screen->GetPuffetHuntFlyInSeconds(), 3.7f, 0.02f);
    EXPECT_TRUE(TileOf(*screen, "zedezo_lane")->IsPuffetHuntMarkerVisible());
}

// An update of the boss event shrinks the boss button's face to nothing (0.3 s, then 0.3 s at
// nothing), refreshes it and grows it back in 0.3 s.
TEST_F(TrackEventsTest, ABossUpdateFadesTheBossButtonOutAndBackIn)
{
    CBossManager bosses;
    UseBossEvent(bosses);
    ASSERT_NE(bosses.GetCurrentEvent(), nullptr);
    CTrackSelectionScreen* screen = OpenScreen();
    const auto button = CTrackSelectionScreen::BossButton;
    ASSERT_NE(screen->GetSideButton(button), nullptr);
    for (int i = 0; i < 5; ++i)
        Frame();
    const float shown = screen->GetSideTitle(button)->GetScale().x;
    CBossUpdatedEvent update;
    screen->HandleEvent(&update);
    float smallest = shown;
    int frames = 0;
    for (; frames < 120 && (frames == 0 || screen->IsSideButtonFading(button)); ++frames)
    {
        Frame();
        smallest = std::min(smallest, screen->GetSideTitle(button)->GetScale().x);
    }
    EXPECT_FALSE(screen->IsSideButtonFading(button));
    EXPECT_FLOAT_EQ(smallest, 0.0f);
    EXPECT_NEAR(static_cast<float>(frames) * Step, 0.9f, 0.05f);
    EXPECT_FLOAT_EQ(screen->GetSideTitle(button)->GetScale().x, shown);
    parent->KillScreen(screen);
    Frame();
    p.registry.m_pBossManager = nullptr;
}

// The boss's face stands at the button's left end, its own half width in from the edge; while the
// boss rests before its next attack, a dark copy covers it, the title says so and the button
// takes no press.
TEST_F(TrackEventsTest, TheBossFaceStandsAtTheButtonsLeftEndAndDarkensWhileTheBossRests)
{
    CBossManager bosses;
    UseBossEvent(bosses);
    ASSERT_NE(bosses.GetCurrentEvent(), nullptr);
    const auto which = CTrackSelectionScreen::BossButton;
    const struct
    {
        const char* name;
        int64_t nextAttackInMs; // from now; 0: the attack is open
        uint32_t title;
    } cases[] = {{"attack open", 0, 2951}, {"resting", 2 * TrackEventsHourMs, 2966}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        p.Profile().Bosses.StartTime = static_cast<uint64_t>(p.clock.serverTimeMs + c.nextAttackInMs);
        CTrackSelectionScreen* screen = OpenScreen();
        Frame();
        const CSpriteButton* button = screen->GetSideButton(which);
        ASSERT_NE(button, nullptr);
        const CSprite* face = screen->GetSideIcon(which);
        const CSprite* shade = screen->GetSideIconHighlight(which);
        ASSERT_NE(face, nullptr) << "the shipped map_select sheet draws vortex_icon";
        ASSERT_NE(shade, nullptr);
        EXPECT_EQ(face->GetSpriteInfo(), shade->GetSpriteInfo());
        const float left = -button->GetHalfW() * button->GetScale().x;
        for (const CSprite* icon : {face, shade})
        {
            EXPECT_FLOAT_EQ(icon->GetX(), icon->GetHalfW() * icon->GetScale().x + left + 2.0f);
            EXPECT_FLOAT_EQ(icon->GetY(), 0.0f);
        }
        const bool resting = c.nextAttackInMs > 0;
        EXPECT_EQ(shade->IsVisible(), resting);
        const float* multiply = shade->GetCombinedColourMultiply();
        EXPECT_LT(multiply[0] + multiply[1] + multiply[2], 0.2f) << "a dark silhouette";
        EXPECT_FLOAT_EQ(multiply[3], 1.0f) << "as opaque as the face";
        EXPECT_EQ(screen->GetSideTitle(which)->GetText(), loc.GetText(c.title));
        EXPECT_EQ(button->IsDisabled(), resting);
        parent->KillScreen(screen);
        Frame();
    }
    p.registry.m_pBossManager = nullptr;
}

// The event tile's icon pops in at both ends of the title while it is centred and goes when a
// track is centred.
TEST_F(TrackEventsTest, TheEventTilesIconStandsAtBothEndsOfTheTitle)
{
    UseEvents({"crucible_week"});
    CTrackSelectionScreen* screen = OpenScreen();
    ASSERT_EQ(screen->GetCentredIndex(), 0);
    for (int i = 0; i < 30; ++i)
        Frame();
    for (int32_t side : {0, 1})
    {
        ASSERT_NE(screen->GetTitleIcon(side), nullptr);
        EXPECT_EQ(screen->GetTitleIcon(side)->GetState(), CPoppingObject::SHOWN) << side;
    }
    const float halfTitle = screen->GetTitle()->GetScaledW() / 2.0f;
    EXPECT_LT(screen->GetTitleIcon(0)->GetX(), -halfTitle);
    EXPECT_GT(screen->GetTitleIcon(1)->GetX(), halfTitle);
    Press(*screen, CTrackSelectionScreen::NextName);
    for (int i = 0; i < 120; ++i)
        Frame();
    ASSERT_EQ(screen->GetCentredIndex(), 1);
    for (int32_t side : {0, 1})
        EXPECT_EQ(screen->GetTitleIcon(side)->GetState(), CPoppingObject::HIDDEN) << side;
}

// The zedezo banners box each of the event's towers with its avatar, the preferred one with its
// count above one; the banner of an open crucible cycle carries its rewards, a completed one
// only its time.
TEST_F(TrackEventsTest, BannersBoxTheEventsTowersAndAnOpenCycleShowsItsRewards)
{
    UseEvents({"pz_week", "crucible_week"});
    const CPreferredZedezoInfo info = preferred.GetPreferredZedezoInfo(0, "");
    ASSERT_TRUE(info.IsValid());
    CTrackSelectionScreen* screen = OpenScreen();
    Frame();
    const CMapSelectItem* tile = TileOf(*screen, info.mapName);
    ASSERT_NE(tile, nullptr);
    const std::vector<CMapSelectItem::SBannerTower> boxes = tile->GetBannerTowers();
    ASSERT_EQ(boxes.size(), info.towers.size());
    size_t i = 0;
    for (const auto& [tower, count] : info.towers)
    {
        EXPECT_EQ(boxes[i].avatar, tower + "_avatar");
        EXPECT_EQ(boxes[i].count, count > 1 ? "x" + std::to_string(count) : std::string());
        ++i;
    }
    EXPECT_FALSE(tile->HasBannerBonus()) << "the event names no specialty building";
    EXPECT_TRUE(tile->IsBannerShown(CMapSelectItem::PreferredZedezoBanner)) << "beside the crucible's banner elsewhere";

    CMapSelectItem* crucibleTile = screen->GetTiles().front();
    ASSERT_EQ(crucibleTile->GetRecord().TileTypeName, CTrackSelectionScreen::CrucibleTileName);
    EXPECT_TRUE(crucibleTile->IsBannerShown(CMapSelectItem::CrucibleBanner));
    EXPECT_TRUE(crucibleTile->HasBannerRewards());
    const CTheCrucibleInfo cycle = crucible.GetTheCrucibleInfo(0, "");
    p.Profile().SetLastCompletedTheCrucible(cycle.eventID, cycle.cycle);
    screen->RefreshCrucibleMarkers();
    EXPECT_TRUE(crucibleTile->IsBannerShown(CMapSelectItem::CrucibleBanner));
    EXPECT_FALSE(crucibleTile->HasBannerRewards());
}

// A cycle's banner darkens the thumbnail's top quarter behind the cycle's time and, while the
// cycle is open, its lower half behind the rewards: black quads of alpha 50, drawn with the tile's
// foreground, top one first.
TEST_F(TrackEventsTest, ACycleBannerShadesTheThumbnailsTopQuarterAndAnOpenCyclesLowerHalf)
{
    UseEvents({"crucible_week"});
    CTrackSelectionScreen* screen = OpenScreen();
    for (int i = 0; i < 30; ++i)
        Frame();
    CMapSelectItem* tile = screen->GetTiles().front();
    ASSERT_EQ(tile->GetRecord().TileTypeName, CTrackSelectionScreen::CrucibleTileName);
    ASSERT_EQ(screen->GetCentredIndex(), 0);
    ASSERT_FLOAT_EQ(tile->GetScale().x, 1.0f) << "centred and at rest";
    const CVec3 centre = tile->GetAbsolutePosition();
    const CVec2 corner = tile->GetThumbnailCorner();
    const float w = 2.0f * (corner.x - centre.x);
    const float h = 2.0f * (centre.y - corner.y);
    ASSERT_GT(w, 0.0f);
    ASSERT_GT(h, 0.0f);
    // The shade quads drawn by the tile's foreground, as boxes (left, top, right, bottom).
    const auto shades = [tile]
    {
        CRenderManager::GetInstance()->Reset();
        CRenderQueue::GetInstance()->Reset();
        tile->DrawForeground();
        CRenderManager::GetInstance()->Flush();
        std::vector<std::array<float, 4>> boxes;
        for (const SRenderCommand& command : CRenderQueue::GetInstance()->GetRecordingQueue())
        {
            const auto* batch = static_cast<const IRenderBatch*>(command.payload);
            if (command.type != RC_DRAW_BATCH || batch->GetVertexFormat() != VertexFormatColoured2D)
                continue;
            const auto* vertices = static_cast<const SColouredVertex*>(batch->GetVertexData());
            for (uint32_t quad = 0; quad + 6 <= batch->GetVertexCount(); quad += 6)
            {
                if (vertices[quad].colour.GetPacked() != CRGBA(0, 0, 0, 50).GetPacked())
                    continue;
                std::array<float, 4> box{1e9f, 1e9f, -1e9f, -1e9f};
                for (uint32_t v = quad; v < quad + 6; ++v)
                    box = {std::min(box[0], vertices[v].x), std::min(box[1], vertices[v].y),
                           std::max(box[2], vertices[v].x), std::max(box[3], vertices[v].y)};
                boxes.push_back(box);
            }
        }
        CRenderManager::GetInstance()->Reset();
        CRenderQueue::GetInstance()->Reset();
        return boxes;
    };
    const std::array<float, 4> top{centre.x - w / 2.0f, centre.y - h / 2.0f, centre.x + w / 2.0f, centre.y - h / 4.0f};
    const std::array<float, 4> lower{centre.x - w / 2.0f, centre.y, centre.x + w / 2.0f, centre.y + h / 2.0f};
    const auto expectBoxes = [](const std::vector<std::array<float, 4>>& drawn,
                                const std::vector<std::array<float, 4>>& expected)
    {
        ASSERT_EQ(drawn.size(), expected.size());
        for (size_t i = 0; i < drawn.size(); ++i)
            for (size_t k = 0; k < 4; ++k)
                EXPECT_NEAR(drawn[i][k], expected[i][k], 0.01f) << "quad " << i << " edge " << k;
    };
    {
        SCOPED_TRACE("open cycle");
        expectBoxes(shades(), {top, lower});
    }
    const CTheCrucibleInfo cycle = crucible.GetTheCrucibleInfo(0, "");
    p.Profile().SetLastCompletedTheCrucible(cycle.eventID, cycle.cycle);
    screen->RefreshCrucibleMarkers();
    {
        SCOPED_TRACE("completed cycle");
        expectBoxes(shades(), {top});
    }
}

// The team's banner boxes every tower of the team, one each.
TEST_F(TrackEventsTest, TheTeamBannerBoxesEveryTowerOfTheTeam)
{
    UseEvents({"zt_week"});
    const CZedezoTeamInfo info = team.GetZedezoTeamInfo(0, "");
    ASSERT_TRUE(info.IsValid());
    CTrackSelectionScreen* screen = OpenScreen();
    Frame();
    const CMapSelectItem* tile = TileOf(*screen, info.mapName);
    ASSERT_NE(tile, nullptr);
    EXPECT_TRUE(tile->IsBannerShown(CMapSelectItem::ChallengeZedezoBanner));
    const std::vector<CMapSelectItem::SBannerTower> boxes = tile->GetBannerTowers();
    ASSERT_EQ(boxes.size(), info.teamTowers.size());
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        EXPECT_EQ(boxes[i].avatar, info.teamTowers[i] + "_avatar");
        EXPECT_EQ(boxes[i].count, "");
    }
}

// A press on the tile of a completed crucible cycle alerts "all done" (3180) with the crucible's
// text (3181) in front of the screen's other popups and starts nothing: the tile stays and the
// mastery view is left as it was. Once the cycle has rolled over, the same press starts the next
// cycle's game.
TEST_F(TrackEventsTest, ACompletedCrucibleCycleAlertsUntilTheNextCycleStarts)
{
    UseEvents({"crucible_week"});
    const CTheCrucibleInfo info = crucible.GetTheCrucibleInfo(0, "");
    ASSERT_TRUE(info.IsValid());
    p.Profile().SetLastCompletedTheCrucible(info.eventID, info.cycle);
    CTrackSelectionScreen* screen = OpenScreen();
    screen->SetMasteryMode(true);
    Press(*screen, CTrackSelectionScreen::CrucibleTileName);
    EXPECT_FALSE(HasLoadingScreen());
    auto* alert = dynamic_cast<CAlertScreen*>(screen->FindChildScreen(CAlertScreen::ScreenName));
    ASSERT_NE(alert, nullptr);
    EXPECT_FLOAT_EQ(alert->GetPriority(), -2.0f);
    EXPECT_EQ(AlertTitle(*screen), loc.GetText(3180));
    std::vector<std::string> texts;
    for (const CBasePositionableObject& child : alert->GetMainLayer()->GetChildren())
        if (const auto* text = dynamic_cast<const CTextObject*>(&child))
            texts.push_back(text->GetText());
    EXPECT_EQ(std::count(texts.begin(), texts.end(), loc.GetText(3181)), 1);
    EXPECT_TRUE(screen->IsMasteryMode());
    EXPECT_EQ(screen->GetTiles().front()->GetRecord().TileTypeName, CTrackSelectionScreen::CrucibleTileName);

    screen->KillScreen(alert);
    const int64_t nextCycleMs = static_cast<int64_t>(info.nextRefreshTime) - TrackEventsWeekStartMs;
    At(static_cast<double>(nextCycleMs) / TrackEventsHourMs + 1.0);
    crucible.Update();
    Frame();
    Frame();
    Press(*screen, CTrackSelectionScreen::CrucibleTileName);
    EXPECT_EQ(screen->FindChildScreen(CAlertScreen::ScreenName), nullptr);
    EXPECT_TRUE(HasLoadingScreen());
    EXPECT_FALSE(screen->IsMasteryMode());
}
