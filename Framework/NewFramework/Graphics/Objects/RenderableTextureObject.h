#pragma once

#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Render/VertexFormat.h"
#include "Utilities/BlockPool.h"

#include <cstdint>
#include <vector>

class CTexture;

// Base of every scene node that draws textured triangles: it owns its vertices (in local
// space), places them by its size and alignment, and names the texture its batch binds in
// unit 0 and the shader program (by id) its batch is drawn with.
class CRenderableTextureObject : public CBasePositionableObject
{
public:
    using tVertices = std::vector<STexturedVertex, TBlockPoolAllocator<STexturedVertex>>;

    // The id of the "default" program, which textured objects start with.
    static uint64_t DefaultShaderId();

    CRenderableTextureObject();

    // Strictly inside the unrotated box of the node's size around its position, placed under
    // the sum of its ancestors' positions; the node's own scale, angle and alignment are not
    // applied. Callers pass 1 as the scale.
    bool HitTest(CVec2 point, float scale) override;
    void SetWH(float width, float height) override;
    void SetW(float width) override;
    void SetH(float height) override;
    void SetXAlignment(SPRITE_ALIGNMENT alignment) override;
    void SetYAlignment(SPRITE_ALIGNMENT alignment) override;
    void SetAlignment(SPRITE_ALIGNMENT x, SPRITE_ALIGNMENT y) override;

    // The placed geometry's extent in the parent's space, ignoring the angle.
    virtual float GetMinX() const;
    virtual float GetMinY() const;
    virtual float GetMaxX() const;
    virtual float GetMaxY() const;
    virtual CVec2 GetMin() const { return {GetMinX(), GetMinY()}; }
    virtual CVec2 GetMax() const { return {GetMaxX(), GetMaxY()}; }
    virtual void SetShader(uint64_t shaderId)
    {
        m_shaderId = shaderId;
        NoteChange();
    }
    virtual void SetTexture(CTexture* texture)
    {
        m_texture = texture;
        NoteChange();
    }

    // Adds the offset of the alignment to the vertex positions, which the caller has just
    // rebuilt from their source, and clears the dirty mark. Writers of the vertices note a
    // change (GetRevision).
    void SetVerts();
    void ApplyAlignmentOffset();
    // For objects that build their own vertices.
    void SetVertexArray(const std::vector<STexturedVertex>& vertices);
    // The centre of the placed geometry in the parent's space.
    CVec2 GetAlignedCentre() const;

    uint64_t GetShaderId() const { return m_shaderId; }
    CTexture* GetTexture() const { return m_texture; }
    const tVertices& GetVertices() const { return m_vertices; }
    const CVec2& GetAppliedAlignmentOffset() const { return m_alignmentOffset; }
    bool AreVertsDirty() const { return m_vertsDirty; }
    // Centred odd-sized geometry moves half a pixel onto the pixel grid.
    void SetSnapToPixel(bool snap) { m_snapToPixel = snap; }

protected:
    void MarkVertsDirty()
    {
        m_vertsDirty = true;
        NoteChange();
    }

    bool m_vertsDirty = false;
    tVertices m_vertices;
    CVec2 m_alignmentOffset;
    bool m_snapToPixel = false;

private:
    float SnapOffset(float half) const;

    CTexture* m_texture = nullptr;
    uint64_t m_shaderId;
};
