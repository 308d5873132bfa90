// A frame of the track selection screen with a row of 80 or 200 tracks, resting or flung along the
// row (the next arrow pressed again whenever the row comes to rest), while the events of a week
// run: the crucible's tile leads the row, the five side buttons count down at the right edge and
// the collectible's and the hunt's markers stand on the tracks of the day. Input, per-frame work and the
// recording of its draw list, against a reference that scales the tiles in view and records the
// same sprites once each, with no input, navigation, streaming or animation. Each iteration runs one
// frame of each, so load from elsewhere falls on both alike. Counters: the median frame of each in
// microseconds and their ratio, the heap allocations of a frame, the tiles in view and the most
// thumbnail loads one fling asked for (the render thread's part is played: a load asked for is in
// memory by the next frame).
#include "BaseApplication/GameTime.h"
#include "Game/Factories/TrackList.h"
#include "Game/Managers/BossManager.h"
#include "Game/Managers/RotatingEvents.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/TrackSelect/MapSelectItem.h"
#include "Game/Screens/TrackSelect/TrackSelectionScreen.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/DynamicScroller.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Graphics/Render/RenderCommands.h"
#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderQueue.h"
#include "Graphics/Render/RenderTypes.h"
#include "Math/Transitions/Transitions.h"
#include "Utilities/ScreenInfo.h"

#include "Support/AllocationCounter.h"
#include "Support/BenchGameScreen.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float BenchFrameSeconds = 1.0f / 60.0f;

class CBenchTrackParent : public CBaseScreen
{
public:
    CBenchTrackParent() : CBaseScreen("BenchParent") {}
};

constexpr int64_t BenchWeekStartMs = 1'772'409'600'000; // Monday 2026-03-02T00:00:00Z
constexpr int64_t BenchClockMs = BenchWeekStartMs + 9 * 3'600'000;
constexpr int32_t BenchRank = 30;
constexpr int32_t BenchMarkedTracks = 4; // the first tracks carry the collectible and the hunt

std::string BenchMarkedMaps()
{
    std::string maps;
    for (int32_t i = 0; i < BenchMarkedTracks; ++i)
        maps += std::string(i ? ", " : "") + "\"bench_track_" + std::to_string(i) + "\"";
    return "[" + maps + "]";
}

// The remote settings and a week of events: the crucible (the row's event tile), the collectible,
// the boss, the hunt, the preferred zedezo and the zedezo team (the five side buttons).
std::string BenchEventSettings()
{
    const std::string week = R"("start": 1772409600000, "end": 1773014400000, "rewards": [])";
    const std::string maps = BenchMarkedMaps();
    return R"({"settings": {"globalRewardSelectors": {"default": {"ZedezoMoney": 50}},
  "bossData": {"mapSelectors": {"default": )" + maps + R"(, "bench": )" + maps + R"(},
               "attackSelectors": {"default": {"bossLevel": 1}, "a0": {"bossLevel": 1}},
               "rewardSelectors": {"default": {"ZedezoMoney": 5}, "r0": {"ZedezoMoney": 100}}}},
 "events": [
  {"type": "zlt5_thecrucible", "id": "bench_crucible", )" + week + R"(, "metadata":
   {"The_Crucible_Refresh_Hours": 8, "The_Crucible_Reward_Amount": 1, "The_Crucible_Rewards_Pool": ["default"]}},
  {"type": "zlt5_collectible", "id": "bench_collectible", )" + week + R"(, "metadata": {"value":
   {"rewarddata": {"reward_levels": [10, 20], "rewards": [{"ZedezoMoney": 100}, {"ZedezoMoney": 200}]},
    "mapsOnDayIndex": [{"Maps": )" + maps + R"(}], "UsesDailyMaps": false,
    "texture": "collection_acorns", "uiicon": "acorn_icon", "mapIcon": "acorn_map_icon"}}},
  {"type": "zlt5_boss", "id": "bench_boss", )" + week + R"(, "metadata":
   {"bossesActive": ["Vortex"], "attackData": ["a0"], "rewardsData": ["r0"], "mapSelection": "bench"}},
  {"type": "zlt5_puffethunt", "id": "bench_hunt", )" + week + R"(, "metadata":
   {"puffetType": "Golden", "rankUnlock": 25, "mapsRotation": [{"Maps": )" + maps + R"(}]}},
  {"type": "zlt5_preferredzedezo", "id": "bench_preferred", )" + week + R"(, "metadata":
   {"RankUnlock": 25, "Map_Selectors": ["bench"], "Random_Preferred_Zedezo_Count": {"1": true},
    "Random_Tower_Pool": ["ZodaZuzeve"], "Preferred_Zedezo_Refresh_Hours": 24}},
  {"type": "zlt5_zedezoteam", "id": "bench_team", )" + week + R"(, "metadata":
   {"rank_unlock": 25, "map_selectors": ["bench"], "zedezo_team": ["ZodaZuzeve"], "map_refresh_hours": 24}}]})";
}

