#pragma once

#include "Graphics/Objects/RenderableColouredObject.h"
#include "Math/RGBA.h"

// A flat or corner-shaded rectangle: dimming layers, bars, panels, backgrounds. Corners are
// 0 top-left, 1 top-right, 2 bottom-right, 3 bottom-left; corner 4 means all four (and reads
// as their average).
class CColouredQuad : public CRenderableColouredObject
{
public:
    static constexpr int32_t AllCorners = 4;

    CColouredQuad(float x, float y, float w, float h);

    void SetColour(const CRGBA& colour, int32_t corner);
    // Channels as bytes.
    void SetColour(int r, int g, int b, int a, int32_t corner);
    // Channels from 0 to 1, truncated to bytes.
    void SetColour(int32_t corner, float r, float g, float b, float a);
    void SetColourRGB(uint8_t r, uint8_t g, uint8_t b, int32_t corner);
    void SetAlpha(int32_t corner, float alpha);
    void SetAlpha(uint8_t alpha, int32_t corner);
    // Corners above 3 give the channel-wise average of the four.
    const CRGBA& GetColour(int32_t corner);

    void UpdateVerts() override { SetVerts(); }
    void Draw(bool drawChildren) override;

private:
    template <typename Change> void ForCorners(int32_t corner, Change change);

    CRGBA m_colours[5] = {{255, 255, 255, 255},
                          {255, 255, 255, 255},
                          {255, 255, 255, 255},
                          {255, 255, 255, 255},
                          {255, 255, 255, 255}};
};
