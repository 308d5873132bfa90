#pragma once

#include "Graphics/Render/RenderCommands.h"
#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderQueue.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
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
    static const CRenderCommandList& Recorded()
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

    // Texture loads and unloads recorded this frame, as (command, texture name).
    static std::vector<std::pair<int32_t, std::string>> TextureCommands()
    {
        std::vector<std::pair<int32_t, std::string>> commands;
        for (const SRenderCommand& command : CRenderQueue::GetInstance()->GetRecordingTextureCommands())
            if (command.type == TC_LOAD_TEXTURE || command.type == TC_UNLOAD_TEXTURE)
                commands.emplace_back(command.type, *static_cast<const std::string*>(command.payload));
        return commands;
    }

    // The last value recorded for a shader parameter, as floats; empty when there is none.
    static std::vector<float> ShaderParameter(const std::string& name)
    {
        std::vector<float> value;
        for (const SRenderCommand& command : Recorded())
            if (command.type == RC_SET_SHADER_PARAMETER)
            {
                const auto* parameter = static_cast<const SShaderParameterCommand*>(command.payload);
                if (parameter->name == name)
                    value.assign(reinterpret_cast<const float*>(parameter->data),
                                 reinterpret_cast<const float*>(parameter->data + parameter->size));
            }
        return value;
    }

    // The scissor rectangles pushed, in order.
    static std::vector<SScissorCommand> Scissors()
    {
        std::vector<SScissorCommand> pushed;
        for (const SRenderCommand& command : Recorded())
            if (command.type == RC_PUSH_SCISSOR)
                pushed.push_back(*static_cast<const SScissorCommand*>(command.payload));
        return pushed;
    }

    template <typename Vertex = SColouredVertex> static const Vertex* Vertices(const IRenderBatch* batch)
    {
        return static_cast<const Vertex*>(batch->GetVertexData());
    }
};
