#pragma once

#include "Graphics/Objects/DebugRenderObject.h"
#include "Math/RGBA.h"

// A circle outline as a closed line strip of 20 points. Drawn even while invisible.
class CDebugOutlineCircle : public CDebugRenderObject
{
public:
    static constexpr uint32_t VertexCount = 20;

    CDebugOutlineCircle(const CVec2& position, float radius, CRGBA colour);

    void Draw(bool drawChildren) override;

private:
    float m_radius;
    CRGBA m_colour;
};
