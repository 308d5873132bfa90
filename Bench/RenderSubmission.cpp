// Main-thread cost of recording a frame of textured quads into the render queue: the batch
// lookup, the vertex copy and the transform of every vertex, with one texture for all quads and
// with textures alternating from quad to quad. "draw_calls" counts the batches the frame queues.
#include "Graphics/Management/Texture.h"
#include "Graphics/Objects/RenderableTextureObject.h"
#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderQueue.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

namespace
{
// A sprite-like quad: six vertices in local space, moved into screen space when drawn.
class Quad : public CRenderableTextureObject
{
public:
    Quad(CTexture* texture, float x, float y)
    {
        SetTexture(texture);
        SetXY(x, y);
        SetAngle(x * 0.1f);
        const CRGBA white(255, 255, 255, 255);
        const float s = 8.0f;
        const STexturedVertex corners[6] = {{-s, -s, white, 0, 0}, {s, -s, white, 1, 0},
                                            {s, s, white, 1, 1},   {s, s, white, 1, 1},
                                            {-s, s, white, 0, 1},  {-s, -s, white, 0, 0}};
        std::copy(std::begin(corners), std::end(corners), m_vertices);
    }

    void CopyVertices(STexturedVertex* out) const
    {
        std::copy(std::begin(m_vertices), std::end(m_vertices), out);
    }

    void Draw(bool) override
    {
        UpdateMatrix(false);
        STexturedVertex* out = CRenderManager::GetInstance()->GetBatch(*this)->AddVertices(m_vertices, 6);
        const CMatrix& world = GetMatrix();
        for (int i = 0; i < 6; ++i)
            world.TransformPoint(out[i].x, out[i].y, out[i].x, out[i].y);
    }

private:
    STexturedVertex m_vertices[6];
};

void RecordQuads(benchmark::State& state, bool alternateTextures)
{
    CTexture sheets[2];
    CBasePositionableObject root;
    std::vector<std::unique_ptr<Quad>> quads;
    const int64_t count = state.range(0);
    for (int64_t i = 0; i < count; ++i)
    {
        CTexture* texture = &sheets[alternateTextures ? i % 2 : 0];
        quads.push_back(std::make_unique<Quad>(texture, static_cast<float>(i % 100) * 5.0f,
                                               static_cast<float>(i / 100) * 3.0f));
        root.AddChild(quads.back().get());
    }
    CRenderManager& manager = *CRenderManager::GetInstance();
    CRenderQueue& queue = *CRenderQueue::GetInstance();
    size_t drawCalls = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        root.Draw(true);
        manager.EndFrame();
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        drawCalls = 0;
        for (const SRenderCommand& command : queue.GetRecordingQueue())
            drawCalls += command.type == RC_DRAW_BATCH;
        // The render thread's part: the frame changes hands and its commands are used up.
        queue.SwapBuffers();
        ReleaseRenderCommands(queue.GetDrawQueue());
    }
    manager.Reset();
    queue.Reset();
    state.counters["draw_calls"] = static_cast<double>(drawCalls);
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_RecordQuadsOneTexture(benchmark::State& state)
{
    RecordQuads(state, false);
}
// The floor to compare with: the same vertices copied and transformed into a ready buffer.
void BM_ReferenceCopyAndTransform(benchmark::State& state)
{
    const int64_t count = state.range(0);
    std::vector<std::unique_ptr<Quad>> quads;
    for (int64_t i = 0; i < count; ++i)
    {
        quads.push_back(std::make_unique<Quad>(nullptr, static_cast<float>(i % 100) * 5.0f,
                                               static_cast<float>(i / 100) * 3.0f));
        quads.back()->UpdateMatrix(false);
    }
    std::vector<STexturedVertex> buffer(static_cast<size_t>(count) * 6);
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        STexturedVertex* out = buffer.data();
        for (const auto& quad : quads)
        {
            quad->CopyVertices(out);
            const CMatrix& world = quad->GetMatrix();
            for (int i = 0; i < 6; ++i)
                world.TransformPoint(out[i].x, out[i].y, out[i].x, out[i].y);
            out += 6;
        }
        benchmark::DoNotOptimize(buffer.data());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
void BM_RecordQuadsAlternatingTextures(benchmark::State& state)
{
    RecordQuads(state, true);
}
} // namespace

BENCHMARK(BM_ReferenceCopyAndTransform)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordQuadsOneTexture)->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordQuadsAlternatingTextures)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
