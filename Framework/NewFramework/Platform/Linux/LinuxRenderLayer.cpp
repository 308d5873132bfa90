#include "Platform/Linux/LinuxRenderLayer.h"

#include "Graphics/FrameObserver.h"
#include "Graphics/RenderSystem.h"
#include "Platform/GLView.h"
#include "Utilities/Logger.h"

#include <GLES2/gl2.h>

void CLinuxRenderLayer::Init(CApp* app, IGLView* view)
{
    m_pView = view;
    m_ready = view && view->MakeCurrent();
    if (!m_ready)
        SKY_LOG("The render layer has no usable GL context; frames will not be drawn");
}

void CLinuxRenderLayer::ThreadEnd()
{
    if (m_ready)
        m_pView->ReleaseCurrent();
}

void CLinuxRenderLayer::BeginFrame()
{
    if (!m_ready)
        return;
    glBindFramebuffer(GL_FRAMEBUFFER, m_pView->ViewFramebuffer());
    glViewport(0, 0, static_cast<GLsizei>(m_pView->TrueWidth()), static_cast<GLsizei>(m_pView->TrueHeight()));
    glClearColor(0.39f, 0.71f, 0.93f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void CLinuxRenderLayer::EndFrame()
{
    if (!m_ready)
        return;
    const auto observers = RenderSystem::GetFrameObservers();
    for (IFrameObserver* observer : observers)
        observer->BeforePresent(m_pView->ViewFramebuffer(), m_pView->TrueWidth(), m_pView->TrueHeight());
    m_pView->Present();
    for (IFrameObserver* observer : observers)
        observer->AfterPresent();
}
