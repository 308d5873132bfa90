#include "Platform/Linux/SdlGLView.h"

#include "Platform/Linux/LinuxRenderLayer.h"
#include "Utilities/Logger.h"

#include <GLES2/gl2.h>

CSdlGLView::~CSdlGLView()
{
    if (m_context)
        SDL_GL_DeleteContext(m_context);
    if (m_window)
        SDL_DestroyWindow(m_window);
}

bool CSdlGLView::Create(const std::string& title, uint32_t width, uint32_t height,
                        const std::optional<std::pair<int32_t, int32_t>>& position, std::string& error)
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    // Nothing drawn into the window tests depth or stencil (a render target brings its own), and
    // a window without those buffers lets a software rasteriser take its faster 2D paths.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // Loaded once more than the windows need, so that the driver stays for the life of the
    // process rather than going with the last window.
    if (SDL_GL_LoadLibrary(nullptr) != 0)
    {
        error = SDL_GetError();
        return false;
    }
    const int x = position ? position->first : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    const int y = position ? position->second : static_cast<int>(SDL_WINDOWPOS_CENTERED);
    m_window = SDL_CreateWindow(title.c_str(), x, y, static_cast<int>(width), static_cast<int>(height),
                                SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!m_window)
    {
        error = SDL_GetError();
        return false;
    }
    m_context = SDL_GL_CreateContext(m_window);
    if (!m_context)
    {
        error = SDL_GetError();
        return false;
    }
    // The render thread takes the context over.
    SDL_GL_MakeCurrent(m_window, nullptr);
    UpdateDrawableSize();
    return true;
}

void CSdlGLView::UpdateDrawableSize()
{
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(m_window, &w, &h);
    m_drawableWidth = static_cast<uint32_t>(w > 0 ? w : 0);
    m_drawableHeight = static_cast<uint32_t>(h > 0 ? h : 0);
}

float CSdlGLView::GetPixelScale() const
{
    int windowWidth = 0, windowHeight = 0;
    SDL_GetWindowSize(m_window, &windowWidth, &windowHeight);
    return windowWidth > 0 ? static_cast<float>(m_drawableWidth) / static_cast<float>(windowWidth) : 1.0f;
}

std::unique_ptr<CRenderLayer> CSdlGLView::CreateRenderLayer() { return std::make_unique<CLinuxRenderLayer>(); }

bool CSdlGLView::MakeCurrent()
{
    if (SDL_GL_GetCurrentContext() == m_context)
        return true;
    if (SDL_GL_MakeCurrent(m_window, m_context) != 0)
    {
        SKY_LOG("Cannot make the window's GL context current: %s", SDL_GetError());
        return false;
    }
    m_verticalSync = SDL_GL_SetSwapInterval(1) == 0;
    if (!m_verticalSync)
        SKY_LOG("No vertical sync: %s", SDL_GetError());
    return true;
}

// SDL's offscreen driver draws into a pixel buffer, whose swap does nothing: the flush hands the
// frame to the driver as a window's swap would, so that a software rasteriser does not gather
// frame after frame into one batch.
void CSdlGLView::Present()
{
    glFlush();
    SDL_GL_SwapWindow(m_window);
}

double CSdlGLView::RefreshRate() const
{
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(m_window);
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0)
        return 0.0;
    return mode.refresh_rate;
}

void CSdlGLView::ReleaseCurrent() { SDL_GL_MakeCurrent(m_window, nullptr); }
