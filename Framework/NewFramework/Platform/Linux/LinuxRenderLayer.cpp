/*
 * Drives an OpenGL ES context through a view: Init sets up shaders and state, then each frame runs
 * from BeginFrame to EndFrame, with scissor rectangles converted in between. Init sets m_ready
 * only when the context could be made current, and the frame, scissor and buffer methods return at
 * once without it. Sizes exist in two units, drawable pixels and screen points; BeginFrame
 * computes the ratio between them that ApplyScissorRect relies on. Observers are called on both
 * sides of the present.
 */
#include "Platform/Linux/LinuxRenderLayer.h"

#include "BaseApplication/App.h"
#include "Graphics/FrameObserver.h"
#include "Graphics/Render/RenderSystem.h"
#include "Graphics/Render/RenderToTexture.h"
#include "Graphics/Shaders/ShaderManager.h"
#include "Platform/GLView.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <algorithm>
#include <cstring>

void CLinuxRenderLayer::Init(CApp* app, IGLView* view)
{
    m_pView = view;
    if (!view || !view->MakeCurrent())
    {
        SKY_LOG("The render layer has no usable GL context; frames will not be drawn");
        return;
    }
    m_ready = true;
    // Needs the context made current above, as do the version query and the shader set-up that
    // follow.
    QueryCapabilities();
    int32_t major = 0, minor = 0;
    GetGLVersion(major, minor);
    m_shaderManager = std::make_unique<CShaderManager>(app, StringHelper::Format("%d.%d", major, minor));
    // The built-in shaders are registered before SetShader and PrepareProgram look them up by the
    // hash of their name.
    for (const char* name : CShaderManager::BuiltinNames)
    {
        std::string vertexSource, fragmentSource;
        CShaderManager::GetBuiltinSources(name, vertexSource, fragmentSource);
        m_shaderManager->AddShader(name, vertexSource, fragmentSource);
    }
    SetShader(StringHelper::HashFNV1a(CShaderManager::DefaultName));

    glBindFramebuffer(GL_FRAMEBUFFER, view->ViewFramebuffer());
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    SetBlendState(PlainAlphaBlend);
    glDisable(GL_DEPTH_TEST);
    for (const char* name : CShaderManager::EverydayBuiltinNames)
        PrepareProgram(StringHelper::HashFNV1a(name));
    // The size is read for the viewport, and the buffer cleared above is presented once so that
    // something defined is on screen before the first real frame.
    ReadDrawableSize();
    view->Present();
}

void CLinuxRenderLayer::ThreadEnd()
{
    if (!m_ready)
        return;
    // The render targets are cleared while the context is still current, because GL calls need
    // one.
    CRenderToTexture::GetInstance()->Clear();
    m_pView->ReleaseCurrent();
}

void CLinuxRenderLayer::QueryCapabilities()
{
    GLint maxTextureSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    CScreenInfo::GetInstance()->maxTextureSize = maxTextureSize;
    GLint activeTexture = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &activeTexture);
    // GL reports the active unit as an enum: GL_TEXTURE0 + 3 becomes unit 3.
    m_activeTextureUnit = activeTexture - GL_TEXTURE0;
    s_nonPowerOfTwo = true;
    SetDrawPartVertices(DrawPartVerticesFor(reinterpret_cast<const char*>(glGetString(GL_RENDERER))));
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // The function is looked up only when the driver lists the extension. Otherwise the pointer
    // stays null, and EndFrame skips the discard.
    if (extensions && std::strstr(extensions, "GL_EXT_discard_framebuffer"))
        m_discardFramebuffer =
            reinterpret_cast<DiscardFramebufferFunction>(m_pView->GetProcAddress("glDiscardFramebufferEXT"));
}

void CLinuxRenderLayer::ReadDrawableSize()
{
    m_drawableWidth = m_pView->TrueWidth();
    m_drawableHeight = m_pView->TrueHeight();
    glViewport(0, 0, static_cast<GLsizei>(m_drawableWidth), static_cast<GLsizei>(m_drawableHeight));
}

CVec2 CLinuxRenderLayer::GetScreenSize()
{
    const float scale = m_screenInfo.contentScale;
    // With a content scale of 2, a view 1920 pixels wide is 960 points wide. A scale of zero or
    // less counts as 1, which avoids a division by zero.
    const float pointsPerPixel = scale > 0.0f ? 1.0f / scale : 1.0f;
    return {static_cast<float>(m_pView->TrueWidth()) * pointsPerPixel,
            static_cast<float>(m_pView->TrueHeight()) * pointsPerPixel};
}

void CLinuxRenderLayer::RecreateBuffers()
{
    if (!m_ready)
        return;
    m_pView->RecreateBuffers();
    // The view may have a different framebuffer and size after recreating its buffers, so both are
    // taken again.
    glBindFramebuffer(GL_FRAMEBUFFER, m_pView->ViewFramebuffer());
    ReadDrawableSize();
}

