#pragma once

#include <mutex>
#include <string>

class CTexture;

// What the render thread's texture commands act on: the texture manager (with its loader)
// implements it and registers itself with RenderSystem::SetTextureCommandTarget. The render
// thread holds the texture lock while it carries the commands out, because the texture
// loader's thread shares that state.
class ITextureCommandTarget
{
public:
    virtual ~ITextureCommandTarget() = default;

    virtual std::recursive_mutex& GetTextureLock() = 0;
    // Starts an asynchronous load of a registered texture.
    virtual void LoadTexture(const std::string& name) = 0;
    // False while the texture's load is still queued or under way: the unload is retried.
    virtual bool UnloadTexture(const std::string& name) = 0;
    // Makes the GL texture of a texture without pixels and marks it loaded.
    virtual void CreateEmptyTexture(CTexture* texture) = 0;
    virtual void UpdateTextureData(CTexture* texture) = 0;
    // Per-frame processing after the commands (hands decoded textures to the GL uploader).
    virtual void ProcessFrame() = 0;
};
