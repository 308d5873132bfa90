#pragma once

#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderQueue.h"
#include "Support/AllocationCounter.h"
#include "Support/BenchTiming.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

// The render thread's part of a benchmark's frame: the frame changes hands and its commands are
// used up.
inline void HandOverBenchFrame()
{
    CRenderManager::GetInstance()->EndFrame();
    CRenderQueue& queue = *CRenderQueue::GetInstance();
    queue.SwapBuffers();
    queue.GetDrawQueue().Clear();
}

// One timed frame: its microseconds and heap allocations, then the frame handed over.
template <typename Frame> void TimeBenchFrame(const Frame& frame, std::vector<double>& times, long& allocations)
{
    const long before = AllocationCount();
    const auto start = std::chrono::steady_clock::now();
    frame();
    const double spent = Microseconds(start);
    allocations += AllocationCount() - before;
    times.push_back(spent);
    HandOverBenchFrame();
}

// The counters of a frame timed against its reference: both medians in microseconds and their
// ratio.
inline void ReportFrameAgainstReference(benchmark::State& state, const std::vector<double>& frames,
                                        const std::vector<double>& references)
{
    const double frame = Median(frames);
    const double reference = Median(references);
    state.counters["frame_us"] = frame;
    state.counters["reference_us"] = reference;
    state.counters["ratio"] = reference > 0.0 ? frame / reference : 0.0;
}
