#pragma once

#include "Graphics/Objects/BasePositionableObject.h"

#include <cstdint>

class CTexture;

// Base of every scene node that draws textured triangles: it names the texture its batch binds
// in unit 0 and the shader program (by id) its batch is drawn with.
class CRenderableTextureObject : public CBasePositionableObject
{
public:
    // The id of the "default" program, which textured objects start with.
    static uint64_t DefaultShaderId();

    CRenderableTextureObject();

    virtual void SetShader(uint64_t shaderId) { m_shaderId = shaderId; }
    virtual void SetTexture(CTexture* texture) { m_texture = texture; }
    uint64_t GetShaderId() const { return m_shaderId; }
    CTexture* GetTexture() const { return m_texture; }

private:
    CTexture* m_texture = nullptr;
    uint64_t m_shaderId;
};
