// The per-frame cost of advancing 10,000 running transitions (looping, so none ends).
#include "Math/Transitions/Transitions.h"

#include <benchmark/benchmark.h>

namespace
{
// Fills one registry with transitions cycling through the types, gives each a second step, and
// times one Process call of a sixtieth of a second per iteration.
void BM_ProcessRunningTransitions(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    CTransitions registry;
    for (int i = 0; i < count; ++i)
    {
        const auto type = static_cast<TRANSITION_TYPE>(i % TransitionTypeCount);
        // The last argument runs from 0.5 to 0.999 and repeats every 500 entries.
        const TRANS_ID id = registry.AddTransition(type, 0, false, 0.0f, 1.0f, 0.5f + 0.001f * (i % 500));
        registry.AddStep(id, TRANSITION_QUAD_IN_OUT, 1.0f, 0.0f, 0.75f);
        registry.SetLooping(id, true);
    }
    for (auto _ : state)
    {
        registry.Process(1.0f / 60.0f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ProcessRunningTransitions)->Arg(10000);
} // namespace
