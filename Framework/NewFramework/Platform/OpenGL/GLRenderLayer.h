#pragma once

#include "Graphics/Render/RenderLayer.h"
#include "Graphics/Render/RenderTypes.h"
#include "Graphics/Render/VertexFormat.h"

#include <cstdint>
#include <deque>

class IRenderBatch;

// A scissor rectangle in screen points.
struct SScissorRect
{
    float x, y, w, h;
};

// Blending on or off, with its function and equation, in GL's values.
struct SBlendState
{
    bool enabled;
    uint32_t source;
    uint32_t destination;
    uint32_t equation;
    bool operator==(const SBlendState&) const = default;
};

// The OpenGL ES 2 render layer: carries out the render queue's commands, keeps the scissor
// stack, the enabled attributes and the active texture unit, and maps the engine's
// enumerations to GL values. The platform layer below it owns the context and the drawable.
class GLRenderLayer : public CRenderLayer
{
public:
    GLRenderLayer() = default;

    void SetEnabledAttributes(uint32_t mask) override;
    void UpdateModelViewProj(SShaderProgram* shader) override;
    // GL parts of the frame; the platform layer runs them inside its own.
    void BeginFrame() override;
    void EndFrame() override;
    void Draw(CRenderCommandList* queue) override;
    void ExecuteTextureCommands(tTextureCommandList* commands, ITextureCommandTarget* textures) override;
    void CheckErrors() override;

    virtual uint32_t GenericToAPI_BufferTarget(eBufferTarget target);
    virtual uint32_t GenericToAPI_DataUsage(eDataUsage usage);
    virtual uint32_t GenericToAPI_CullFaceMode(eCullFaceMode mode);
    virtual uint32_t GenericToAPI_PixelDataFormat(ePixelDataFormat format);
    virtual uint32_t GenericToAPI_PixelDataType(ePixelDataType type);
    virtual uint32_t GenericToAPI_BlendEquation(eBlendEquation equation);
    virtual uint32_t GenericToAPI_BlendFunction(eBlendFunc function);

    virtual void RecreateBuffers() = 0;
    virtual void HandlePlatformData(void* data) {}
    // Sets the GL scissor box from a rectangle in points.
    virtual void ApplyScissorRect(const SScissorRect& rect) = 0;
    virtual void SetPlatformFlag(uint8_t flag) {}
    virtual void QueryCapabilities() = 0;

    void UseVertexFormat(const SVertexElement* format, const void* base);
    static void CheckGlError(const char* file, int line);
    void SetCullFaceEnabled(bool enabled);
    static uint32_t ComponentTypeToGLType(eComponentType type);
    static uint32_t PrimitiveToGLMode(eRenderPrimitive primitive);
    // Reads the GL version text: 1.0 without one.
    static void GetGLVersion(int32_t& major, int32_t& minor);
    static void ParseGLVersion(const char* text, int32_t& major, int32_t& minor);
    // Whether textures of any size can be made (read by the texture uploader).
    static bool IsNonPowerOfTwoSupported() { return s_nonPowerOfTwo; }

    // Unindexed batches of triangles, lines or points longer than this many vertices are drawn
    // in parts of it, each flushed; 0 draws every batch with one call. Rounded down to whole
    // quads.
    void SetDrawPartVertices(uint32_t vertices);
    uint32_t GetDrawPartVertices() const { return m_drawPartVertices; }
    // The part size for a GL renderer name: parts on software rasterisers, one draw elsewhere.
    static uint32_t DrawPartVerticesFor(const char* renderer);
    static constexpr uint32_t SoftwareDrawPartVertices = 6 * 2048;

    const std::deque<SScissorRect>& GetScissorStack() const { return m_scissorStack; }
    int32_t GetActiveTextureUnit() const { return m_activeTextureUnit; }

protected:
    // A software rasteriser builds its machine code for a program and blend state at the first
    // draw that needs them, up to a tenth of a second each. Preparing draws one triangle that
    // covers no pixel under the plain alpha blend (and, for the default program, which draws
    // opaque sprites, unblended too) when the program is added, in loading, so that most of that
    // building is done before the first frame that shows the program. Leaves the pixels and GL's
    // draw state as they were.
    void PrepareProgram(size_t shaderId);

    // One command of a frame's list.
    void Carry(const SRenderCommand& command);
    void DrawBatch(IRenderBatch* batch);
    // Whether a batch draws blended: as the blend state says, except that an opaque batch covers
    // what it lands on, so under the plain alpha blend it leaves the same pixels without blending.
    bool BlendsBatch(bool opaque) const;
    void DrawGeometry(eRenderPrimitive primitive, uint32_t vertexCount, uint32_t indexCount,
                      const void* indices);
    void BindTexture(const SBindTextureCommand& command);
    void PushScissor(const SScissorCommand& command);
    void PopScissor();
    void ToggleState(int32_t state, uint32_t value);
    // Sets GL's whole blend state, which stays in effect between draws.
    void SetBlendState(const SBlendState& state);
    void SetShaderParameter(const SShaderParameterCommand& command);
    void SetViewRect(const SViewRectCommand& command);
    void SetRenderTarget(const SRenderTargetCommand& command);
    void BufferData(const SBufferDataCommand& command, bool create);
    void DrawBuffers(const SDrawBuffersCommand& command);
    void ExecuteTextureCommand(const SRenderCommand& command, ITextureCommandTarget* textures, bool& requeue);
    // The scissor stack holds only the whole usable screen.
    void ResetScissorToScreen();
    // False while a frame that nobody sees or reads is carried out: its draws into the view are
    // left out, those into a render target still made.
    bool DrawsNow() const;

    static bool s_nonPowerOfTwo;
    // GL's blending in a new context, and the alpha blending the engine draws with.
    static const SBlendState ContextBlend;
    static const SBlendState PlainAlphaBlend;

    uint32_t m_cullFaceMode = CULL_BACK;
    bool m_cullFaceEnabled = false;
    // GL's blending and depth writes as the render states set them; a batch that switches either
    // for its draw puts them back after it.
    SBlendState m_blend = ContextBlend;
    bool m_depthWrites = true;
    bool m_ready = false;     // the platform layer has a current context
    bool m_frameShown = true; // someone sees or reads the frame being carried out
    std::deque<SScissorRect> m_scissorStack;
    CVec2 m_scissorOffset;
    float m_scissorScale = 1.0f;
    int32_t m_activeTextureUnit = 0;
    uint32_t m_drawPartVertices = 0;
    uint32_t m_standInTexture = 0; // what preparing draws sample; made at the first preparation
};
