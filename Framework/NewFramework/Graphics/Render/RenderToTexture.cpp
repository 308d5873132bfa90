/*
 * Wraps existing textures in framebuffers stored by key, and redirects drawing into one of them
 * and back. Activating a target saves the viewport and framebuffer in use, then pushes a
 * projection fitted to the texture; activating the empty key undoes this. The active pointer tells
 * whether there is saved state to return to, so pushes and pops of the projection stack depend on
 * it. The calls go directly to OpenGL ES and need its context current on the calling thread.
 */
#include "Graphics/Render/RenderToTexture.h"

#include "Graphics/Management/Texture.h"
#include "Platform/Core.h"
#include "Utilities/Logger.h"

#include <GLES2/gl2.h>

namespace
{
void DeleteGLObjects(SFrameBuffer& entry)
{
    // The colour texture is left alone: it came from the caller's CTexture, and only the
    // framebuffer and the optional renderbuffer were generated here.
    glDeleteFramebuffers(1, &entry.framebuffer);
    if (entry.depthStencil)
        glDeleteRenderbuffers(1, &entry.depthStencil);
}
} // namespace

CRenderToTexture* CRenderToTexture::GetInstance()
{
    static CRenderToTexture instance;
    return &instance;
}

uint32_t CRenderToTexture::CreateFrameBuffer(const SFrameBufferSetup* setup)
{
    const double start = CCore::GetTime();
    if (m_frameBuffers.count(setup->key))
    {
        SKY_LOG("Framebuffer with key '%s' already exists.", setup->key);
        return 0;
    }
    const CTexture& texture = *setup->texture;
    SFrameBuffer entry;
    entry.texture = texture.m_textureId;
    entry.width = texture.m_width;
    entry.height = texture.m_height;
    entry.hasDepthStencil = setup->depthStencil;

    // Remembers the current binding so that a framebuffer can be made in the middle of other
    // drawing without redirecting it.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glGenFramebuffers(1, &entry.framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, entry.framebuffer);
    if (entry.hasDepthStencil)
    {
        // One packed buffer serves both depth and stencil, so it is attached twice below; OpenGL
        // ES 2 has no combined attachment point. It takes the texture's size because ES 2 requires
        // attachments of equal dimensions.
        glGenRenderbuffers(1, &entry.depthStencil);
        glBindRenderbuffer(GL_RENDERBUFFER, entry.depthStencil);
        // GL_DEPTH24_STENCIL8_OES
        glRenderbufferStorage(GL_RENDERBUFFER, 0x88F0, static_cast<GLsizei>(entry.width),
                              static_cast<GLsizei>(entry.height));
    }
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, entry.texture, 0);
    if (entry.depthStencil)
    {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, entry.depthStencil);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, entry.depthStencil);
    }
    // The status is that of the bound framebuffer, so it is read before the old binding returns.
    // Restoring before the test covers the failure path too.
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (status != GL_FRAMEBUFFER_COMPLETE)
    {
        SKY_LOG(
            "Failed to create framebuffer with '%s' (%d) with texture ID (%d) in %fs. Error status: 0x%X.",
            setup->key, entry.framebuffer, entry.texture, CCore::GetTime() - start, status);
        // Nothing has been stored yet, so after a failure the key stays free for another attempt.
        // The caller sees 0, as it does for a key already in use.
        DeleteGLObjects(entry);
        return 0;
    }
    m_frameBuffers[setup->key] = entry;
    return entry.framebuffer;
}

void CRenderToTexture::DeleteFrameBuffer(const std::string& key)
{
    auto found = m_frameBuffers.find(key);
    if (found == m_frameBuffers.end())
    {
        SKY_LOG("Could not find a frame buffer with name '%s'.", key);
        return;
    }
    DeleteGLObjects(found->second);
    if (m_active == &found->second)
        m_active = nullptr;
    m_frameBuffers.erase(found);
}

const SFrameBuffer* CRenderToTexture::Find(const std::string& key) const
{
    auto found = m_frameBuffers.find(key);
    // Points at the stored entry itself, not a copy, so the result must not be used after that
    // entry is deleted or cleared.
    return found != m_frameBuffers.end() ? &found->second : nullptr;
}

void CRenderToTexture::SetActiveFrameBuffer(const std::string& key, const CVec2& offset, float scale,
                                            CMatrixStack& projection)
{
    if (key.empty())
    {
        // Without an active target there is no pushed projection to pop and no saved viewport to
        // restore, so the call changes nothing.
        if (!m_active)
        {
            SKY_LOG("Deactivating RTT failed, no RTT currently active.");
            return;
        }
        projection.Pop();
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(m_savedFrameBuffer));
        glViewport(static_cast<GLint>(m_savedViewport[0]), static_cast<GLint>(m_savedViewport[1]),
                   static_cast<GLsizei>(m_savedViewport[2]), static_cast<GLsizei>(m_savedViewport[3]));
        m_active = nullptr;
        return;
    }
    const SFrameBuffer* entry = Find(key);
    // An unknown key leaves the current target, viewport and projection as they were.
    if (!entry)
    {
        SKY_LOG("Could not find a framebuffer with name '%s'.", key);
        return;
    }
    // Going straight from target A to target B drops A's projection but keeps the state saved
    // before A. The empty key then returns to the original framebuffer, not to A, and the stack
    // stays one level deeper throughout.
    if (m_active)
        projection.Pop();
    else
    {
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        for (int i = 0; i < 4; ++i)
            m_savedViewport[i] = static_cast<float>(viewport[i]);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &m_savedFrameBuffer);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, entry->framebuffer);
    glViewport(0, 0, static_cast<GLsizei>(entry->width), static_cast<GLsizei>(entry->height));
    projection.Push();
    CMatrix ortho;
    // The scale sets how many units span the texture: a width of 512 with scale 2 maps 1024 units
    // onto 512 pixels, so content is drawn at half size.
    ortho.SetOrtho(0.0f, static_cast<float>(entry->width) * scale, 0.0f,
                   static_cast<float>(entry->height) * scale, 100.0f, -100.0f);
    CMatrix translation;
    translation.Translate2D(offset);
    projection.GetCurrent() = ortho * translation;
    m_active = entry;
}

void CRenderToTexture::Clear()
{
    for (auto& [key, entry] : m_frameBuffers)
        DeleteGLObjects(entry);
    m_frameBuffers.clear();
    // With no active target, the next activation saves the viewport and framebuffer afresh.
    m_active = nullptr;
    m_savedFrameBuffer = -1;
}
