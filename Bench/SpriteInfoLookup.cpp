// CTextureManager::GetSpriteInfoPtr, the engine's most frequent call: lookups per second over 40
// sheets of 200 sprites, and the heap allocations they make (none expected). The reference run
// finds the same names in maps keyed by std::string, building a key per lookup as a
// const std::string& interface would for callers that pass literals.
#include "Graphics/Management/TextureManager.h"
#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <string>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int Sheets = 40;
constexpr int SpritesPerSheet = 200;

std::string SheetName(int i)
{
    return "sheet_number_" + std::to_string(i);
}
std::string SpriteName(int i)
{
    // With its number the name runs to 27 to 29 characters, too long for the small-string buffer
    // of the common standard libraries, so building such a key as a std::string allocates.
    return "a_rather_long_sprite_name_" + std::to_string(i);
}

struct Registry
{
    Registry() : manager(nullptr, nullptr)
    {
        for (int s = 0; s < Sheets; ++s)
        {
            manager.GetOrCreateTexture(SheetName(s), "", TEXTURE_TYPE_PNG, TEXTURE_SIZE_LOW, false);
            for (int i = 0; i < SpritesPerSheet; ++i)
            {
                manager.AddSpriteInfoStruct(
                    SheetName(s), SpriteName(i),
                    std::make_unique<SSpriteInfo>(MakeSpriteInfo(64, 64, 0, 0, 8, 8, 1, 1, 0, 0, 0, 0)));
                // Only the keys have to match the manager's; the values are default-constructed
                // because the reference run never reads them.
                reference[SheetName(s)][SpriteName(i)] = SSpriteInfo();
                names.emplace_back(SheetName(s), SpriteName(i));
            }
        }
    }
    CTextureManager manager;
    std::unordered_map<std::string, std::unordered_map<std::string, SSpriteInfo>> reference;
    std::vector<std::pair<std::string, std::string>> names;
};

// Built on the first call and then shared by all three benchmarks. Each calls it before reading
// the allocation count, so the setup's own allocations stay out of the result.
Registry& Shared()
{
    static Registry registry;
    return registry;
}

// Call it after the timing loop, when state.iterations() is the number of lookups made.
void ReportAllocations(benchmark::State& state, long before)
{
    state.counters["allocs_per_lookup"] = benchmark::Counter(static_cast<double>(AllocationCount() - before) /
                                                             static_cast<double>(state.iterations()));
    state.SetItemsProcessed(state.iterations());
}

void BM_GetSpriteInfoPtr(benchmark::State& state)
{
    Registry& registry = Shared();
    size_t next = 0;
    const long before = AllocationCount();
    for (auto _ : state)
    {
        const auto& [sheet, sprite] = registry.names[next];
        benchmark::DoNotOptimize(registry.manager.GetSpriteInfoPtr(sheet, sprite));
        // 7919 shares no factor with the 8000 names, so every name comes up once before any
        // repeats. The index goes 0, 7919, 7838, 7757: 81 back each time, wrapping at the start.
        next = (next + 7919) % registry.names.size();
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_GetSpriteInfoPtr);

void BM_GetSpriteInfoPtrLiteral(benchmark::State& state)
{
    Registry& registry = Shared();
    const long before = AllocationCount();
    // Literals carry no std::string, so a key built anywhere in the call would show in the count.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            registry.manager.GetSpriteInfoPtr("sheet_number_17", "a_rather_long_sprite_name_123"));
    ReportAllocations(state, before);
}
BENCHMARK(BM_GetSpriteInfoPtrLiteral);

void BM_ReferenceStringKeys(benchmark::State& state)
{
    Registry& registry = Shared();
    const long before = AllocationCount();
    for (auto _ : state)
    {
        // The iterator is dereferenced unchecked: sheet 17 exists while Sheets is above 17.
        auto sheet = registry.reference.find(std::string("sheet_number_17"));
        benchmark::DoNotOptimize(sheet->second.find(std::string("a_rather_long_sprite_name_123")));
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_ReferenceStringKeys);
} // namespace
