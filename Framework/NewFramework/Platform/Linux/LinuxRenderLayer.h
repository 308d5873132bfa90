#pragma once

#include "Platform/OpenGL/GLRenderLayer.h"

#include <cstdint>

class IGLView;

// The platform end of the render layer on Linux, for a window and for the headless view alike:
// keeps the view's context current on the render thread, sets the projection over the usable
// screen each frame, converts scissor rectangles to pixels and presents, letting the frame
// observers read the finished frame just before it is presented.
class CLinuxRenderLayer : public GLRenderLayer
{
public:
    void ThreadStart() override {}
    void ThreadEnd() override;
    void Init(CApp* app, IGLView* view) override;
    void BeginFrame() override;
    void EndFrame() override;
    CVec2 GetScreenSize() override;
    void RecreateBuffers() override;
    void ApplyScissorRect(const SScissorRect& rect) override;
    void QueryCapabilities() override;

    CVec2 GetPixelsPerPoint() const { return m_pixelsPerPoint; }

private:
    using DiscardFramebufferFunction = void (*)(uint32_t target, int32_t count, const uint32_t* attachments);

    void ReadDrawableSize();
    static bool AnObserverReadsNextFrame();

    IGLView* m_pView = nullptr;
    CVec2 m_pixelsPerPoint{1.0f, 1.0f};
    uint32_t m_drawableWidth = 0;
    uint32_t m_drawableHeight = 0;
    DiscardFramebufferFunction m_discardFramebuffer = nullptr;
};
