#pragma once

#include "Graphics/Render/MatrixStack.h"
#include "Graphics/Render/RenderCommands.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <map>
#include <string>

// A framebuffer drawing into a texture.
struct SFrameBuffer
{
    uint32_t framebuffer = 0;
    uint32_t texture = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasDepthStencil = false;
    uint32_t depthStencil = 0;
};

// The framebuffers that draw into textures, by key, and which one (if any) is being drawn
// into. Render thread only.
class CRenderToTexture
{
public:
    static CRenderToTexture* GetInstance();

    // The framebuffer name, or 0 (logged) when the key exists or the framebuffer is incomplete.
    uint32_t CreateFrameBuffer(const SFrameBufferSetup* setup);
    void DeleteFrameBuffer(const std::string& key);
    // Draws into the keyed framebuffer from now on; an empty key goes back to the screen.
    void SetActiveFrameBuffer(const std::string& key, const CVec2& offset, float scale,
                              CMatrixStack& projection);

    const SFrameBuffer* GetActive() const { return m_active; }
    const SFrameBuffer* Find(const std::string& key) const;
    // Forgets every framebuffer (their GL objects went with the context).
    void Clear();

private:
    CRenderToTexture() = default;

    std::map<std::string, SFrameBuffer> m_frameBuffers;
    const SFrameBuffer* m_active = nullptr;
    float m_savedViewport[4] = {};
    int32_t m_savedFrameBuffer = -1;
};
