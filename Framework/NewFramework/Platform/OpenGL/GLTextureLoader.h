#pragma once

#include "Graphics/Management/TextureLoader.h"

// The texture loader's GL uploader: creates, fills, refreshes and deletes GL textures as the
// loader reports them. Every event that reaches it comes on the render thread, with the
// context current.
class GLTextureLoader : public ITextureLoaderListener
{
public:
    void TextureEvent(eTextureLoaderEvent event, CTexture* texture) override;

    static void Load_PNG(CTexture* texture);
    static void Load_JPG(CTexture* texture);
    static void Load_PVR(CTexture* texture);
    static void Load_Empty(CTexture* texture);
};
