// Main-thread cost of recording a frame of sprites into the render queue: the visibility check,
// the batch lookup, the vertex copy and the transform of every vertex, with one texture for all
// sprites and with textures alternating from sprite to sprite, against the floor of copying and
// transforming the same vertices into a ready buffer. "draw_calls" counts the batches the frame
// queues.
#include "BaseApplication/LegacyFeatures.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderQueue.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
// Sprites of 16 × 16 from two sheets, in rows under one root, each turned a little.
struct SpriteField
{
    SpriteField(int64_t count, bool alternateTextures)
    {
        LegacyFeatures::DrawOnlyIfAncestorsVisible.Set(true); // as the game runs
        for (int sheet = 0; sheet < 2; ++sheet)
        {
            frames[sheet] = MakeSpriteInfo(64, 64, 0, 0, 16, 16, 1, 1, 0, 0, 0, 0);
            frames[sheet].texture = &sheets[sheet];
        }
        for (int64_t i = 0; i < count; ++i)
        {
            const float x = static_cast<float>(i % 100) * 5.0f;
            auto sprite = std::make_unique<CSprite>(&frames[alternateTextures ? i % 2 : 0], false, x,
                                                    static_cast<float>(i / 100) * 3.0f);
            sprite->SetAngle(x * 0.1f);
            root.AddChild(sprite.get());
            sprites.push_back(std::move(sprite));
        }
        root.UpdateMatrixRecursive();
    }
    ~SpriteField() { LegacyFeatures::DrawOnlyIfAncestorsVisible.Reset(); }

    CTexture sheets[2];
    SSpriteInfo frames[2];
    CBasePositionableObject root;
    std::vector<std::unique_ptr<CSprite>> sprites;
};

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void RecordSprites(benchmark::State& state, bool alternateTextures)
{
    SpriteField field(state.range(0), alternateTextures);
    CRenderManager& manager = *CRenderManager::GetInstance();
    CRenderQueue& queue = *CRenderQueue::GetInstance();
    size_t drawCalls = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        field.root.Draw(true);
        manager.EndFrame();
        state.SetIterationTime(Seconds(start));
        drawCalls = 0;
        for (const SRenderCommand& command : queue.GetRecordingQueue())
            drawCalls += command.type == RC_DRAW_BATCH;
        // The render thread's part: the frame changes hands and its commands are used up.
        queue.SwapBuffers();
        queue.GetDrawQueue().Clear();
    }
    manager.Reset();
    queue.Reset();
    state.counters["draw_calls"] = static_cast<double>(drawCalls);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RecordSpritesOneTexture(benchmark::State& state)
{
    RecordSprites(state, false);
}
// The floor to compare with: the same vertices copied and transformed into a ready buffer.
void BM_ReferenceCopyAndTransform(benchmark::State& state)
{
    SpriteField field(state.range(0), false);
    std::vector<STexturedVertex> buffer(field.sprites.size() * 6);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        STexturedVertex* out = buffer.data();
        for (const auto& sprite : field.sprites)
        {
            const CRenderableTextureObject::tVertices& vertices = sprite->GetVertices();
            std::copy(vertices.begin(), vertices.end(), out);
            const CMatrix& world = sprite->GetMatrix();
            for (size_t i = 0; i < vertices.size(); ++i)
                world.TransformPoint(out[i].x, out[i].y, out[i].x, out[i].y);
            out += vertices.size();
        }
        benchmark::DoNotOptimize(buffer.data());
        state.SetIterationTime(Seconds(start));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
void BM_RecordSpritesAlternatingTextures(benchmark::State& state)
{
    RecordSprites(state, true);
}

// On a loaded machine the fastest repetition is the one least disturbed: with
// --benchmark_repetitions and --benchmark_enable_random_interleaving, compare the minima.
double Minimum(const std::vector<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

void SpriteCounts(benchmark::internal::Benchmark* registration)
{
    registration->Arg(1000)
        ->Arg(10000)
        ->UseManualTime()
        ->ComputeStatistics("min", Minimum)
        ->Unit(benchmark::kMicrosecond);
}
} // namespace

BENCHMARK(BM_ReferenceCopyAndTransform)->Apply(SpriteCounts);
BENCHMARK(BM_RecordSpritesOneTexture)->Apply(SpriteCounts);
BENCHMARK(BM_RecordSpritesAlternatingTextures)->Apply(SpriteCounts);
