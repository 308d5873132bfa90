#pragma once

#include "Math/Vec2.h"

#include <cstdint>
#include <string>
#include <vector>

class CTexture;

// Corners of a sprite frame in the texture, each a (u, v) pair.
enum eSpriteCorner : int32_t
{
    CORNER_TOP_LEFT = 0,
    CORNER_BOTTOM_LEFT = 1,
    CORNER_TOP_RIGHT = 2,
    CORNER_BOTTOM_RIGHT = 3,
};

// One named rectangle of a sprite sheet with everything a sprite needs to draw it, computed
// once when the sheet is read. Sizes are in layout units (sheet pixels times the size class's
// sprite scale). The texture manager owns every record and never moves one, so pointers stay
// valid through reloads and redefinitions.
struct SSpriteInfo
{
    // A lookup follows redirects to the last record of the chain.
    SSpriteInfo* redirect = nullptr;
    CTexture* texture = nullptr;
    // The sheet's texture size times the scale (rounded up to powers of two first where the
    // GL lacks non-power-of-two textures).
    uint32_t textureWidth = 0;
    uint32_t textureHeight = 0;
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
    float frameWidth = 0.0f;
    float frameHeight = 0.0f;
    float normalisedFrameWidth = 0.0f;
    float normalisedFrameHeight = 0.0f;
    // (u, v) of each eSpriteCorner.
    float corners[8] = {};
    // The two triangles' (u, v) in corner order top-left, bottom-left, top-right, top-right,
    // bottom-left, bottom-right.
    float triangleCoords[12] = {};
    // Six positions around the centre of the untrimmed frame and their texture coordinates:
    // top-left, top-right, bottom-right, bottom-right, bottom-left, top-left.
    std::vector<CVec2> vertices;
    std::vector<CVec2> texCoords;
    // The part of the frame that draws fully opaque wherever and at whatever scale it lands (the
    // sheet's opaque rows, one texel in from the transparent rows and from the frame's edges),
    // around the centre of the untrimmed frame like `vertices`; empty when the sheet names none.
    CVec2 opaqueMin;
    CVec2 opaqueMax;
    std::string name;
    CVec2 anchorOffset;
    int32_t lookupCount = 0;
};

struct SAnimationFrame
{
    float length = 1.0f; // seconds
    SSpriteInfo* sprite = nullptr;
};

// A named sequence of frames of one sheet.
struct SAnimationInfo
{
    std::string name = "NoName";
    std::vector<SAnimationFrame> frames;
    bool loop = false;
};

// A sprite record for the rectangle (x, y, w, h) of a texture of textureWidth × textureHeight
// sheet pixels, scaled by (scaleX, scaleY). The rectangle sits at (ax, ay) inside an
// untrimmed frame of aw × ah (both 0: the rectangle itself).
SSpriteInfo MakeSpriteInfo(uint32_t textureWidth, uint32_t textureHeight, float x, float y, float w, float h,
                           float scaleX, float scaleY, int32_t ax, int32_t ay, int32_t aw, int32_t ah);
// The cell's rows [top, bottom) (sheet pixels from the cell's top), opaque across its whole width,
// as the record's opaque area: one texel in from those rows and from the cell's sides.
void SetOpaqueRows(SSpriteInfo& info, float scaleX, float scaleY, int32_t top, int32_t bottom);
// Mirrors left to right.
void FlipSpriteInfoX(SSpriteInfo* info);
// Mirrors top to bottom.
void FlipSpriteInfoY(SSpriteInfo* info);
// Quarter turns: the picture turns counter-clockwise and the frame's width and height swap.
void RotateSpriteInfo(SSpriteInfo* info, int32_t quarterTurns);
// The geometry and texture of a record, without its name, anchor offset, redirect or counter.
SSpriteInfo CopySpriteInfo(const SSpriteInfo& info);
