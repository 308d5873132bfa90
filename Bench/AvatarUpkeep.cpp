// The social lists' avatar upkeep over 100 visible rows and 200 photo names the game service
// knows, in the steady state of a list at rest (the visible rows' photos loaded, the others not),
// against a reference over flat arrays that counts the same uses and decides the same loads and
// unloads. Each iteration runs a batch of frames of each, so load from elsewhere falls on both
// alike. Counters: the median frame of each in microseconds, their ratio and the heap allocations
// of an upkeep frame.
#include "Game/Screens/Social/AvatarUpkeep.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Platform/GameCenter/GameCenterInterface.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Utilities/StringHelper.h"

#include "Support/AllocationCounter.h"
#include "Support/BenchTiming.h"

#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int32_t BenchVisibleRows = 100;
constexpr int32_t BenchPhotoNames = 200;
constexpr int32_t BenchFramesPerSample = 50;

// What the upkeep reads of a row: whether the list shows it and its photo.
struct SBenchRow
{
    bool inView = true;
    CSprite* avatar = nullptr;
    CSprite* GetAvatar() const { return avatar; }
};

struct SBenchUpkeepWorld
{
    SBenchUpkeepWorld()
    {
        service.Initialise();
        for (int32_t i = 0; i < BenchPhotoNames; ++i)
        {
            const std::string name = StringHelper::Format("%lu", static_cast<unsigned long>(1000000007UL * (i + 1)));
            CTexture* texture = textures.GetOrCreateTexture(name, name + ".png", TEXTURE_TYPE_PNG, TEXTURE_SIZE_LOW, false);
            const bool visible = i < BenchVisibleRows;
            texture->m_loadState = visible ? TEXTURE_STATE_READY : TEXTURE_STATE_NONE;
            service.RegisterAvatarTexture(name);
            auto& info = frames.emplace_back(std::make_unique<SSpriteInfo>());
            info->texture = texture;
            if (visible)
            {
                sprites.push_back(std::make_unique<CSprite>(info.get(), false, 0.0f, 0.0f));
                rows.push_back(new SBenchRow{true, sprites.back().get()});
            }
        }
        ownedRows.reserve(rows.size());
        for (SBenchRow* row : rows)
            ownedRows.emplace_back(row);
        // The first pass settles the counts.
        upkeep.Run(&service, &textures, rows);
    }

    CLinuxFileIO io;
    CTextureLoader loader{&io};
    CTextureManager textures{&loader, &io};
    CGameCenterInterface service;
    std::vector<std::unique_ptr<SSpriteInfo>> frames;
    std::vector<std::unique_ptr<CSprite>> sprites;
    std::vector<SBenchRow*> rows;
    std::vector<std::unique_ptr<SBenchRow>> ownedRows;
    CAvatarUpkeep upkeep;
};

// The same decisions over arrays: each row names its photo's slot.
struct SBenchFlatUpkeep
{
    std::array<int32_t, BenchPhotoNames> uses{};
    std::array<eTextureLoadState, BenchPhotoNames> states{};
    std::array<int32_t, BenchVisibleRows> rowSlot{};
    std::array<bool, BenchVisibleRows> rowVisible{};
    int32_t localSlot = -1;
    int32_t loads = 0;
    int32_t unloads = 0;

    SBenchFlatUpkeep()
    {
        for (int32_t i = 0; i < BenchPhotoNames; ++i)
            states[i] = i < BenchVisibleRows ? TEXTURE_STATE_READY : TEXTURE_STATE_NONE;
        for (int32_t i = 0; i < BenchVisibleRows; ++i)
        {
            rowSlot[i] = i;
            rowVisible[i] = true;
        }
    }
    void Frame()
    {
        for (int32_t i = 0; i < BenchVisibleRows; ++i)
            if (rowVisible[i])
                ++uses[rowSlot[i]];
        for (int32_t i = 0; i < BenchPhotoNames; ++i)
        {
            if (uses[i] != 0)
            {
                if (states[i] == TEXTURE_STATE_NONE || states[i] == TEXTURE_STATE_CANCELLED)
                    ++loads;
                uses[i] = 0;
            }
            else if (states[i] == TEXTURE_STATE_READY && i != localSlot)
                ++unloads;
        }
    }
};

void BM_AvatarUpkeep(benchmark::State& state)
{
    SBenchUpkeepWorld world;
    SBenchFlatUpkeep flat;
    std::vector<double> frames;
    std::vector<double> reference;
    long allocations = 0;
    long upkeepFrames = 0;
    for (auto _ : state)
    {
        const long before = AllocationCount();
        auto start = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < BenchFramesPerSample; ++i)
            world.upkeep.Run(&world.service, &world.textures, world.rows);
        const double upkeepMicroseconds = Microseconds(start);
        // Counted before the samples' list grows.
        allocations += AllocationCount() - before;
        frames.push_back(upkeepMicroseconds / BenchFramesPerSample);
        upkeepFrames += BenchFramesPerSample;
        start = std::chrono::steady_clock::now();
        for (int32_t i = 0; i < BenchFramesPerSample; ++i)
            flat.Frame();
        benchmark::DoNotOptimize(flat.loads);
        benchmark::DoNotOptimize(flat.unloads);
        reference.push_back(Microseconds(start) / BenchFramesPerSample);
    }
    const double frameMedian = Median(frames);
    const double referenceMedian = Median(reference);
    state.counters["frame_us"] = frameMedian;
    state.counters["reference_us"] = referenceMedian;
    state.counters["ratio"] = referenceMedian > 0.0 ? frameMedian / referenceMedian : 0.0;
    state.counters["allocs_per_frame"] = upkeepFrames > 0 ? double(allocations) / double(upkeepFrames) : 0.0;
}
} // namespace

BENCHMARK(BM_AvatarUpkeep)->Iterations(2000);