// One game for every run: each run builds its own row on it.
CSkyrallyGame& SharedTrackGame()
{
    static const std::unique_ptr<CSkyrallyGame> game = []
    {
        const std::filesystem::path home = BenchHome("skyrally-bench-tracks");
        std::filesystem::create_directories(home);
        const std::filesystem::path settings = home / "events.json";
        std::ofstream(settings) << BenchEventSettings();
        SGameStartOptions start;
        start.settingsFile = settings.string();
        start.clockStartMS = BenchClockMs;
        auto started = StartBenchGame(home, start);
        CGameSystemPointers* registry = started->GetSystemPointers();
        registry->m_pPlayerProfile->Rank = BenchRank;
        RotatingEvents::UpdateManagers(registry);
        registry->m_pBossManager->Update();
        CScreenInfo& screen = *CScreenInfo::GetInstance();
        screen.width = screen.fullWidth = screen.fullScreenQuadWidth = 568;
        screen.height = screen.fullHeight = screen.fullScreenQuadHeight = 320;
        return started;
    }();
    return *game;
}

struct SBenchTrackRow
{
    explicit SBenchTrackRow(int32_t tracks) : game(SharedTrackGame())
    {
        CGameSystemPointers* registry = game.GetSystemPointers();
        // Every track has a thumbnail of its own, drawn from the shipped map's picture.
        CTrackList& list = *registry->m_pTrackList;
        const STrack shipped = list.Tracks.front().second;
        list.Tracks.clear();
        for (int32_t i = 0; i < tracks; ++i)
        {
            STrack track = shipped;
            track.ID = "bench_track_" + std::to_string(i);
            list.Tracks.emplace_back(track.ID, track);
            game.m_pTextureManager->GetOrCreateTexture(
                "track_thumbs/" + track.ID + "_thumb",
                "Assets/Textures/Low/track_thumbs/zedezo_lane_thumb.jpg", TEXTURE_TYPE_JPG, TEXTURE_SIZE_LOW,
                false);
        }
        parent->CopyPointers(game);
        row = new CTrackSelectionScreen(registry);
        parent->AddChildScreen(row, nullptr, CBaseScreen::ADD_NO_AUTO_START, -1.0f);
        row->Start();
        // The tracks and the crucible's tile, the five side buttons and the markers of the day.
        if (static_cast<int32_t>(row->GetTiles().size()) != tracks + 1 || SideButtons() != 5 || Markers() == 0)
            std::abort();
    }
    ~SBenchTrackRow() { parent->DestroyScreenTree(); }

    // Whether a new fling started this frame.
    bool Frame(bool fling)
    {
        GameTime time;
        time.deltaSeconds = BenchFrameSeconds;
        const bool flung = fling && !row->IsAutoScrolling();
        if (flung)
        {
            SButtonCB callback;
            const bool atEnd = row->GetCentredIndex() + 1 >= static_cast<int32_t>(row->GetTiles().size());
            if (atEnd)
                row->GetScroller()->SetScrollPosition(0.0f);
            row->ButtonPressed(row->GetNextArrow(), callback);
        }
        game.m_pTransitions->Process(BenchFrameSeconds);
        row->ProcessInput(time);
        row->Process(time);
        row->Draw();
        return flung;
    }

    // The same sprites recorded once each from where they stand: the tiles in view scaled as they
    // are, without the frame's input, navigation, streaming or animation.
    void DrawReference() const
    {
        for (CMapSelectItem* tile : row->GetTiles())
            if (tile->inView)
                tile->SetScale(tile->GetScale().x, tile->GetScale().y);
        row->Draw();
    }

