#pragma once

#include "Graphics/Objects/RenderableTextureObject.h"
#include "Math/RGBA.h"

#include <array>
#include <cstdint>
#include <optional>

class CRenderManager;
struct SSpriteInfo;
namespace CollisionDetection
{
struct SRectBounds;
}

// Corners of a sprite for its colour setters: 0 top-left, 1 top-right, 2 bottom-left,
// 3 bottom-right; 4 means all four.
inline constexpr int32_t AllCorners = 4;

enum eSpriteKind : uint32_t
{
    SPRITE_KIND_PLAIN = 1,
    SPRITE_KIND_COMPOUND = 2,
};

// A picture cut from a sprite sheet: one frame (SSpriteInfo) with a colour per corner and
// colour multipliers. Each frame it is visible, it appends its transformed, tinted vertices to
// the render manager's batch. A baked sprite has its local transform applied to its vertices
// once, for sprites that never move against their parent.
class CSprite : public CRenderableTextureObject
{
public:
    CSprite(SSpriteInfo* info, bool baked, float x, float y);

    // Shows another frame (ignored when null, or when it is the current one unless forced).
    // Per-corner colours survive a frame of the same vertex count; another count resets them
    // to white.
    virtual void SetSpriteInfo(SSpriteInfo* info, bool force);
    SSpriteInfo* GetSpriteInfo() const { return m_spriteInfo; }
    void Draw(bool drawChildren) override;
    // Positions from the frame, then the alignment.
    void UpdateVerts() override;
    void BakeLocalTransform();
    bool IsBaked() const { return m_baked; }
    // Whether this sprite draws: itself visible and, with DrawOnlyIfAncestorsVisible, every
    // ancestor too.
    bool IsDrawn() const;
    // Brings the vertices and the matrix up to date as Draw does and writes what Draw records,
    // placed and tinted, to out (room for GetVertices().size()), for a caller that keeps them
    // (CSpriteRecording).
    void WriteDrawnVertices(STexturedVertex* out);

    virtual void SetColour(const CRGBA& colour, int32_t corner);
    // Channels 0..1, truncated to bytes.
    void SetColour(float r, float g, float b, float a, int32_t corner);
    void SetColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a, int32_t corner);
    // This sprite, then every sprite below it; other nodes end the walk down their branch.
    virtual void SetColourRecursive(const CRGBA& colour, int32_t corner);
    void SetColourRGB(float r, float g, float b, int32_t corner);
    virtual void SetColourRGB(uint8_t r, uint8_t g, uint8_t b, int32_t corner);
    virtual void SetAlphaRecursive(float alpha, int32_t corner);
    virtual void SetAlpha(float alpha, int32_t corner);
    virtual void SetAlpha(uint8_t alpha, int32_t corner);
    // A corner's colour; any other value gives the average of the four.
    virtual CRGBA GetColour(int32_t corner) const;
    virtual float GetAlpha(int32_t corner) const;

    // Multipliers of the drawn colours (not of the vertices), red, green, blue, alpha.
    void SetColourMultiply(float r, float g, float b, float a);
    void SetSecondaryColourMultiply(const float multiply[4]);
    virtual void SetSecondaryColourMultiplyRecursive(const float multiply[4]);
    // Asks for the frame's texture in unit 0; false without a frame.
    virtual bool BindTexture();
    const float* GetCombinedColourMultiply() const { return m_combinedMultiply; }

    eSpriteKind GetSpriteKind() const { return m_spriteKind; }
    // Where this sprite draws fully opaque on the screen as it stands: its frame's opaque area,
    // placed as its quad is, while it draws upright with the default shader, opaque corners and
    // no fading multiplier; none otherwise.
    std::optional<CollisionDetection::SRectBounds> OpaqueScreenArea();

protected:
    void SetSpriteKind(eSpriteKind kind) { m_spriteKind = kind; }
    // Calls call on every child that is a sprite.
    template <typename Call> void ForEachSpriteChild(Call call)
    {
        for (const CBasePositionableObject& child : GetChildren())
            if (auto* sprite = dynamic_cast<CSprite*>(const_cast<CBasePositionableObject*>(&child)))
                call(*sprite);
    }

private:
    using tQuad = std::array<STexturedVertex, 6>;

    // The vertices from the frame and the matrix from the node, where they are dirty.
    void UpdateForDrawing();
    // Whether the frame has an opaque area and draws as one quad with the default shader.
    bool MayDrawOpaque() const;
    // The frame's opaque area placed as the placed, tinted quad is, while it stands upright with
    // opaque corners (MayDrawOpaque holds).
    std::optional<CollisionDetection::SRectBounds> OpaqueArea(const tQuad& quad) const;
    // Appends the tinted vertices, in screen space, to the render manager's batch, unless its cull
    // rectangle culls them.
    void RecordVertices();
    // A quad culled, and cut around its opaque area where that is large.
    void RecordQuad(CRenderManager& manager);
    // Records the opaque part of the placed, culled quad in an opaque batch and the rest around it
    // blended; false, with nothing recorded, when the part is small or the quad cannot be cut.
    bool RecordOpaqueCut(CRenderManager& manager, const tQuad& quad, const CollisionDetection::SRectBounds& opaque);
    void AddQuad(CRenderManager& manager, const tQuad& quad, bool opaque);
    // The recorded vertices in the batch, untinted; null when nothing was recorded.
    STexturedVertex* RecordPlacedVertices(CRenderManager& manager, uint32_t count);
    // Multiplies the recorded vertices' colours by the combined multipliers.
    void Tint(STexturedVertex* out, uint32_t count) const;
    // The vertices in screen space, untinted.
    void PlaceVertices(STexturedVertex* out) const;
    void UpdateCombinedMultiply();
    // Calls write on the vertices of a corner (all six for 4); nothing for other values.
    template <typename Write> void ForCorner(int32_t corner, Write write);

    SSpriteInfo* m_spriteInfo = nullptr;
    eSpriteKind m_spriteKind = SPRITE_KIND_PLAIN;
    float m_colourMultiply[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_secondaryMultiply[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_combinedMultiply[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    bool m_tinted = false; // a combined multiplier is not 1
    bool m_baked;
};
