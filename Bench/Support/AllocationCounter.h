#pragma once

// Heap allocations the program has made so far. A benchmark that calls it counts every
// allocation: linking it replaces the global operator new.
long AllocationCount();

#include <benchmark/benchmark.h>

// Runs step once per benchmark iteration and reports its heap allocations per step.
template <typename Step> void RunStepsCountingAllocations(benchmark::State& state, Step&& step)
{
    long allocations = 0;
    for (auto _ : state)
    {
        const long before = AllocationCount();
        step();
        allocations += AllocationCount() - before;
    }
    state.counters["allocs_per_step"] = benchmark::Counter(double(allocations) / double(state.iterations()));
}
