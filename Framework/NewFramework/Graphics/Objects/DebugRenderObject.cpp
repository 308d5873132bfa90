/*
 * Brings the object's matrix up to date, appends its vertices to the batch for that object and
 * transforms them through the pointer the batch returns. A null pointer ends the submission there.
 */
#include "Graphics/Objects/DebugRenderObject.h"

#include "Graphics/Render/RenderManager.h"

CDebugRenderObject::CDebugRenderObject()
{
    SetObjectType(BASE_OBJECT_COLOURED_LINES);
}

void CDebugRenderObject::SubmitVertices()
{
    UpdateMatrix(false);
    IRenderBatch* batch = CRenderManager::GetInstance()->GetBatch(*this);
    const uint32_t count = static_cast<uint32_t>(m_vertices.size());
    SColouredVertex* out = batch->AddVertices(m_vertices.data(), count);
    if (!out)
        return;
    const CMatrix& world = GetMatrix();
    for (uint32_t i = 0; i < count; ++i)
        world.TransformPoint(out[i].x, out[i].y, out[i].x, out[i].y);
}
