/*
 * Two sets of lists trade places once a frame: commands are added under the record index while the
 * set under the batch index is carried out. SwapBuffers flips both indices, then recycles the
 * batches already drawn and puts postponed texture commands ahead of the newly recorded ones. A
 * load or unload owns its name string on the heap, so a path that drops one has to release it;
 * draw commands only point at their batches.
 */
#include "Graphics/Render/RenderQueue.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace
{
bool IsLoadOrUnload(const SRenderCommand& command)
{
    return command.type == TC_LOAD_TEXTURE || command.type == TC_UNLOAD_TEXTURE;
}

// The list's load or unload of the texture that the load or unload names.
tTextureCommandList::iterator FindSameTexture(tTextureCommandList& list, const SRenderCommand& command)
{
    // Reads the payload as a string, so callers check IsLoadOrUnload first; list entries get the
    // same test before their cast.
    const std::string& name = *static_cast<const std::string*>(command.payload);
    return std::find_if(list.begin(), list.end(),
                        [&](const SRenderCommand& entry) {
                            return IsLoadOrUnload(entry) &&
                                   *static_cast<const std::string*>(entry.payload) == name;
                        });
}
} // namespace

CRenderQueue* CRenderQueue::GetInstance()
{
    static CRenderQueue instance;
    return &instance;
}

CRenderQueue::~CRenderQueue()
{
    Reset();
}

void CRenderQueue::PushTextureCommand(const SRenderCommand& command)
{
    tTextureCommandList& list = m_textureCommands[m_recordIndex];
    if (IsLoadOrUnload(command))
    {
        auto earlier = FindSameTexture(list, command);
        if (earlier != list.end())
        {
            // A repeat keeps the earlier entry's place in the list. The new command's name was
            // handed over with it, so it is freed here.
            if (earlier->type == command.type)
            {
                ReleaseTextureCommand(command);
                return;
            }
            // Load A followed by unload A leaves only the unload, at the end of the list. One
            // erase is enough, since this method never adds a second entry for a name.
            ReleaseTextureCommand(*earlier);
            list.erase(earlier);
        }
    }
    list.push_back(command);
}

IRenderBatch* CRenderQueue::NewTransientBatch(const SVertexElement* format, eRenderMode mode,
                                              eRenderPrimitive primitive)
{
    // Kept under the batch index although its draw command is recorded under the other one. Made
    // in frame 1 with batch index 1, a batch stays in list 1 while frame 2 draws it, and is
    // recycled by the swap that brings index 1 back.
    auto& list = m_transientBatches[m_batchIndex];
    if (m_spareBatches.empty())
        list.push_back(std::make_unique<IRenderBatch>(format, mode, primitive));
    else
    {
        list.push_back(std::move(m_spareBatches.back()));
        m_spareBatches.pop_back();
        list.back()->Reuse(format, mode, primitive);
    }
    return list.back().get();
}

CVBORenderBatch* CRenderQueue::NextVBOBatch(const SVertexElement* format, eRenderPrimitive primitive)
{
    auto& pool = m_vboPools[m_batchIndex];
    ++m_vboBatchesUsed;
    // The raised counter is also the size the pool needs: a frame's first request makes it 1, adds
    // a batch only to an empty pool and returns element 0.
    if (m_vboBatchesUsed > pool.size())
        pool.push_back(std::make_unique<CVBORenderBatch>(format, primitive));
    return pool[m_vboBatchesUsed - 1].get();
}

void CRenderQueue::SwapBuffers()
{
    m_recordIndex = 1 - m_recordIndex;
    m_batchIndex = 1 - m_batchIndex;
    m_vboBatchesUsed = 0;
    for (auto& batch : m_vboPools[m_batchIndex])
        batch->ResetCounts();
    // These were drawn in the frame just finished.
    auto& drawn = m_transientBatches[m_batchIndex];
    std::move(drawn.begin(), drawn.end(), std::back_inserter(m_spareBatches));
    drawn.clear();
    // Has to follow the flip, as the batch index now names the list that was just recorded.
    PlaceRetriedTextureCommands(m_textureCommands[m_batchIndex]);
}

void CRenderQueue::PlaceRetriedTextureCommands(tTextureCommandList& recorded)
{
    std::erase_if(m_retriedTextureCommands,
                  [&](const SRenderCommand& retry)
                  {
                      // The predicate releases as it decides; erase_if calls it once per element,
                      // so no name is freed twice.
                      const bool overtaken =
                          IsLoadOrUnload(retry) && FindSameTexture(recorded, retry) != recorded.end();
                      if (overtaken)
                          ReleaseTextureCommand(retry);
                      return overtaken;
                  });
    recorded.insert(recorded.begin(), m_retriedTextureCommands.begin(), m_retriedTextureCommands.end());
    // Cleared without releasing, because the names now belong to the copies in the recorded list.
    m_retriedTextureCommands.clear();
}

void CRenderQueue::Reset()
{
    for (int i = 0; i < 2; ++i)
    {
        m_drawQueues[i].Release();
        ReleaseTextureCommands(m_textureCommands[i]);
        m_vboPools[i].clear();
        m_transientBatches[i].clear();
    }
    ReleaseTextureCommands(m_retriedTextureCommands);
    m_spareBatches.clear();
    m_recordIndex = 0;
    m_batchIndex = 1;
    m_vboBatchesUsed = 0;
}
