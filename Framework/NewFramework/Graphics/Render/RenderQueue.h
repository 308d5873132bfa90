#pragma once

#include "Graphics/Render/RenderBatch.h"
#include "Graphics/Render/RenderCommands.h"

#include <cstdint>
#include <memory>
#include <vector>

// The double-buffered command queue between the main thread and the render thread. In each
// frame the main thread records into the queue of the record index while the render thread
// carries out the queue recorded in the frame before and clears it, which keeps its memory for
// the frame that records into it next; the two are swapped at the frame's second barrier meeting,
// while both threads wait. The frame barrier separates the phases, so the queue holds no lock.
class CRenderQueue
{
public:
    static CRenderQueue* GetInstance();
    virtual ~CRenderQueue();
    CRenderQueue(const CRenderQueue&) = delete;
    CRenderQueue& operator=(const CRenderQueue&) = delete;

    // Main thread: a command with a copy of its payload, one without a payload, a batch to draw.
    template <typename Payload> void PushCommand(int32_t type, const Payload& payload)
    {
        m_drawQueues[m_recordIndex].Add(type, payload);
    }
    void PushCommand(int32_t type) { m_drawQueues[m_recordIndex].AddUnowned(type); }
    void PushBatch(IRenderBatch* batch) { m_drawQueues[m_recordIndex].AddUnowned(RC_DRAW_BATCH, batch); }
    // Main thread: copies for this frame's payloads to point at, kept until the frame is carried out.
    std::string_view CopyText(std::string_view text) { return m_drawQueues[m_recordIndex].CopyText(text); }
    const uint8_t* CopyBytes(const void* data, size_t size)
    {
        return m_drawQueues[m_recordIndex].CopyBytes(data, size);
    }
    // Main thread, between frames too (start-up work, a wait for loads): the render thread never
    // writes the list being recorded. A load or unload replaces an earlier one of the same name
    // this frame; a repeat is dropped.
    void PushTextureCommand(const SRenderCommand& command);
    // Render thread, while it carries out the texture commands: one its target cannot carry out
    // yet (an unload whose load is under way), tried again after the next frame. It is kept apart
    // until the buffers change hands, then goes before what the main thread recorded meanwhile,
    // unless that names the same texture: the later request wins.
    void RetryTextureCommand(const SRenderCommand& command) { m_retriedTextureCommands.push_back(command); }
    IRenderBatch* NewTransientBatch(const SVertexElement* format, eRenderMode mode,
                                    eRenderPrimitive primitive);
    // A pooled batch, reused frame after frame with the format and primitive it was made with.
    CVBORenderBatch* NextVBOBatch(const SVertexElement* format, eRenderPrimitive primitive);

    // At the frame barrier, while neither thread uses the queue.
    void SwapBuffers();
    // Render thread: the commands to draw this frame, then (after SwapBuffers) the resource
    // commands recorded in the frame just finished.
    CRenderCommandList& GetDrawQueue() { return m_drawQueues[m_batchIndex]; }
    tTextureCommandList& GetTextureCommands() { return m_textureCommands[m_batchIndex]; }

    // What the main thread has recorded so far this frame.
    const CRenderCommandList& GetRecordingQueue() const { return m_drawQueues[m_recordIndex]; }
    const tTextureCommandList& GetRecordingTextureCommands() const
    {
        return m_textureCommands[m_recordIndex];
    }
    uint32_t GetRecordIndex() const { return m_recordIndex; }
    uint32_t GetBatchIndex() const { return m_batchIndex; }
    size_t GetVBOPoolSize() const { return m_vboPools[m_batchIndex].size(); }
    size_t GetTransientBatchCount() const { return m_transientBatches[m_batchIndex].size(); }

    // Drops every command and batch, gives their memory back and returns to the starting state:
    // for when no render thread will carry the queue out any more (the application has shut its
    // thread down).
    void Reset();

private:
    CRenderQueue() = default;
    void PlaceRetriedTextureCommands(tTextureCommandList& recorded);

    CRenderCommandList m_drawQueues[2];
    tTextureCommandList m_textureCommands[2];
    // Render thread's, until SwapBuffers hands them on.
    tTextureCommandList m_retriedTextureCommands;
    std::vector<std::unique_ptr<CVBORenderBatch>> m_vboPools[2];
    std::vector<std::unique_ptr<IRenderBatch>> m_transientBatches[2];
    // Transient batches already drawn, kept with their memory for the next frames to reuse, so
    // that steady frames stop allocating.
    std::vector<std::unique_ptr<IRenderBatch>> m_spareBatches;
    uint32_t m_recordIndex = 0;
    uint32_t m_batchIndex = 1;
    uint32_t m_vboBatchesUsed = 0;
};
