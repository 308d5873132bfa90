// A tower's per-frame stat reads (range, cooldown, fire delay, pierce, damage, camo) through a
// modifier stack of 12 modifiers on 3 levels, against the same fold over flat arrays of
// (multiplier, addend) pairs in this file, and the heap allocations a read makes (none
// expected).
#include "Game/Objects/Weapons/StatModifiers/ModifierStack.h"
#include "Math/Saturating.h"

#include "Support/AllocationCounter.h"

#include <array>
#include <benchmark/benchmark.h>
#include <cmath>

namespace
{
// Times one frame's worth of stat reads twice: through a CModifierStack behind its
// ITowerStatModifier interface, and through plain arrays. BenchPair feeds both sides, so they fold
// the same numbers, and both walk the same base values. Only the stack's benchmark counts
// allocations. A change to the modifiers, the camo override or the stats read has to be made on
// both sides, or the two timings stop being comparable.
constexpr int Levels = 3;
constexpr int PerLevel = 4;
constexpr int Modifiers = Levels * PerLevel;

// Multipliers near 1 and small addends, so that values stay in range over many reads.
SStatPair BenchPair(int modifier, int stat)
{
    // The multiplier runs from 0.98 to 1.02 and the addend from 0 to 0.3. Modifier 5 with stat 1
    // gives 6 % 5 - 2 = -1, so 0.99, and 16 % 4 = 0, so no addend.
    return {1.0f + 0.01f * float((modifier + stat) % 5 - 2), 0.1f * float((modifier * 3 + stat) % 4)};
}

// The position here is the row in FlatModifiers::pairs: rows 0 to 2 are read with Fold, rows 3 and
// 4 with FoldCount, so reordering means changing BM_FlatArrayReads too.
constexpr eTowerStat ReadStats[] = {eTowerStat::TargetRange, eTowerStat::Cooldown, eTowerStat::FireDelay,
                                    eTowerStat::PoppingPower, eTowerStat::Damage};

CModifierStack BenchStack()
{
    CModifierStack stack;
    for (int modifier = 0; modifier < Modifiers; ++modifier)
    {
        CTowerStatModifier made;
        for (int stat = 0; stat < int(eTowerStat::Count); ++stat)
            made.Stats[stat] = BenchPair(modifier, stat);
        if (modifier == 5)
            made.CamoOverride = {true, true};
        // Integer division puts modifiers 0-3 on level 0, 4-7 on level 1 and 8-11 on level 2.
        stack.AddModifier(made, uint32_t(modifier / PerLevel));
    }
    return stack;
}

struct SStatReads
{
    float Range;
    float Cooldown;
    float FireDelay;
    uint32_t Pierce;
    uint32_t Damage;
    bool Camo;
};

SStatReads ReadThrough(const ITowerStatModifier& modifier, float base)
{
    return {modifier.ModifyTargetRange(base),  modifier.ModifyCooldown(base), modifier.ModifyFireDelay(base),
            modifier.ModifyPoppingPower(base), modifier.ModifyDamage(base),   modifier.CanTargetCamo(false)};
}

void BM_ModifierStackReads(benchmark::State& state)
{
    const CModifierStack stack = BenchStack();
    const ITowerStatModifier& modifier = stack;
    float base = 40.0f;
    long allocations = 0;
    for (auto _ : state)
    {
        const long before = AllocationCount();
        SStatReads reads = ReadThrough(modifier, base);
        benchmark::DoNotOptimize(reads);
        allocations += AllocationCount() - before;
        // Steps through 40, 40.5 up to 60 and then starts again, so the input differs from one
        // read to the next.
        base = base < 60.0f ? base + 0.5f : 40.0f;
    }
    state.counters["allocs_per_read"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}
BENCHMARK(BM_ModifierStackReads);

// The reference: per stat one contiguous array of the 12 pairs in fold order.
struct FlatModifiers
{
    FlatModifiers()
    {
        for (int stat = 0; stat < int(std::size(ReadStats)); ++stat)
            for (int modifier = 0; modifier < Modifiers; ++modifier)
                pairs[stat][modifier] = BenchPair(modifier, int(ReadStats[stat]));
        // Mirrors the override that BenchStack gives modifier 5.
        camo[5] = 1;
        camoSet[5] = 1;
    }

    float Fold(int stat, float value) const
    {
        for (const SStatPair& pair : pairs[stat])
            value = std::fmaf(value, pair.Multiplier, pair.Addend);
        return value;
    }

    // Truncates to a whole count after each pair, not once at the end, so fractions never carry
    // over: 40 through (0.99, 0.1) gives 39.7, and the next pair starts from 39.
    uint32_t FoldCount(int stat, float value) const
    {
        uint32_t count = SaturatingTruncate<uint32_t>(value);
        for (const SStatPair& pair : pairs[stat])
        {
            count = SaturatingTruncate<uint32_t>(std::fmaf(value, pair.Multiplier, pair.Addend));
            value = float(count);
        }
        return count;
    }

    // The last set override wins; slots that are not set leave the answer as it was.
    bool Camo(bool answer) const
    {
        for (int modifier = 0; modifier < Modifiers; ++modifier)
            if (camoSet[modifier])
                answer = camo[modifier] != 0;
        return answer;
    }

    std::array<std::array<SStatPair, Modifiers>, std::size(ReadStats)> pairs{};
    std::array<uint8_t, Modifiers> camo{};
    std::array<uint8_t, Modifiers> camoSet{};
};

void BM_FlatArrayReads(benchmark::State& state)
{
    const FlatModifiers flat;
    float base = 40.0f;
    for (auto _ : state)
    {
        SStatReads reads{flat.Fold(0, base),      flat.Fold(1, base),      flat.Fold(2, base),
                         flat.FoldCount(3, base), flat.FoldCount(4, base), flat.Camo(false)};
        benchmark::DoNotOptimize(reads);
        base = base < 60.0f ? base + 0.5f : 40.0f;
    }
}
BENCHMARK(BM_FlatArrayReads);
} // namespace
