#pragma once

#include "Graphics/Objects/DebugRenderObject.h"
#include "Math/RGBA.h"

// A filled circle or sector (sweep in degrees, from the positive x axis towards positive y),
// drawn as a triangle fan: the centre and 71 rim points.
class CDebugCircle : public CDebugRenderObject
{
public:
    static constexpr uint32_t VertexCount = 72;

    CDebugCircle(const CVec2& position, float radius, CRGBA colour, float sweep);

    void Draw(bool drawChildren) override;
    // Both take effect at the next draw.
    void SetRadius(float radius);
    void SetColours(CRGBA rim, CRGBA centre);
    void SetSweep(float sweep);
    float GetSweep() const { return m_sweep; }
    // Builds the fan with the rim starting one step (sweep / 70) round; a draw while the
    // geometry is marked dirty rebuilds it from 0.
    void GenerateVertices();

private:
    void BuildFan(uint32_t firstStep);

    float m_radius;
    CRGBA m_rimColour;
    CRGBA m_centreColour;
    float m_sweep;
    bool m_dirty = true;
};
