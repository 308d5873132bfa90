#pragma once

#include "Graphics/Management/TextureLoader.h"

// The texture loader's GL uploader: creates, fills, refreshes and deletes GL textures as the
// loader reports them. Every event that reaches it comes on the render thread, with the
// context current.
class GLTextureLoader : public ITextureLoaderListener
{
public:
    void TextureEvent(eTextureLoaderEvent event, CTexture* texture) override;

    // Writes a region of level 0 of the bound texture; RGBA bytes go in the order it is stored in.
    static void WriteRegion(const CTexture& texture, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                            uint32_t format, uint32_t type, const void* pixels);
    // A new texture of one transparent pixel, stored and sampled as a loaded colour image is;
    // bound on the active unit.
    static uint32_t CreateStandInTexture();
    static void Load_PNG(CTexture* texture);
    static void Load_JPG(CTexture* texture);
    static void Load_PVR(CTexture* texture);
    static void Load_Empty(CTexture* texture);
};