void CLinuxRenderLayer::BeginFrame()
{
    if (!m_ready)
        return;
    m_pView->MakeCurrent();
    glBindFramebuffer(GL_FRAMEBUFFER, m_pView->ViewFramebuffer());
    // A view that does not draw every frame still does so when an observer is about to read the
    // result; otherwise even the clear is skipped.
    m_frameShown = m_pView->DrawsEveryFrame() || AnObserverReadsNextFrame();
    if (m_frameShown)
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    m_projection.GetCurrent().SetIdentity();

    const CVec2 size = GetScreenSize();
    const CScreenInfo& info = m_screenInfo;
    // A view without a size keeps the previous ratio instead of dividing by zero.
    if (size.x > 0.0f && size.y > 0.0f)
        m_pixelsPerPoint = {static_cast<float>(m_drawableWidth) / size.x,
                            static_cast<float>(m_drawableHeight) / size.y};
    // Screen points, y downward, (0, 0) at the top-left of the usable area.
    const float left = static_cast<float>(info.width - info.fullWidth) * 0.5f;
    // With a usable height of 600 inside a full height of 640, top is -20 and the bottom edge 620,
    // so point 0 falls 20 points below the screen's upper edge.
    const float top = static_cast<float>(info.height - info.fullHeight) * 0.5f;
    // Passing the larger y as the bottom is what makes y grow downward.
    m_projection.GetCurrent().SetOrtho(left, left + static_cast<float>(info.fullWidth),
                                       top + static_cast<float>(info.fullHeight), top, 10.0f, -10.0f);
    UpdateModelViewProj(nullptr);
    GLRenderLayer::BeginFrame();
}

bool CLinuxRenderLayer::AnObserverReadsNextFrame()
{
    const auto observers = RenderSystem::GetFrameObservers();
    // any_of stops at the first observer that says yes, so ReadsNextFrame may not be called on the
    // ones after it.
    return std::any_of(observers.begin(), observers.end(),
                       [](IFrameObserver* observer) { return observer->ReadsNextFrame(); });
}

void CLinuxRenderLayer::EndFrame()
{
    if (!m_ready)
        return;
    GLRenderLayer::EndFrame();
    const uint32_t framebuffer = m_pView->ViewFramebuffer();
    const auto observers = RenderSystem::GetFrameObservers();
    // Observers run before the discard below, while the depth and stencil contents are still
    // defined, and before presenting, after which the colour buffer may no longer hold the frame.
    for (IFrameObserver* observer : observers)
        observer->BeforePresent(framebuffer, m_drawableWidth, m_drawableHeight);
    if (m_discardFramebuffer)
    {
        // The default framebuffer names its buffers, an offscreen one its attachments.
        const uint32_t attachments[2] = {framebuffer ? uint32_t(GL_DEPTH_ATTACHMENT) : uint32_t(GL_DEPTH_EXT),
                                         framebuffer ? uint32_t(GL_STENCIL_ATTACHMENT) : uint32_t(GL_STENCIL_EXT)};
        m_discardFramebuffer(GL_FRAMEBUFFER, 2, attachments);
    }
    m_pView->Present();
    for (IFrameObserver* observer : observers)
        observer->AfterPresent();
}

void CLinuxRenderLayer::ApplyScissorRect(const SScissorRect& rect)
{
    if (!m_ready)
        return;
    glEnable(GL_SCISSOR_TEST);
    const CScreenInfo& info = m_screenInfo;
    // The insets move the rectangle from the usable area to the full screen, matching the offsets
    // of the projection in BeginFrame.
    const int32_t insetX = (info.fullWidth - info.width) / 2;
    const int32_t insetY = (info.fullHeight - info.height) / 2;
    // GL's origin is the bottom-left corner.
    int32_t x0 = static_cast<int32_t>(m_pixelsPerPoint.x * (rect.x + static_cast<float>(insetX)));
    // The rectangle's lower edge becomes y0. With a full height of 640, an inset of 20, 2 pixels
    // per point, rect.y 10 and rect.h 100, y0 is 2 * (640 - 130) = 1020 and y1 is 1220.
    int32_t y0 = static_cast<int32_t>(m_pixelsPerPoint.y * (static_cast<float>(info.fullHeight) -
                                                            (rect.y + static_cast<float>(insetY) + rect.h)));
    int32_t x1 = static_cast<int32_t>(static_cast<float>(x0) + rect.w * m_pixelsPerPoint.x);
    int32_t y1 = static_cast<int32_t>(static_cast<float>(y0) + rect.h * m_pixelsPerPoint.y);
    const int32_t width = static_cast<int32_t>(m_drawableWidth),
                  height = static_cast<int32_t>(m_drawableHeight);
    // Clamping the edges, not the size, cuts off just the part outside: x from -40 to 100 becomes
    // 0 to 100. A rectangle wholly outside ends up with size zero.
    x0 = std::clamp(x0, 0, width);
    x1 = std::clamp(x1, 0, width);
    y0 = std::clamp(y0, 0, height);
    y1 = std::clamp(y1, 0, height);
    if (const SFrameBuffer* target = CRenderToTexture::GetInstance()->GetActive())
    {
        // While a render target is active, screen pixels are scaled to its own. A 512 pixel wide
        // target for a 2048 pixel wide screen gives 0.25, so x0 = 400 becomes 100. The width alone
        // sets the factor for both axes.
        const float factor =
            static_cast<float>(target->width) / (m_pixelsPerPoint.x * static_cast<float>(info.fullWidth));
        x0 = static_cast<int32_t>(static_cast<float>(x0) * factor);
        y0 = static_cast<int32_t>(static_cast<float>(y0) * factor);
        x1 = static_cast<int32_t>(static_cast<float>(x1) * factor);
        y1 = static_cast<int32_t>(static_cast<float>(y1) * factor);
    }
    glScissor(x0, y0, x1 - x0, y1 - y0);
}
