#pragma once

#include "Graphics/Render/MatrixStack.h"
#include "Graphics/Render/RenderCommands.h"
#include "Math/Matrix.h"
#include "Math/Vec2.h"
#include "Utilities/ScreenInfo.h"

#include <cstdint>
#include <memory>

class CApp;
class CShaderManager;
class IGLView;
class ITextureCommandTarget;
struct SShaderProgram;

// The only code that talks to the graphics API. It lives on the render thread, which creates
// it, initialises it with the application and the view, and then draws one frame at a time:
// BeginFrame, Draw of the commands recorded in the previous frame, EndFrame (which presents).
// This base keeps the matrices and the current shader; the GL layer carries out the commands
// and the platform layer owns the context and the drawable.
class CRenderLayer
{
public:
    CRenderLayer();
    virtual ~CRenderLayer();
    CRenderLayer(const CRenderLayer&) = delete;
    CRenderLayer& operator=(const CRenderLayer&) = delete;

    virtual void ThreadStart() = 0;
    virtual void ThreadEnd() = 0;
    virtual void Init(CApp* app, IGLView* view) = 0;
    // Makes a program current; false (logged) when there is none with the id.
    virtual bool SetShader(const size_t& shaderId);
    virtual void SetEnabledAttributes(uint32_t mask) = 0;
    virtual void UpdateModelViewProj(SShaderProgram* shader) = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    // Carries out and empties the queue.
    virtual void Draw(CRenderCommandList* queue) = 0;
    // Carries out and empties the resource commands, between frames; the texture lock is held.
    virtual void ExecuteTextureCommands(tTextureCommandList* commands, ITextureCommandTarget* textures) = 0;
    // The drawable in points.
    virtual CVec2 GetScreenSize() = 0;
    virtual void CheckErrors() = 0;

    // Before a draw: the current shader's matrix and changed uniforms.
    void ApplyCurrentShader();

    CShaderManager* GetShaderManager() const { return m_shaderManager.get(); }
    SShaderProgram* GetCurrentShader() const { return m_currentShader; }
    const CMatrix& GetModelViewProj() const { return m_modelViewProj; }
    CMatrixStack& GetProjectionStack() { return m_projection; }

    // The screen metrics the layer draws with: a copy handed over while the main thread, which
    // changes the metrics, waits at the frame barrier.
    void SetScreenInfo(const CScreenInfo& info) { m_screenInfo = info; }
    const CScreenInfo& GetScreenInfo() const { return m_screenInfo; }

protected:
    CScreenInfo m_screenInfo;
    CMatrix m_modelViewProj;
    CMatrixStack m_projection;
    CMatrixStack m_transform;
    std::unique_ptr<CShaderManager> m_shaderManager;
    SShaderProgram* m_currentShader = nullptr;
    uint32_t m_enabledAttributes = 0;
};
