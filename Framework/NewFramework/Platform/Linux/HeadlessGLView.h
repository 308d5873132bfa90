#pragma once

#include "Platform/GLView.h"

#include <EGL/egl.h>
#include <string>

// A view without a display: an EGL surfaceless context on Mesa with an offscreen framebuffer.
// Used for tests, screenshots and automated play.
class CHeadlessGLView : public IGLView
{
public:
    // A view that does not draw every frame draws only those a frame observer reads.
    CHeadlessGLView(uint32_t width, uint32_t height, bool drawEveryFrame = true)
        : m_width(width), m_height(height), m_drawEveryFrame(drawEveryFrame)
    {
    }
    ~CHeadlessGLView() override;

    // Main thread: creates the display and the context. Returns false with a reason on failure.
    bool Create(std::string& error);

    bool MakeCurrent() override;
    void ReleaseCurrent() override;
    uint32_t TrueWidth() const override { return m_width; }
    uint32_t TrueHeight() const override { return m_height; }
    uint32_t ViewFramebuffer() const override { return m_framebuffer; }
    bool RecreateBuffers() override;
    void Present() override;
    bool DrawsEveryFrame() const override { return m_drawEveryFrame; }
    void* GetProcAddress(const char* name) override;
    std::unique_ptr<CRenderLayer> CreateRenderLayer() override;

private:
    bool CreateFramebuffer();
    void DestroyFramebuffer();

    uint32_t m_width;
    uint32_t m_height;
    bool m_drawEveryFrame;
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
    uint32_t m_framebuffer = 0;
    uint32_t m_colourBuffer = 0;
    uint32_t m_depthBuffer = 0;
};
