/*
 * Carries out recorded render and texture commands with OpenGL ES 2 calls. Draw walks a command
 * list and Carry sends each command, by its type, to the method that changes GL state or draws;
 * ExecuteTextureCommands does the same for texture work. Several members mirror GL state (enabled
 * attributes, blending, depth writes, culling, active texture unit), so GL must not be changed
 * behind them without being put back. Projection, transform and scissor stacks shape what later
 * commands draw, which makes the order of commands part of their meaning. The mapping functions at
 * the end turn engine values into GL ones.
 */
#include "Platform/OpenGL/GLRenderLayer.h"

#include "Events/EventManager.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Render/RenderBatch.h"
#include "Graphics/Render/RenderEvents.h"
#include "Graphics/Render/RenderQueue.h"
#include "Graphics/Render/RenderToTexture.h"
#include "Graphics/Render/TextureCommandTarget.h"
#include "Graphics/Render/VertexFormat.h"
#include "Graphics/Shaders/ShaderManager.h"
#include "Platform/OpenGL/GLTextureLoader.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"
#include "Utilities/VersionNumber.h"

#include <GLES2/gl2.h>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>

bool GLRenderLayer::s_nonPowerOfTwo = false;
// The blending a new GL context starts with: off, source times one plus destination times zero.
const SBlendState GLRenderLayer::ContextBlend{false, GL_ONE, GL_ZERO, GL_FUNC_ADD};
// With a source alpha of 1 this gives source * 1 + destination * 0, the source itself, which is
// why BlendsBatch may leave blending off for opaque batches.
const SBlendState GLRenderLayer::PlainAlphaBlend{true, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD};

