#pragma once

#include "Graphics/Management/ReferenceCounted.h"
#include "Utilities/Images/PixelFormat.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <string>

enum eTextureType : int32_t
{
    TEXTURE_TYPE_PNG = 0,
    TEXTURE_TYPE_PVR = 1,
    TEXTURE_TYPE_JPG = 2,
    TEXTURE_TYPE_JPNG = 3,
    TEXTURE_TYPE_EMPTY = 4,
};

enum eTextureSize : int32_t
{
    TEXTURE_SIZE_NONE = 0, // an image found outside the size folders
    TEXTURE_SIZE_LOW = 1,
    TEXTURE_SIZE_HIGH = 2,
    TEXTURE_SIZE_TABLET = 3,
    TEXTURE_SIZE_ULTRA = 4,
};

enum eTextureLoadState : int32_t
{
    TEXTURE_STATE_NONE = 0,
    TEXTURE_STATE_QUEUED = 1,
    TEXTURE_STATE_LOADED = 2, // decoded, not yet handed to the uploader
    TEXTURE_STATE_READY = 3,
    TEXTURE_STATE_FAILED = 4,
    TEXTURE_STATE_CANCELLED = 5,
};

// A texture's load state. The loader's thread and the render thread write it, any thread reads it
// without a lock; every write also counts in one count over all textures, so that a reader keeping
// many states can tell from one read whether any of them may have changed since.
class CTextureLoadState
{
public:
    CTextureLoadState() = default;
    CTextureLoadState(const CTextureLoadState&) = delete;
    CTextureLoadState& operator=(const CTextureLoadState&) = delete;

    eTextureLoadState operator=(eTextureLoadState state)
    {
        m_state.store(state, std::memory_order_release);
        s_writes.fetch_add(1, std::memory_order_acq_rel);
        return state;
    }
    operator eTextureLoadState() const { return m_state.load(std::memory_order_acquire); }

    // The writes to every texture's state so far. A state read after this is at least as new as
    // every write it counts.
    static uint64_t Writes() { return s_writes.load(std::memory_order_acquire); }

private:
    std::atomic<eTextureLoadState> m_state{TEXTURE_STATE_NONE};
    static inline std::atomic<uint64_t> s_writes{0};
};

// One texture: its name and image file, the decoded pixels between loading and upload, and
// the GL texture once the render thread has made it. Registered and owned by the texture
// manager; drawn through the render manager, which binds its GL name.
class CTexture : public CReferenceCounted
{
public:
    CTexture() = default;
    ~CTexture() override { std::free(m_pixels); }
    CTexture(const CTexture&) = delete;
    CTexture& operator=(const CTexture&) = delete;

    uint32_t m_width = 0;
    uint32_t m_height = 0;
    std::string m_name;
    std::string m_path;
    eTextureType m_type = TEXTURE_TYPE_PNG;
    CTextureLoadState m_loadState;
    uint8_t* m_pixels = nullptr;   // malloc'd
    int32_t m_storageLocation = 3; // the loader's file policy: 0 Document, 1 Cache, 3 Asset, 5 External
    uint32_t m_textureId = 0;      // the GL texture name; 0 while there is none; set on the render thread
    // A pvr texture's compression code (24 or 25) from decoding to upload; written by the loader
    // under its queue lock, read by the uploader after the hand-over.
    uint32_t m_compressedFormat = 0;
    uint32_t m_dataSize = 0;
    eTextureSize m_sizeClass = TEXTURE_SIZE_LOW;
    bool m_keepPixels = false;
    bool m_premultiply = false;
    int32_t m_wrapMode = 0; // 1 repeats, anything else clamps to the edge
    // 8-bit RGBA images are kept on the GL in BGRA order where it takes that order; render
    // targets stay RGBA. Set on the render thread at upload.
    bool m_storedAsBgra = false;
    ePixelFormat m_sourceFormat = PIXEL_FORMAT_RGBA_8888;
    ePixelFormat m_targetFormat = PIXEL_FORMAT_RGBA_8888;
};
