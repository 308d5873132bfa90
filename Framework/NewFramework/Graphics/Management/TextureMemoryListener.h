#pragma once

#include "Graphics/Management/TextureLoader.h"
#include "Utilities/MemoryTracker.h"

// Counts texture bytes in the memory tracker as the loader loads and unloads them.
class CTextureMemoryListener : public ITextureLoaderListener
{
public:
    explicit CTextureMemoryListener(CMemoryTracker& tracker) : m_tracker(tracker) {}

    void TextureEvent(eTextureLoaderEvent event, CTexture* texture) override
    {
        if (texture)
            m_tracker.CountTextureEvent(event, texture->m_dataSize);
    }

private:
    CMemoryTracker& m_tracker;
};