namespace
{
constexpr int32_t MaxVersionPart = 9999;
// Indexed by the engine's number, so the order counts: 3 is GL_LEQUAL. ToggleState checks that an
// index is below 8 before it looks here or in the table below.
constexpr GLenum ComparisonFunctions[8] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                           GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
constexpr GLenum StencilOperations[8] = {GL_KEEP,      GL_ZERO, GL_REPLACE,   GL_INCR,
                                         GL_INCR_WRAP, GL_DECR, GL_DECR_WRAP, GL_INVERT};

// One engine value and its GL value.
template <typename Enum> struct SMapping
{
    Enum from;
    GLenum to;
};

// The GL value of an engine value; outside the table, the message (when there is one) is
// logged with the value and the fallback is used.
template <typename Enum, size_t N>
GLenum Map(Enum value, const SMapping<Enum> (&table)[N], GLenum fallback, const char* message)
{
    for (const SMapping<Enum>& entry : table)
        if (entry.from == value)
            return entry.to;
    // A null message makes the fallback silent, as PrimitiveToGLMode wants it.
    if (message)
        SKY_LOG(message, static_cast<uint32_t>(value));
    return fallback;
}

void SetCapability(GLenum capability, bool on)
{
    on ? glEnable(capability) : glDisable(capability);
}

void SetBlending(bool on)
{
    SetCapability(GL_BLEND, on);
}

void SetDepthWrites(bool on)
{
    glDepthMask(on ? GL_TRUE : GL_FALSE);
}

// A GL switch set as one draw needs it, and back to the render states' setting after the draw.
class CDrawSwitch
{
public:
    // GL is touched when the two settings differ and otherwise left alone. With render states on
    // and a draw that needs off, the constructor switches off and the destructor on again.
    CDrawSwitch(void (*set)(bool), bool renderStates, bool draw)
        : m_set(set), m_renderStates(renderStates), m_switched(renderStates != draw)
    {
        if (m_switched)
            m_set(draw);
    }
    ~CDrawSwitch()
    {
        if (m_switched)
            m_set(m_renderStates);
    }
    // A copy would put the setting back a second time, perhaps in the middle of a later draw.
    CDrawSwitch(const CDrawSwitch&) = delete;
    CDrawSwitch& operator=(const CDrawSwitch&) = delete;

private:
    void (*m_set)(bool);
    bool m_renderStates;
    bool m_switched;
};

float FloatFromBits(uint32_t bits)
{
    float value;
    // Copies the bit pattern rather than converting the number: 0x3F800000 becomes 1.0, not
    // 1065353216.0.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The whole screen in points, centred on the usable area.
SScissorRect WholeScreen(const CScreenInfo& info)
{
    // The origin is the corner of the usable area, so the screen may begin at a negative position:
    // a usable width of 1000 in a full width of 1200 gives x = -100 and w = 1200.
    return {static_cast<float>(info.width - info.fullWidth) / 2.0f,
            static_cast<float>(info.height - info.fullHeight) / 2.0f, static_cast<float>(info.fullWidth),
            static_cast<float>(info.fullHeight)};
}
} // namespace

// Changes just the arrays that differ from the last call. With 0b011 enabled and a mask of 0b101,
// array 1 goes off, array 2 comes on and array 0 is not touched. An array switched elsewhere would
// make the stored mask wrong.
void GLRenderLayer::SetEnabledAttributes(uint32_t mask)
{
    for (GLuint index = 0; index < ATTRIBUTE_COUNT; ++index)
    {
        const uint32_t bit = 1u << index;
        if ((m_enabledAttributes & bit) && !(mask & bit))
            glDisableVertexAttribArray(index);
        else if (!(m_enabledAttributes & bit) && (mask & bit))
            glEnableVertexAttribArray(index);
    }
    m_enabledAttributes = mask;
}

void GLRenderLayer::UpdateModelViewProj(SShaderProgram* shader)
{
    // The transform is applied to a vertex first and the projection second. The product is stored
    // as a parameter of the shader, if that shader has the built-in one.
    m_modelViewProj = m_projection.GetCurrent() * m_transform.GetCurrent();
    if (SShaderParameter* parameter = CShaderManager::GetBuiltinParameter(shader))
        CShaderManager::SetParameterValue(parameter, m_modelViewProj.m, sizeof(m_modelViewProj.m), 0);
}

void GLRenderLayer::BeginFrame()
{
    glEnable(GL_SCISSOR_TEST);
    // The whole screen becomes the bottom entry of the stack, so every rectangle pushed on top of
    // it is cut to the screen.
    ResetScissorToScreen();
}

void GLRenderLayer::EndFrame()
{
    // PopScissor, on its last entry, and SetRenderTarget, for a texture, have already switched the
    // test off when they emptied the stack.
    if (m_scissorStack.empty())
        return;
    m_scissorStack.clear();
    glDisable(GL_SCISSOR_TEST);
}

void GLRenderLayer::ResetScissorToScreen()
{
    m_scissorStack.clear();
    m_scissorStack.push_back(WholeScreen(m_screenInfo));
    ApplyScissorRect(m_scissorStack.back());
}

void GLRenderLayer::Draw(CRenderCommandList* queue)
{
    if (m_ready)
        for (const SRenderCommand& command : *queue)
            Carry(command);
    // Carried out, or dropped without a context to carry them out.
    queue->Clear();
}

void GLRenderLayer::Carry(const SRenderCommand& command)
{
    // The type alone says what the payload points to, so a command recorded with the wrong type
    // would be read as the wrong structure.
    void* p = command.payload;
    switch (command.type)
    {
    case RC_DRAW_BATCH:
        DrawBatch(static_cast<IRenderBatch*>(p));
        break;
    case RC_BIND_TEXTURE:
        BindTexture(*static_cast<SBindTextureCommand*>(p));
        break;
    case RC_PUSH_SCISSOR:
        PushScissor(*static_cast<SScissorCommand*>(p));
        break;
    case RC_POP_SCISSOR:
        PopScissor();
        break;
    case RC_RECREATE_BUFFERS:
        RecreateBuffers();
        break;
    case RC_PLATFORM_DATA:
        HandlePlatformData(p);
        break;
    case RC_PLATFORM_FLAG:
        SetPlatformFlag(*static_cast<uint8_t*>(p));
        break;
    case RC_TOGGLE_STATE:
    {
        const auto& toggle = *static_cast<SToggleStateCommand*>(p);
        ToggleState(toggle.state, toggle.value);
        break;
    }
    case RC_ADD_SHADER:
    {
        const auto& add = *static_cast<SAddShaderCommand*>(p);
        const std::string name(add.name);
        // The id is the hash of the name, so it can be worked out here without asking the shader
        // manager.
        const size_t shaderId = StringHelper::HashFNV1a(name.c_str());
        // Sources link a program anew; a name alone adds one only the first time.
        const bool withSources = !add.vertexSource.empty() && !add.fragmentSource.empty();
        // Must be asked before AddShader, since afterwards the shader would be found in either
        // case.
        const bool newProgram = withSources || !m_shaderManager->FindShader(shaderId);
        const bool added = withSources ? m_shaderManager->AddShader(name, std::string(add.vertexSource),
                                                                    std::string(add.fragmentSource))
                                       : m_shaderManager->AddShader(name);
        // A program that was already there has been through PrepareProgram and is not drawn with
        // again.
        if (added && newProgram)
            PrepareProgram(shaderId);
        break;
    }
    case RC_SET_SHADER:
        SetShader(static_cast<SSetShaderCommand*>(p)->shaderId);
        break;
    case RC_SET_SHADER_PARAMETER:
        SetShaderParameter(*static_cast<SShaderParameterCommand*>(p));
        break;
    case RC_SET_VIEW_RECT:
        SetViewRect(*static_cast<SViewRectCommand*>(p));
        break;
    case RC_SET_PROJECTION:
        // Overwrites the top of the stack. The earlier projection comes back later only if
        // RC_PUSH_PROJECTION came before.
        m_projection.GetCurrent() = static_cast<SProjectionCommand*>(p)->projection;
        break;
    case RC_PUSH_PROJECTION:
        m_projection.Push();
        break;
    case RC_POP_PROJECTION:
        m_projection.Pop();
        break;
    case RC_SET_RENDER_TARGET:
        SetRenderTarget(*static_cast<SRenderTargetCommand*>(p));
        break;
    case RC_RENEW_BUFFER:
    {
        const auto& renew = *static_cast<SRenewBufferCommand*>(p);
        // A buffer that exists is deleted and its name set to 0, so it cannot be deleted twice.
        // Without the create flag this is a plain delete and the owner is left with 0.
        if (*renew.buffer)
        {
            glDeleteBuffers(1, renew.buffer);
            *renew.buffer = 0;
        }
        if (renew.create)
            glGenBuffers(1, renew.buffer);
        break;
    }
    case RC_BIND_BUFFER:
    {
        const auto& bind = *static_cast<SBindBufferCommand*>(p);
        glBindBuffer(GenericToAPI_BufferTarget(bind.target), bind.buffer);
        break;
    }
    case RC_BUFFER_DATA:
    // Both types carry the same payload; the flag decides whether a buffer is generated first.
    case RC_CREATE_BUFFER:
        BufferData(*static_cast<SBufferDataCommand*>(p), command.type == RC_CREATE_BUFFER);
        break;
    case RC_DRAW_BUFFERS:
        DrawBuffers(*static_cast<SDrawBuffersCommand*>(p));
        break;
    default:
        break;
    }
}

bool GLRenderLayer::DrawsNow() const
{
    // In a frame that is not shown, draws to the window are skipped, but draws into a render
    // target go ahead, as a later frame may use the texture.
    return m_frameShown || CRenderToTexture::GetInstance()->GetActive();
}

void GLRenderLayer::DrawGeometry(eRenderPrimitive primitive, uint32_t vertexCount, uint32_t indexCount,
                                 const void* indices)
{
    if (!DrawsNow())
        return;
    const GLenum mode = PrimitiveToGLMode(primitive);
    // With an element buffer bound, indices is an offset into it, and the null that DrawBatch
    // passes means its start. Indices are 16 bits wide, so they reach vertex 65535 at most.
    // Indexed draws are not split. Strips, fans and loops are not either, because their
    // neighbouring primitives share vertices.
    if (indexCount)
        glDrawElements(mode, static_cast<GLsizei>(indexCount), GL_UNSIGNED_SHORT, indices);
    else if (m_drawPartVertices == 0 || vertexCount <= m_drawPartVertices || !IsPrimitiveList(primitive))
        glDrawArrays(mode, 0, static_cast<GLsizei>(vertexCount));
    else
        // A software rasteriser sets up a whole draw before it rasterises any of it; flushed parts
        // let it rasterise one part while the next is set up. Primitives are drawn in order
        // either way, so the pixels are the same.
        for (uint32_t first = 0; first < vertexCount; first += m_drawPartVertices)
        {
            // With parts of 600, a draw of 1500 vertices becomes 0 to 599, 600 to 1199 and a last
            // part of 300.
            glDrawArrays(mode, static_cast<GLint>(first),
                         static_cast<GLsizei>(std::min(m_drawPartVertices, vertexCount - first)));
            glFlush();
        }
}

// Draws one triangle with a program just linked, so that work a driver puts off until a program's
// first draw happens now and not in the middle of a frame. The empty scissor rectangle lets no
// pixel through. Everything changed on the way is put back, because the commands that follow rely
// on it.
void GLRenderLayer::PrepareProgram(size_t shaderId)
{
    const SShaderProgram* program = m_shaderManager->FindShader(shaderId);
    if (!program)
        return;
    // These are read from GL since this method has no other record of them. The blend state and
    // the current shader are restored from members instead.
    GLint texture = 0, arrayBuffer = 0, scissorBox[4] = {};
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    const bool scissored = glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
    // Made at the first need and then shared by all programs prepared later.
    if (!m_standInTexture)
        m_standInTexture = GLTextureLoader::CreateStandInTexture();
    glBindTexture(GL_TEXTURE_2D, m_standInTexture);
    // With a buffer bound, GL would take the address of Triangle for an offset into that buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
    glUseProgram(program->program);
    // Static, so the attribute pointers that stay set after this method still lead to existing
    // memory.
    static constexpr STexturedVertex Triangle[3] = {{0.0f, 0.0f, CRGBA(), 0.0f, 0.0f},
                                                    {64.0f, 0.0f, CRGBA(), 1.0f, 0.0f},
                                                    {0.0f, 64.0f, CRGBA(), 0.0f, 1.0f}};
    UseVertexFormat(VertexFormatTextured2D, Triangle);
    // Copied first, because SetBlendState overwrites m_blend.
    const SBlendState blend = m_blend;
    SetBlendState(PlainAlphaBlend);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // The default shader is drawn with blending off as well, the setting that BlendsBatch chooses
    // for opaque batches under plain alpha blending.
    if (program->name == CShaderManager::DefaultName)
    {
        SetBlending(false);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    // Also undoes the SetBlending(false) above, which went round m_blend.
    SetBlendState(blend);
    // Without a current shader, 0 unbinds the program.
    glUseProgram(m_currentShader ? m_currentShader->program : 0);
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    SetCapability(GL_SCISSOR_TEST, scissored);
    glBindBuffer(GL_ARRAY_BUFFER, static_cast<GLuint>(arrayBuffer));
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
}

// Rounds down to a multiple of 6, which both 2 and 3 divide, but not below 6: 100 becomes 96 and 3
// becomes 6. 0 stays 0 and turns splitting off.
void GLRenderLayer::SetDrawPartVertices(uint32_t vertices)
{
    // Whole quads, so that no part ends inside a triangle or a line.
    m_drawPartVertices = vertices == 0 ? 0 : std::max<uint32_t>(vertices / 6 * 6, 6);
}

uint32_t GLRenderLayer::DrawPartVerticesFor(const char* renderer)
{
    // llvmpipe and softpipe are Mesa's software rasterisers. A null name counts as hardware and
    // gets no splitting.
    const bool software =
        renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe"));
    return software ? SoftwareDrawPartVertices : 0;
}

void GLRenderLayer::DrawBatch(IRenderBatch* batch)
{
    const eRenderMode mode = batch->GetRenderMode();
    // The range test relies on the order of the enum: a mode placed between these two would be
    // drawn this way too.
    if (mode >= RENDER_MODE_TEXTURED && mode <= RENDER_MODE_TRANSFORMED)
    {
        if (mode == RENDER_MODE_TRANSFORMED)
        {
            // The batch's transform must be on the stack before the shader is applied, and it is
            // popped after the draw so that it does not reach the next batch.
            m_transform.Push();
            m_transform.GetCurrent() = batch->GetTransform();
        }
        ApplyCurrentShader();
        // The vertex data serves as the base address of the attributes, so their offsets count
        // from it.
        UseVertexFormat(batch->GetVertexFormat(), batch->GetVertexData());
        {
            // The inner block ends right after the draw, which is when the switch puts blending
            // back.
            const CDrawSwitch blending(SetBlending, m_blend.enabled, BlendsBatch(batch->IsOpaque()));
            DrawGeometry(batch->GetPrimitive(), batch->GetVertexCount(), batch->GetIndexCount(),
                         batch->GetIndexData());
        }
        if (mode == RENDER_MODE_TRANSFORMED)
            m_transform.Pop();
        return;
    }
    if (mode != RENDER_MODE_VBO)
    {
        SKY_LOG("Unhandled render mode: %d.", mode);
        return;
    }
    const auto* vbo = static_cast<CVBORenderBatch*>(batch);
    // Transparent geometry blends over what lies below without hiding it from later geometry;
    // opaque geometry writes the depth it covers.
    const CDrawSwitch depthWrites(SetDepthWrites, m_depthWrites, !vbo->m_transparent);
    // Transparent geometry blends even while the render states have blending off. Opaque geometry
    // blends when they ask for something other than plain alpha blending.
    const CDrawSwitch blending(SetBlending, m_blend.enabled, vbo->m_transparent || BlendsBatch(true));
    ApplyCurrentShader();
    glBindBuffer(GL_ARRAY_BUFFER, vbo->m_vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, vbo->m_indexBuffer);
    // The null base makes the format's offsets count from the start of the bound vertex buffer.
    UseVertexFormat(vbo->GetVertexFormat(), nullptr);
    DrawGeometry(vbo->GetPrimitive(), vbo->GetVertexCount(), vbo->GetIndexCount(), nullptr);
    // Unbound again, because batches that bring their own vertex data pass memory addresses, which
    // a bound buffer would turn into offsets.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

bool GLRenderLayer::BlendsBatch(bool opaque) const
{
    // False when blending is off, or when an opaque batch meets plain alpha blending, where the
    // result would be the same. Under an additive blend, for example, an opaque batch still
    // blends, since its colour is added to what lies below.
    return m_blend.enabled && !(opaque && m_blend == PlainAlphaBlend);
}

void GLRenderLayer::BindTexture(const SBindTextureCommand& command)
{
    // A texture with no GL name yet leaves the earlier binding in place.
    if (!command.texture || command.texture->m_textureId == 0)
        return;
    if (static_cast<int32_t>(command.unit) != m_activeTextureUnit)
    {
        glActiveTexture(GL_TEXTURE0 + command.unit);
        m_activeTextureUnit = static_cast<int32_t>(command.unit);
    }
    glBindTexture(GL_TEXTURE_2D, command.texture->m_textureId);
    // Unit 0 is made active again, since PrepareProgram and the texture commands bind without
    // choosing a unit.
    if (m_activeTextureUnit != 0)
    {
        glActiveTexture(GL_TEXTURE0);
        m_activeTextureUnit = 0;
    }
}

// Brings a rectangle from view coordinates to screen points, cuts it to the one below and applies
// it. The offset is taken off before scaling: with offset 50 and scale 2, x = 60 and w = 100
// become 20 and 200. Rectangles in render target coordinates skip the offset and the flip but are
// still scaled.
void GLRenderLayer::PushScissor(const SScissorCommand& command)
{
    float x = command.x, y = command.y, w = command.w, h = command.h;
    if (!command.renderTargetCoordinates)
    {
        x -= m_scissorOffset.x;
        y -= m_scissorOffset.y;
        // While a texture is the target, y is measured from the opposite edge: with height 600, y
        // = 100 and h = 50 become y = 450.
        if (CRenderToTexture::GetInstance()->GetActive())
            y = static_cast<float>(m_screenInfo.height) - y - h;
    }
    x *= m_scissorScale;
    y *= m_scissorScale;
    w *= m_scissorScale;
    h *= m_scissorScale;
    float right = x + w;
    float bottom = y + h;
    if (!m_scissorStack.empty())
    {
        // Nested rectangles only ever shrink; an empty intersection has zero size.
        const SScissorRect& top = m_scissorStack.back();
        // With a top spanning 0 to 100, a rectangle from 80 to 150 is cut to 80 to 100. One from
        // 120 to 150 has its right edge pulled to 100 and then back up to 120, so its width is 0
        // and not negative.
        x = std::max(x, top.x);
        y = std::max(y, top.y);
        right = std::min(top.x + top.w, right);
        bottom = std::min(top.y + top.h, bottom);
        right = std::max(x, right);
        bottom = std::max(y, bottom);
    }
    m_scissorStack.push_back({x, y, right - x, bottom - y});
    ApplyScissorRect(m_scissorStack.back());
}

void GLRenderLayer::PopScissor()
{
    if (m_scissorStack.empty())
        return;
    // The entry below was already cut when it was pushed, so it can be applied as it stands. A pop
    // without a push is ignored.
    m_scissorStack.pop_back();
    if (!m_scissorStack.empty())
        ApplyScissorRect(m_scissorStack.back());
    else
        glDisable(GL_SCISSOR_TEST);
}

void GLRenderLayer::SetCullFaceEnabled(bool enabled)
{
    // Skips the GL call when nothing changes, which works as long as culling is switched nowhere
    // else.
    if (enabled == m_cullFaceEnabled)
        return;
    m_cullFaceEnabled = enabled;
    if (enabled)
        glEnable(GL_CULL_FACE);
    else
        glDisable(GL_CULL_FACE);
}

void GLRenderLayer::SetBlendState(const SBlendState& state)
{
    // m_blend is what CDrawSwitch returns to and what BlendsBatch compares, so a lasting change of
    // blending has to come through here.
    m_blend = state;
    SetBlending(state.enabled);
    glBlendFunc(state.source, state.destination);
    glBlendEquation(state.equation);
}

void GLRenderLayer::ToggleState(int32_t state, uint32_t value)
{
    // An index of 8 or more is logged and becomes GL_ALWAYS, so the test lets everything pass.
    auto comparison = [](uint32_t index)
    {
        if (index < 8)
            return ComparisonFunctions[index];
        SKY_LOG("Unhandled comparison function: %d.", index);
        return static_cast<GLenum>(GL_ALWAYS);
    };
    switch (state)
    {
    case RS_DEPTH_TEST:
        SetCapability(GL_DEPTH_TEST, value != 0);
        break;
    case RS_DEPTH_FUNC:
        glDepthFunc(comparison(value));
        break;
    case RS_CULL_FACE:
        SetCullFaceEnabled(value != 0);
        break;
    case RS_CULL_FACE_MODE:
        // The engine's value is remembered, not the GL one, so an unknown mode is logged once and
        // not again while it is repeated.
        if (value != m_cullFaceMode)
        {
            m_cullFaceMode = value;
            glCullFace(GenericToAPI_CullFaceMode(static_cast<eCullFaceMode>(value)));
        }
        break;
    case RS_BLEND:
        // Replaces one field and keeps the other three, as the two cases below do with theirs.
        SetBlendState({value != 0, m_blend.source, m_blend.destination, m_blend.equation});
        break;
    case RS_BLEND_FUNC:
        // The source factor sits in the upper 16 bits and the destination in the lowest byte:
        // 0x00040005 is source 4 and destination 5.
        SetBlendState({m_blend.enabled, GenericToAPI_BlendFunction(static_cast<eBlendFunc>(value >> 16)),
                       GenericToAPI_BlendFunction(static_cast<eBlendFunc>(value & 0xFF)), m_blend.equation});
        break;
    case RS_BLEND_EQUATION:
        // An equation the mapper does not know (logged, 0) leaves GL's as it is.
        if (const uint32_t equation = GenericToAPI_BlendEquation(static_cast<eBlendEquation>(value)))
            SetBlendState({m_blend.enabled, m_blend.source, m_blend.destination, equation});
        break;
    case RS_COLOUR_MASK:
        // One byte for each channel, red highest and alpha lowest, where any bit set allows
        // writing: 0xFFFFFF00 writes the colours and leaves alpha alone.
        glColorMask((value >> 24) & 0xFF ? GL_TRUE : GL_FALSE, (value >> 16) & 0xFF ? GL_TRUE : GL_FALSE,
                    (value >> 8) & 0xFF ? GL_TRUE : GL_FALSE, value & 0xFF ? GL_TRUE : GL_FALSE);
        break;
    case RS_DEPTH_WRITE:
        // Remembered as the setting that DrawBatch returns to after a VBO batch has changed depth
        // writes for itself.
        m_depthWrites = value != 0;
        SetDepthWrites(m_depthWrites);
        break;
    case RS_POLYGON_OFFSET_FILL:
        SetCapability(GL_POLYGON_OFFSET_FILL, value != 0);
        break;
    case RS_POLYGON_OFFSET_FACTOR:
    {
        // GL sets factor and units in one call, so the one that is not changing is read back
        // first. The value carries the bits of a float.
        GLfloat units = 0.0f;
        glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
        glPolygonOffset(FloatFromBits(value), units);
        break;
    }
    case RS_POLYGON_OFFSET_UNITS:
    {
        GLfloat factor = 0.0f;
        glGetFloatv(GL_POLYGON_OFFSET_FACTOR, &factor);
        glPolygonOffset(factor, FloatFromBits(value));
        break;
    }
    case RS_CLEAR:
        // The engine's bits are not GL's: 1 is depth, 2 stencil and 4 colour, so 5 clears depth
        // and colour.
        glClear(((value & 1) ? GL_DEPTH_BUFFER_BIT : 0) | ((value & 2) ? GL_STENCIL_BUFFER_BIT : 0) |
                ((value & 4) ? GL_COLOR_BUFFER_BIT : 0));
        break;
    case RS_STENCIL_TEST:
        SetCapability(GL_STENCIL_TEST, value != 0);
        break;
    case RS_STENCIL_FUNC:
        // The function's index is in the upper 16 bits and the reference in the lowest byte:
        // 0x00020001 passes where the stencil equals 1.
        glStencilFunc(comparison(value >> 16), static_cast<GLint>(value & 0xFF), 0xFFFF);
        break;
    case RS_STENCIL_MASK:
        glStencilMask(value);
        break;
    case RS_STENCIL_OP:
        // The operation applies where both the stencil and the depth test pass; where either
        // fails, the stencil value is kept.
        if (value < 8)
            glStencilOp(GL_KEEP, GL_KEEP, StencilOperations[value]);
        else
            SKY_LOG("Unhandled stencil operation: %d.", value);
        break;
    default:
        SKY_LOG("Unhandled toggle state: %d.", state);
        break;
    }
}

void GLRenderLayer::SetShaderParameter(const SShaderParameterCommand& command)
{
    // The shader is found by its id, so it need not be the current one.
    SShaderProgram* program = m_shaderManager->FindShader(command.shaderId);
    if (!program)
    {
        m_shaderManager->ReportMissing(
            command.shaderId,
            StringHelper::Format("Attempting to set shader parameter for an unknown shader id: '%lu'",
                                 command.shaderId));
        return;
    }
    // A hash of 0 means that the command names its parameter by text.
    SShaderParameter* parameter = command.hash ? CShaderManager::FindParameterByHash(program, command.hash)
                                               : CShaderManager::FindParameterByName(program, command.name);
    if (!parameter)
    {
        m_shaderManager->ReportMissingParameter(
            *program, std::string(command.name) + "/" + std::to_string(command.hash),
            StringHelper::Format(
                "Attempting to set shader '%s' parameter for an unknown parameter '%s'/FNV( %d ) "
                "(has the parameter been optimised out?)",
                program->name, command.name, static_cast<int32_t>(command.hash)));
        return;
    }
    CShaderManager::SetParameterValue(parameter, command.data, command.size, command.offset);
}

// Makes a rectangle of view coordinates fill the screen, or ends that again. It must be restored
// once for each time it is set, since setting pushes a projection and restoring pops it.
void GLRenderLayer::SetViewRect(const SViewRectCommand& command)
{
    const CScreenInfo& info = m_screenInfo;
    if (command.restore)
    {
        // The scissor mapping goes back to its plain values, not to those of an outer view
        // rectangle.
        m_scissorOffset = CVec2();
        m_scissorScale = 1.0f;
        m_projection.Pop();
    }
    else
    {
        m_projection.Push();
        const bool toTexture = CRenderToTexture::GetInstance()->GetActive() != nullptr;
        // The vertical edges are swapped for a texture, the counterpart of the flip in
        // PushScissor.
        m_projection.GetCurrent().SetOrtho(command.x0, command.x1, toTexture ? command.y0 : command.y1,
                                           toTexture ? command.y1 : command.y0, 10.0f, -10.0f);
        // Screen points per view unit, so x0 and x1 must differ. A full width of 1200 shown as 0
        // to 600 gives 2.
        m_scissorScale = static_cast<float>(info.fullWidth) / (command.x1 - command.x0);
        const CVec2 insets(static_cast<float>(info.fullWidth - info.width),
                           static_cast<float>(info.fullHeight - info.height));
        // Half the inset, in view units, is added to the corner. With a usable width of 1000, a
        // full width of 1200, scale 2 and x0 = 0, the offset is 200 * 0.5 / 2 = 50. A scissor at x
        // = 0 then lands at (0 - 50) * 2 = -100, the left edge that WholeScreen gives.
        m_scissorOffset = CVec2(command.x0, command.y0) + insets * 0.5f / m_scissorScale;
    }
    UpdateModelViewProj(m_currentShader);
}

void GLRenderLayer::SetRenderTarget(const SRenderTargetCommand& command)
{
    CRenderToTexture& targets = *CRenderToTexture::GetInstance();
    // The projection stack is handed over with the target, so the combined matrix is worked out
    // anew right after.
    targets.SetActiveFrameBuffer(std::string(command.key), command.offset, command.scale, m_projection);
    UpdateModelViewProj(m_currentShader);
    m_shaderManager->UploadDirtyParameters(m_currentShader);
    const SFrameBuffer* active = targets.GetActive();
    // Depth and stencil are cleared just for a target that has them; for the window, colour alone
    // is cleared.
    if (command.clear)
        glClear(GL_COLOR_BUFFER_BIT |
                (active && active->hasDepthStencil ? GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT : 0));
    if (!active)
    {
        // Back on the window, rectangles left over from before are dropped and the whole screen is
        // the base again.
        glEnable(GL_SCISSOR_TEST);
        ResetScissorToScreen();
    }
    else
    {
        // The screen's rectangles mean nothing in a texture, so drawing there starts without a
        // scissor.
        m_scissorStack.clear();
        glDisable(GL_SCISSOR_TEST);
    }
}

void GLRenderLayer::BufferData(const SBufferDataCommand& command, bool create)
{
    const GLenum target = GenericToAPI_BufferTarget(command.target);
    GLuint buffer = 0;
    // Without create, the data goes to whatever buffer is bound to the target, so RC_BIND_BUFFER
    // has to come first. A created buffer stays bound afterwards.
    if (create)
    {
        glGenBuffers(1, &buffer);
        glBindBuffer(target, buffer);
    }
    glBufferData(target, command.size, command.data, GenericToAPI_DataUsage(command.usage));
    if (!command.events)
        return;
    // Queued before the data event, so that the buffer's name is announced before its contents.
    if (create)
        command.events->QueueEvent(new CVBOCreatedEvent(command.senderId, command.target, buffer));
    command.events->QueueEvent(new CVBODataEvent(command.senderId));
}

void GLRenderLayer::DrawBuffers(const SDrawBuffersCommand& command)
{
    if (!DrawsNow())
        return;
    glBindBuffer(GL_ARRAY_BUFFER, command.vertexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, command.indexBuffer);
    UseVertexFormat(command.format, nullptr);
    // The offset is in bytes from the start of the bound index buffer, passed as a pointer because
    // GL takes it so. With 16-bit indices, starting at index 300 means offset 600.
    glDrawElements(PrimitiveToGLMode(command.primitive), static_cast<GLsizei>(command.indexCount),
                   GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(static_cast<uintptr_t>(command.indexOffset)));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void GLRenderLayer::ExecuteTextureCommands(tTextureCommandList* commands, ITextureCommandTarget* textures)
{
    for (const SRenderCommand& command : *commands)
    {
        bool requeue = false;
        ExecuteTextureCommand(command, textures, requeue);
        // A command to be retried keeps its payload, which the next attempt reads; any other is
        // released here. Doing both would leave the queue with a freed payload.
        if (requeue)
            CRenderQueue::GetInstance()->RetryTextureCommand(command);
        else
            ReleaseTextureCommand(command);
    }
    // By now each payload has been requeued or released, so the list can simply be emptied.
    commands->clear();
    textures->ProcessFrame();
}

void GLRenderLayer::ExecuteTextureCommand(const SRenderCommand& command, ITextureCommandTarget* textures,
                                          bool& requeue)
{
    void* p = command.payload;
    switch (command.type)
    {
    case TC_LOAD_TEXTURE:
        textures->LoadTexture(*static_cast<std::string*>(p));
        break;
    case TC_UNLOAD_TEXTURE:
        // Still loading: tried again next frame.
        requeue = !textures->UnloadTexture(*static_cast<std::string*>(p));
        break;
    case TC_CREATE_EMPTY_TEXTURE:
        textures->CreateEmptyTexture(static_cast<CTexture*>(p));
        break;
    case TC_TEXTURE_DATA_UPDATED:
        textures->UpdateTextureData(static_cast<CTexture*>(p));
        break;
    case TC_SUB_IMAGE_UPDATE:
    {
        const auto& update = *static_cast<SSubImageCommand*>(p);
        // WriteRegion writes to the bound texture, so the binding must come first, and it stays in
        // place afterwards.
        glBindTexture(GL_TEXTURE_2D, update.texture->m_textureId);
        GLTextureLoader::WriteRegion(*update.texture, update.x, update.y, update.width, update.height,
                                     GenericToAPI_PixelDataFormat(update.format),
                                     GenericToAPI_PixelDataType(update.type), update.data);
        break;
    }
    case TC_CREATE_FRAMEBUFFER:
        CRenderToTexture::GetInstance()->CreateFrameBuffer(static_cast<SFrameBufferSetup*>(p));
        break;
    case TC_DELETE_FRAMEBUFFER:
        CRenderToTexture::GetInstance()->DeleteFrameBuffer(*static_cast<std::string*>(p));
        break;
    default:
        SKY_LOG("Unhandled texture command: %d.", command.type);
        break;
    }
}

void GLRenderLayer::UseVertexFormat(const SVertexElement* format, const void* base)
{
    if (!format)
    {
        SKY_LOG("No Vertex Format Supplied");
        return;
    }
    uint32_t mask = 0;
    // The array has no length, so it must end with an ATTRIBUTE_END element. An attribute's number
    // serves both as its GL location and as its bit in the mask.
    for (const SVertexElement* element = format; element->attribute != ATTRIBUTE_END; ++element)
    {
        glVertexAttribPointer(element->attribute, static_cast<GLint>(element->componentCount),
                              ComponentTypeToGLType(element->componentType),
                              element->normalised ? GL_TRUE : GL_FALSE, static_cast<GLsizei>(element->stride),
                              static_cast<const uint8_t*>(base) + element->offset);
        mask |= 1u << element->attribute;
    }
    // Arrays that the previous format used and this one does not are switched off, so no draw
    // reads through their old pointers.
    SetEnabledAttributes(mask);
}

void GLRenderLayer::CheckGlError(const char* file, int line)
{
    // glGetError hands out one recorded error and clears it, so further ones wait for later calls.
    if (const GLenum error = glGetError())
        SKY_LOG("GL error (%s:%d): %x\n", file, line, error);
}

void GLRenderLayer::CheckErrors()
{
    CheckGlError("unknown", 0);
}

uint32_t GLRenderLayer::ComponentTypeToGLType(eComponentType type)
{
    static constexpr SMapping<eComponentType> table[] = {
        {COMPONENT_BYTE, GL_BYTE},   {COMPONENT_UNSIGNED_BYTE, GL_UNSIGNED_BYTE},
        {COMPONENT_SHORT, GL_SHORT}, {COMPONENT_UNSIGNED_SHORT, GL_UNSIGNED_SHORT},
        {COMPONENT_INT, GL_INT},     {COMPONENT_UNSIGNED_INT, GL_UNSIGNED_INT},
        {COMPONENT_FLOAT, GL_FLOAT}};
    return Map(type, table, 0, "Unknown component type %lu");
}

uint32_t GLRenderLayer::PrimitiveToGLMode(eRenderPrimitive primitive)
{
    static constexpr SMapping<eRenderPrimitive> table[] = {
        {PRIMITIVE_TRIANGLES, GL_TRIANGLES},       {PRIMITIVE_TRIANGLE_STRIP, GL_TRIANGLE_STRIP},
        {PRIMITIVE_TRIANGLE_FAN, GL_TRIANGLE_FAN}, {PRIMITIVE_LINES, GL_LINES},
        {PRIMITIVE_LINE_STRIP, GL_LINE_STRIP},     {PRIMITIVE_LINE_LOOP, GL_LINE_LOOP}};
    // An unknown primitive is drawn as points without a log line.
    return Map(primitive, table, GL_POINTS, nullptr);
}

uint32_t GLRenderLayer::GenericToAPI_BufferTarget(eBufferTarget target)
{
    static constexpr SMapping<eBufferTarget> table[] = {
        {BUFFER_TARGET_ARRAY, GL_ARRAY_BUFFER}, {BUFFER_TARGET_ELEMENT_ARRAY, GL_ELEMENT_ARRAY_BUFFER}};
    return Map(target, table, GL_ARRAY_BUFFER, "Unhandled buffer target: %d.");
}

uint32_t GLRenderLayer::GenericToAPI_DataUsage(eDataUsage usage)
{
    static constexpr SMapping<eDataUsage> table[] = {{DATA_USAGE_STREAM, GL_STREAM_DRAW},
                                                     {DATA_USAGE_STATIC, GL_STATIC_DRAW},
                                                     {DATA_USAGE_DYNAMIC, GL_DYNAMIC_DRAW}};
    return Map(usage, table, GL_DYNAMIC_DRAW, "Unhandled data usage: %d.");
}

uint32_t GLRenderLayer::GenericToAPI_CullFaceMode(eCullFaceMode mode)
{
    static constexpr SMapping<eCullFaceMode> table[] = {
        {CULL_FRONT, GL_FRONT}, {CULL_BACK, GL_BACK}, {CULL_FRONT_AND_BACK, GL_FRONT_AND_BACK}};
    return Map(mode, table, GL_BACK, "Unhandled cull-face-mode: %d.");
}

uint32_t GLRenderLayer::GenericToAPI_PixelDataFormat(ePixelDataFormat format)
{
    static constexpr SMapping<ePixelDataFormat> table[] = {{PIXEL_DATA_ALPHA, GL_ALPHA},
                                                           {PIXEL_DATA_RGB, GL_RGB},
                                                           {PIXEL_DATA_RGBA, GL_RGBA},
                                                           {PIXEL_DATA_LUMINANCE, GL_LUMINANCE},
                                                           {PIXEL_DATA_LUMINANCE_ALPHA, GL_LUMINANCE_ALPHA}};
    return Map(format, table, GL_RGBA, "Unhandled pixel data format: %d.");
}

uint32_t GLRenderLayer::GenericToAPI_PixelDataType(ePixelDataType type)
{
    static constexpr SMapping<ePixelDataType> table[] = {
        {PIXEL_TYPE_UNSIGNED_BYTE, GL_UNSIGNED_BYTE},
        {PIXEL_TYPE_UNSIGNED_SHORT_565, GL_UNSIGNED_SHORT_5_6_5},
        {PIXEL_TYPE_UNSIGNED_SHORT_4444, GL_UNSIGNED_SHORT_4_4_4_4},
        {PIXEL_TYPE_UNSIGNED_SHORT_5551, GL_UNSIGNED_SHORT_5_5_5_1}};
    return Map(type, table, GL_UNSIGNED_SHORT_4_4_4_4, "Unhandled pixel data type: %d.");
}

uint32_t GLRenderLayer::GenericToAPI_BlendEquation(eBlendEquation equation)
{
    static constexpr SMapping<eBlendEquation> table[] = {
        {BLEND_EQUATION_ADD, GL_FUNC_ADD},
        {BLEND_EQUATION_SUBTRACT, GL_FUNC_SUBTRACT},
        {BLEND_EQUATION_REVERSE_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT}};
    // No GL equation has the value 0, so ToggleState can take it as a failure.
    return Map(equation, table, 0, "Unhandled blend equation: %d.");
}

uint32_t GLRenderLayer::GenericToAPI_BlendFunction(eBlendFunc function)
{
    static constexpr SMapping<eBlendFunc> table[] = {
        {BLEND_ZERO, GL_ZERO},
        {BLEND_ONE, GL_ONE},
        {BLEND_SRC_COLOUR, GL_SRC_COLOR},
        {BLEND_ONE_MINUS_SRC_COLOUR, GL_ONE_MINUS_SRC_COLOR},
        {BLEND_DST_COLOUR, GL_DST_COLOR},
        {BLEND_ONE_MINUS_DST_COLOUR, GL_ONE_MINUS_DST_COLOR},
        {BLEND_SRC_ALPHA, GL_SRC_ALPHA},
        {BLEND_ONE_MINUS_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
        {BLEND_DST_ALPHA, GL_DST_ALPHA},
        {BLEND_ONE_MINUS_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA},
        {BLEND_SRC_ALPHA_SATURATE, GL_SRC_ALPHA_SATURATE},
        {BLEND_CONSTANT_COLOUR, GL_CONSTANT_COLOR},
        {BLEND_ONE_MINUS_CONSTANT_COLOUR, GL_ONE_MINUS_CONSTANT_COLOR},
        {BLEND_CONSTANT_ALPHA, GL_CONSTANT_ALPHA},
        {BLEND_ONE_MINUS_CONSTANT_ALPHA, GL_ONE_MINUS_CONSTANT_ALPHA}};
    // 0 cannot mark a failure here, because GL_ZERO is itself 0; an unknown function is logged and
    // counts as GL_ONE.
    return Map(function, table, GL_ONE, "Unhandled blend func: %d.");
}

void GLRenderLayer::GetGLVersion(int32_t& major, int32_t& minor)
{
    // Without a current context glGetString gives null, which is read as version 1.0.
    ParseGLVersion(reinterpret_cast<const char*>(glGetString(GL_VERSION)), major, minor);
}

// Skips to the first digit and reads from there: "OpenGL ES 2.0 Mesa" gives 2 and 0, and "4.6.0"
// gives 4 and 6. Null or a text without digits leaves 1 and 0.
void GLRenderLayer::ParseGLVersion(const char* text, int32_t& major, int32_t& minor)
{
    major = 1;
    minor = 0;
    if (!text)
        return;
    while (*text && !std::isdigit(static_cast<unsigned char>(*text)))
        ++text;
    if (!*text)
        return;
    // Only a one-digit major is followed by its minor; a driver's text cannot overflow either.
    const std::string_view version(text);
    size_t at = 0;
    major = SVersionNumber::ReadPart(version, at, MaxVersionPart);
    // The minor starts right after one digit and a dot. In "10.2" the second character is not a
    // dot, so the minor is 0.
    at = 2;
    minor =
        version.size() > 2 && version[1] == '.' ? SVersionNumber::ReadPart(version, at, MaxVersionPart) : 0;
}
