// Render-thread time per frame on the headless view (Mesa llvmpipe here, so a trend, not a
// target): the layer's begin, the draw of the recorded queue, the end, and glFinish so that the
// rasteriser's work is counted. Recording happens outside the timing; time is wall-clock.
#include "Demo/RenderDemoScreen.h"
#include "Graphics/Objects/DebugCircle.h"
#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderQueue.h"
#include "Platform/Linux/HeadlessGLView.h"
#include "Platform/Linux/LinuxRenderLayer.h"
#include "Utilities/ScreenInfo.h"

#include <GLES2/gl2.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace
{
// A 1136 x 640 headless frame at the game's content scale, drawn on this thread.
struct HeadlessFrame
{
    HeadlessFrame()
    {
        CScreenInfo::GetInstance()->contentScale = 2.0f;
        std::string error;
        ready = view.Create(error);
        if (ready)
            layer.Init(nullptr, &view);
    }
    ~HeadlessFrame()
    {
        if (ready)
            layer.ThreadEnd();
    }

    CHeadlessGLView view{1136, 640};
    CLinuxRenderLayer layer;
    bool ready = false;
};

void TimeFrames(benchmark::State& state, const std::function<void()>& record)
{
    HeadlessFrame frame;
    if (!frame.ready)
    {
        state.SkipWithError("no EGL surfaceless context");
        return;
    }
    CRenderQueue& queue = *CRenderQueue::GetInstance();
    for (auto _ : state)
    {
        record();
        CRenderManager::GetInstance()->EndFrame();
        queue.SwapBuffers();
        const auto start = std::chrono::steady_clock::now();
        frame.layer.BeginFrame();
        frame.layer.Draw(&queue.GetDrawQueue());
        frame.layer.EndFrame();
        glFinish();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    CRenderManager::GetInstance()->Reset();
    queue.Reset();
}

void BM_RenderDemoFrame(benchmark::State& state)
{
    CRenderDemoScreen demo;
    demo.Init(nullptr);
    TimeFrames(state, [&] { demo.Draw(); });
    demo.Uninit();
}

// Every circle is a triangle fan of its own, so each is one draw call.
void BM_RenderCircles(benchmark::State& state)
{
    std::vector<std::unique_ptr<CDebugCircle>> circles;
    for (int64_t i = 0; i < state.range(0); ++i)
        circles.push_back(std::make_unique<CDebugCircle>(
            CVec2(static_cast<float>(i % 40) * 14.0f, static_cast<float>(i / 40 % 22) * 14.0f), 9.0f,
            CRGBA(255, 120, 40, 255), 360.0f));
    TimeFrames(state,
               [&]
               {
                   for (auto& circle : circles)
                       circle->Draw(true);
               });
}
} // namespace

BENCHMARK(BM_RenderDemoFrame)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderCircles)->Arg(100)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
