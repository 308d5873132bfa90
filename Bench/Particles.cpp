// A particle emitter holding 5,000 live particles in a steady state (each frame as many die as
// are born, so dead ones are reused): the per-frame update with a fading, falling modifier, and
// the recording of their draws into the render queue.
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Particles/ParticleEmitter.h"
#include "Graphics/Particles/ParticleModifier.h"
#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderQueue.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr float FrameSeconds = 0.02f;
constexpr uint32_t PerFrame = 100;
// A particle dies at the first update that starts past its lifetime, so a life of just under
// 49 frames keeps 50 emissions of 100 alive at once.
constexpr float Lifetime = 48.5f * FrameSeconds;

struct SteadyEmitter
{
    SteadyEmitter()
    {
        emitter.SetEmitInterval(FrameSeconds, false);
        emitter.SetParticlesPerEmission(PerFrame);
        emitter.SetSpawnArea(&ring);
        emitter.ranges.lifetime = {Lifetime, 0.0f};
        emitter.ranges.speed = {80.0f, 30.0f};
        emitter.ranges.spin = {0.0f, 180.0f};
        emitter.ranges.damping = {0.8f, 0.1f};
        emitter.AddModifier(&fade);
        // Two lifetimes, so the particles' ages are spread evenly.
        for (int i = 0; i < 2 * static_cast<int>(Lifetime / FrameSeconds); ++i)
            emitter.Process(FrameSeconds);
    }

    int64_t Live() const
    {
        int64_t live = 0;
        for (const auto& particle : emitter.GetParticles())
            live += particle->IsDead() ? 0 : 1;
        return live;
    }

    struct Ring : PARTICLES::ISpawnArea
    {
        CVec2 Sample(float t) const override { return CVec2::FromAngle(t * 360.0f, 8.0f); }
    } ring;
    SSpriteInfo frame = MakeSpriteInfo(256, 256, 0, 0, 24, 24, 1.0f, 1.0f, 0, 0, 0, 0);
    PARTICLES::CFadeWithGrav fade{CVec2(0.0f, 60.0f)};
    PARTICLES::CParticleEmitter emitter{CVec2(400.0f, 300.0f), &frame, nullptr};
};

void ResetRenderQueue()
{
    CRenderManager::GetInstance()->Reset();
    CRenderQueue::GetInstance()->Reset();
}

void BM_ProcessSteadyEmitter(benchmark::State& state)
{
    SteadyEmitter steady;
    for (auto _ : state)
    {
        steady.emitter.Process(FrameSeconds);
        benchmark::ClobberMemory();
    }
    state.counters["live"] = static_cast<double>(steady.Live());
    state.SetItemsProcessed(state.iterations() * steady.Live());
}
BENCHMARK(BM_ProcessSteadyEmitter)->Unit(benchmark::kMicrosecond);

void BM_RecordSteadyEmitterDraws(benchmark::State& state)
{
    SteadyEmitter steady;
    for (auto _ : state)
    {
        steady.emitter.Draw();
        CRenderManager::GetInstance()->Flush();
        state.PauseTiming();
        ResetRenderQueue();
        state.ResumeTiming();
    }
    state.counters["live"] = static_cast<double>(steady.Live());
    state.SetItemsProcessed(state.iterations() * steady.Live());
}
BENCHMARK(BM_RecordSteadyEmitterDraws)->Unit(benchmark::kMicrosecond);
} // namespace
