#pragma once

#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderQueue.h"

#include <gtest/gtest.h>
#include <vector>

// What draws recorded into the process-wide render queue, which is emptied when the fixture
// starts and ends. Derive a test fixture from it.
class RenderRecording : public testing::Test
{
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset()
    {
        CRenderManager::GetInstance()->Reset();
        CRenderQueue::GetInstance()->Reset();
    }

    // The recorded commands, after closing the open batch.
    static const tRenderQueue& Recorded()
    {
        CRenderManager::GetInstance()->Flush();
        return CRenderQueue::GetInstance()->GetRecordingQueue();
    }

    static std::vector<const IRenderBatch*> Batches()
    {
        std::vector<const IRenderBatch*> batches;
        for (const SRenderCommand& command : Recorded())
            if (command.type == RC_DRAW_BATCH)
                batches.push_back(static_cast<const IRenderBatch*>(command.payload));
        return batches;
    }

    template <typename Vertex = SColouredVertex> static const Vertex* Vertices(const IRenderBatch* batch)
    {
        return static_cast<const Vertex*>(batch->GetVertexData());
    }
};
