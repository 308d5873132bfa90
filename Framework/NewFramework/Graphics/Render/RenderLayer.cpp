/*
 * Switches shader programs and brings the current one's matrix and changed parameters up to date
 * before a draw.
 */
#include "Graphics/Render/RenderLayer.h"

#include "Graphics/Shaders/ShaderManager.h"
#include "Utilities/Logger.h"

CRenderLayer::CRenderLayer() = default;

// Defined here, where CShaderManager is complete, because the unique_ptr member must be able to
// delete it.
CRenderLayer::~CRenderLayer() = default;

bool CRenderLayer::SetShader(const size_t& shaderId)
{
    if (m_currentShader && m_currentShader->id == shaderId)
    {
        UpdateModelViewProj(m_currentShader);
        m_shaderManager->UploadDirtyParameters(m_currentShader);
        return true;
    }
    SShaderProgram* program = m_shaderManager ? m_shaderManager->FindShader(shaderId) : nullptr;
    UpdateModelViewProj(program);
    if (m_shaderManager && m_shaderManager->UseShader(shaderId))
    {
        // Set only on success, so an unknown id keeps the earlier program here.
        m_currentShader = program;
        return true;
    }
    SKY_LOG("Could not find shader with id '%lu'.", shaderId);
    return false;
}

void CRenderLayer::ApplyCurrentShader()
{
    if (!m_currentShader)
        return;
    UpdateModelViewProj(m_currentShader);
    m_shaderManager->UploadDirtyParameters(m_currentShader);
}
