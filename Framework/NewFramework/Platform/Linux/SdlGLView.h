#pragma once

#include "Platform/GLView.h"

#include <SDL.h>
#include <atomic>
#include <optional>
#include <string>
#include <utility>

// A desktop window with an OpenGL ES 2 context. The context is made on the main thread and
// handed to the render thread; the swap is synchronised to the display where the driver lets it.
class CSdlGLView : public IGLView
{
public:
    ~CSdlGLView() override;

    // Main thread: opens the window (size in window units; at the top-left corner given, or
    // centred) and creates the context.
    bool Create(const std::string& title, uint32_t width, uint32_t height,
                const std::optional<std::pair<int32_t, int32_t>>& position, std::string& error);
    // Main thread: refreshes the drawable size after the window changed.
    void UpdateDrawableSize();

    SDL_Window* GetWindow() const { return m_window; }
    // Drawable pixels per window unit.
    float GetPixelScale() const;

    bool MakeCurrent() override;
    void ReleaseCurrent() override;
    uint32_t TrueWidth() const override { return m_drawableWidth; }
    uint32_t TrueHeight() const override { return m_drawableHeight; }
    uint32_t ViewFramebuffer() const override { return 0; }
    bool RecreateBuffers() override { return true; }
    void Present() override;
    bool HasVerticalSync() const override { return m_verticalSync; }
    double RefreshRate() const override;
    void* GetProcAddress(const char* name) override { return SDL_GL_GetProcAddress(name); }
    std::unique_ptr<CRenderLayer> CreateRenderLayer() override;

private:
    SDL_Window* m_window = nullptr;
    SDL_GLContext m_context = nullptr;
    std::atomic<uint32_t> m_drawableWidth{0};
    std::atomic<uint32_t> m_drawableHeight{0};
    // Set on the render thread as it takes the context, read by the frame loop.
    std::atomic<bool> m_verticalSync{false};
};