    int32_t SideButtons() const
    {
        int32_t buttons = 0;
        for (int32_t i = 0; i < CTrackSelectionScreen::SideButtonCount; ++i)
            buttons += row->GetSideButton(static_cast<CTrackSelectionScreen::eSideButton>(i)) != nullptr ? 1 : 0;
        return buttons;
    }
    int32_t Markers() const
    {
        return static_cast<int32_t>(std::count_if(row->GetTiles().begin(), row->GetTiles().end(),
                                                  [](const CMapSelectItem* tile)
                                                  { return tile->HasCollectibleMarker() || tile->HasPuffetHuntMarker(); }));
    }

    int32_t TilesInView() const
    {
        return static_cast<int32_t>(std::count_if(row->GetTiles().begin(), row->GetTiles().end(),
                                                  [](const CMapSelectItem* tile) { return tile->inView; }));
    }

    CSkyrallyGame& game;
    // Deletes itself with its tree.
    CBenchTrackParent* parent = new CBenchTrackParent();
    CTrackSelectionScreen* row = nullptr;
};

// The render thread's part: the frame changes hands, its commands are used up and the thumbnails it
// was asked for come into memory or leave it.
void HandOverTrackFrame(CTextureManager& textures)
{
    CRenderManager::GetInstance()->EndFrame();
    CRenderQueue& queue = *CRenderQueue::GetInstance();
    queue.SwapBuffers();
    queue.GetDrawQueue().Clear();
    for (const SRenderCommand& command : queue.GetTextureCommands())
        if (CTexture* texture = textures.GetTexture(*static_cast<const std::string*>(command.payload)))
            texture->m_loadState = command.type == TC_LOAD_TEXTURE ? TEXTURE_STATE_READY : TEXTURE_STATE_NONE;
    ReleaseTextureCommands(queue.GetTextureCommands());
}

int32_t ThumbnailLoadsRecorded()
{
    int32_t loads = 0;
    for (const SRenderCommand& command : CRenderQueue::GetInstance()->GetRecordingTextureCommands())
        loads += command.type == TC_LOAD_TEXTURE ? 1 : 0;
    return loads;
}

double TrackMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void BM_TrackSelectFrame(benchmark::State& state)
{
    const auto tracks = static_cast<int32_t>(state.range(0));
    const bool fling = state.range(1) != 0;
    SBenchTrackRow bench(tracks);
    // The first frames fill the render queue's buffers; the lists of the frames after only reuse them.
    CTextureManager& textures = *bench.game.m_pTextureManager;
    for (int i = 0; i < 120; ++i)
    {
        bench.Frame(false);
        HandOverTrackFrame(textures);
    }
    std::vector<double> frames, reference;
    long allocations = 0;
    int32_t flingLoads = 0;
    int32_t mostFlingLoads = 0;
    for (auto _ : state)
    {
        const long before = AllocationCount();
        const auto start = std::chrono::steady_clock::now();
        const bool flung = bench.Frame(fling);
        CRenderManager::GetInstance()->EndFrame();
        const auto frameEnd = std::chrono::steady_clock::now();
        allocations += AllocationCount() - before;
        state.PauseTiming();
        if (flung)
            flingLoads = 0;
        flingLoads += ThumbnailLoadsRecorded();
        mostFlingLoads = std::max(mostFlingLoads, flingLoads);
        HandOverTrackFrame(textures);
        state.ResumeTiming();
        const auto referenceStart = std::chrono::steady_clock::now();
        bench.DrawReference();
        CRenderManager::GetInstance()->EndFrame();
        const auto referenceEnd = std::chrono::steady_clock::now();
        state.PauseTiming();
        HandOverTrackFrame(textures);
        state.ResumeTiming();
        frames.push_back(std::chrono::duration<double, std::micro>(frameEnd - start).count());
        reference.push_back(std::chrono::duration<double, std::micro>(referenceEnd - referenceStart).count());
    }
    const double frameMedian = TrackMedian(frames);
    const double referenceMedian = TrackMedian(reference);
    state.counters["frame_us"] = frameMedian;
    state.counters["reference_us"] = referenceMedian;
    state.counters["ratio"] = referenceMedian > 0.0 ? frameMedian / referenceMedian : 0.0;
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
    state.counters["tiles_in_view"] = bench.TilesInView();
    state.counters["side_buttons"] = bench.SideButtons();
    state.counters["marked_tiles"] = bench.Markers();
    // Idle: the loads of the whole run after the first frames; flinging: the most of one fling.
    state.counters["most_thumbnail_loads"] = mostFlingLoads;
}
BENCHMARK(BM_TrackSelectFrame)
    ->ArgsProduct({{80, 200}, {0, 1}})
    ->ArgNames({"tiles", "fling"})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);
} // namespace
