#pragma once

// Heap allocations the program has made so far. A benchmark that calls it counts every
// allocation: linking it replaces the global operator new.
long AllocationCount();
// Those the calling thread has made so far: a frame's own, apart from what the threads beside it
// (a network thread, a loader) allocate meanwhile.
long ThreadAllocationCount();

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
