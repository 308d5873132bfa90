/*
 * Sets up OpenGL ES 2 drawing without a window: an EGL context with no surface, and a framebuffer
 * object that takes the place of the window's buffers. Create opens the display and the context
 * and has to succeed before MakeCurrent, which binds the context and builds the framebuffer if
 * there is none. ReleaseCurrent undoes this in reverse, because GL objects can be deleted only
 * while their context is current. A handle of zero marks a GL object that does not exist.
 */
#include "Platform/Linux/HeadlessGLView.h"

#include "Platform/Linux/LinuxRenderLayer.h"
#include "Utilities/Logger.h"

#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#ifndef EGL_PLATFORM_SURFACELESS_MESA
#define EGL_PLATFORM_SURFACELESS_MESA 0x31DD
#endif

// The display stays initialised: it is one per process, and terminating it would end the
// contexts of every other view on it (and unload the driver under them).
CHeadlessGLView::~CHeadlessGLView()
{
    // The context shares no objects with another, so a framebuffer still left in it goes with it.
    if (m_context != EGL_NO_CONTEXT)
        eglDestroyContext(m_display, m_context);
}

bool CHeadlessGLView::Create(std::string& error)
{
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
    {
        error = "EGL has no eglGetPlatformDisplayEXT";
        return false;
    }
    m_display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (m_display == EGL_NO_DISPLAY || !eglInitialize(m_display, nullptr, nullptr))
    {
        error = "cannot open the surfaceless EGL display";
        // Forgets a display that would not initialise, so no later call is made on it.
        m_display = EGL_NO_DISPLAY;
        return false;
    }
    eglBindAPI(EGL_OPENGL_ES_API);
    // EGL looks for window-capable configurations unless told otherwise; EGL_DONT_CARE lifts that
    // filter, since this view has no window.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_DONT_CARE, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig also succeeds when nothing matches, so the count has to be checked as well.
    if (!eglChooseConfig(m_display, configAttributes, &config, 1, &count) || count < 1)
    {
        error = "no EGL configuration for OpenGL ES 2";
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    m_context = eglCreateContext(m_display, config, EGL_NO_CONTEXT, contextAttributes);
    if (m_context == EGL_NO_CONTEXT)
    {
        error = "cannot create an OpenGL ES 2 context";
        return false;
    }
    return true;
}

std::unique_ptr<CRenderLayer> CHeadlessGLView::CreateRenderLayer() { return std::make_unique<CLinuxRenderLayer>(); }

void* CHeadlessGLView::GetProcAddress(const char* name)
{
    return reinterpret_cast<void*>(eglGetProcAddress(name));
}

bool CHeadlessGLView::MakeCurrent()
{
    if (!eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context))
    {
        SKY_LOG("eglMakeCurrent failed: 0x%x", eglGetError());
        return false;
    }
    // The framebuffer outlives repeated calls and is built again only after ReleaseCurrent or a
    // failed creation has set it to zero.
    return m_framebuffer != 0 || CreateFramebuffer();
}

void CHeadlessGLView::ReleaseCurrent()
{
    DestroyFramebuffer();
    eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

// Nothing swaps an offscreen framebuffer, so the frame is handed to the driver here as a swap
// would: a software rasteriser otherwise gathers frame after frame into one batch, holding their
// memory and drawing them all at once in a later frame.
void CHeadlessGLView::Present()
{
    glFlush();
}

// Needs the context current. The size stays the same; only the GL objects, and so their contents,
// are new.
bool CHeadlessGLView::RecreateBuffers()
{
    DestroyFramebuffer();
    return CreateFramebuffer();
}

bool CHeadlessGLView::CreateFramebuffer()
{
    glGenFramebuffers(1, &m_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, m_framebuffer);
    glGenRenderbuffers(1, &m_colourBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_colourBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8_OES, static_cast<GLsizei>(m_width),
                          static_cast<GLsizei>(m_height));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colourBuffer);
    glGenRenderbuffers(1, &m_depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, static_cast<GLsizei>(m_width),
                          static_cast<GLsizei>(m_height));
    // OpenGL ES 2 has no combined depth and stencil attachment point, so the one packed buffer is
    // attached to both.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_depthBuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthBuffer);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        SKY_LOG("Framebuffer creation failed");
        DestroyFramebuffer();
        return false;
    }
    return true;
}

void CHeadlessGLView::DestroyFramebuffer()
{
    if (m_framebuffer)
        glDeleteFramebuffers(1, &m_framebuffer);
    if (m_colourBuffer)
        glDeleteRenderbuffers(1, &m_colourBuffer);
    if (m_depthBuffer)
        glDeleteRenderbuffers(1, &m_depthBuffer);
    // The zeros let MakeCurrent see that it has to build again, and make a second call harmless.
    m_framebuffer = m_colourBuffer = m_depthBuffer = 0;
}
