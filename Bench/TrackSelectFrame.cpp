// A frame of the track selection screen with a row of 80 or 200 tracks, resting or flung along the
// row (the next arrow pressed again whenever the row comes to rest): input, per-frame work and the
// recording of its draw list, against a reference that scales the tiles in view and records the
// same sprites once each, with no input, navigation, streaming or animation. Each iteration runs one
// frame of each, so load from elsewhere falls on both alike. Counters: the median frame of each in
// microseconds and their ratio, the heap allocations of a frame, the tiles in view and the most
// thumbnail loads one fling asked for (the render thread's part is played: a load asked for is in
// memory by the next frame).
#include "BaseApplication/GameTime.h"
#include "Game/Factories/TrackList.h"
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

// One game for every run: each run builds its own row on it.
CSkyrallyGame& SharedTrackGame()
{
    static const std::unique_ptr<CSkyrallyGame> game = []
    {
        auto started = StartBenchGame(BenchHome("skyrally-bench-tracks"));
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
        if (static_cast<int32_t>(row->GetTiles().size()) != tracks)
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
    // Idle: the loads of the whole run after the first frames; flinging: the most of one fling.
    state.counters["most_thumbnail_loads"] = mostFlingLoads;
}
BENCHMARK(BM_TrackSelectFrame)
    ->ArgsProduct({{80, 200}, {0, 1}})
    ->ArgNames({"tiles", "fling"})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(600);
} // namespace
