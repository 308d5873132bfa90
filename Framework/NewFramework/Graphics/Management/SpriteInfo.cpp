/*
 * Turns a rectangle of a sprite sheet into drawable geometry, then mirrors, turns or copies that
 * record. A record holds its texture mapping twice: as four corners with triangle coordinates
 * derived from them, and as a list of six vertices with their own coordinates. Every change has to
 * keep both forms and the opaque area in step, so whoever edits the corners rebuilds the triangle
 * coordinates straight afterwards. The opaque area is set from the vertices and needs a record
 * that has not been flipped or turned yet.
 */
#include "Graphics/Management/SpriteInfo.h"

#include "Math/MathHelper.h"
#include "Platform/OpenGL/GLRenderLayer.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
// The six triangle pairs follow the corners.
void RebuildTriangleCoords(SSpriteInfo& info)
{
    static constexpr eSpriteCorner Order[6] = {CORNER_TOP_LEFT,  CORNER_BOTTOM_LEFT, CORNER_TOP_RIGHT,
                                               CORNER_TOP_RIGHT, CORNER_BOTTOM_LEFT, CORNER_BOTTOM_RIGHT};
    for (int i = 0; i < 6; ++i)
    {
        info.triangleCoords[2 * i] = info.corners[2 * Order[i]];
        info.triangleCoords[2 * i + 1] = info.corners[2 * Order[i] + 1];
    }
}

// Component 0 is u and 1 is v.
void SwapCornerComponent(SSpriteInfo& info, eSpriteCorner a, eSpriteCorner b, int component)
{
    std::swap(info.corners[2 * a + component], info.corners[2 * b + component]);
}
} // namespace

SSpriteInfo MakeSpriteInfo(uint32_t textureWidth, uint32_t textureHeight, float x, float y, float w, float h,
                           float scaleX, float scaleY, int32_t ax, int32_t ay, int32_t aw, int32_t ah)
{
    // Coordinates are then fractions of the rounded size: on a sheet 300 pixels wide, treated as
    // 512, the right edge lies at u = 300 / 512.
    if (!GLRenderLayer::IsNonPowerOfTwoSupported())
    {
        textureWidth = MathHelper::NextPowerOfTwo(textureWidth);
        textureHeight = MathHelper::NextPowerOfTwo(textureHeight);
    }
    SSpriteInfo info;
    info.textureWidth = static_cast<uint32_t>(scaleX * static_cast<float>(textureWidth));
    info.textureHeight = static_cast<uint32_t>(scaleY * static_cast<float>(textureHeight));
    // A sheet that gives no height counts as square.
    if (info.textureHeight == 0)
        info.textureHeight = info.textureWidth;
    // A sheet that declares no size would divide by zero: its coordinates read as pixels of 1.
    const float texW = info.textureWidth ? static_cast<float>(info.textureWidth) : 1.0f;
    const float texH = info.textureHeight ? static_cast<float>(info.textureHeight) : 1.0f;

    const float X = scaleX * x, Y = scaleY * y, Wr = scaleX * w, Hr = scaleY * h;
    // The scale is in both the position and the texture size, so it cancels out: x = 32 on a
    // 256-pixel sheet at scale 2 gives 64 / 512 = 0.125, as at scale 1.
    const float uL = X / texW, vT = Y / texH, uR = (X + Wr) / texW, vB = (Y + Hr) / texH;
    const bool untrimmed = aw == 0 && ah == 0;
    const float Fw = untrimmed ? Wr : scaleX * static_cast<float>(aw);
    const float Fh = untrimmed ? Hr : scaleY * static_cast<float>(ah);
    // The centre of the untrimmed frame in sheet coordinates, which becomes the origin of the
    // vertices. With scale 1, x = 100, w = 40, ax = 5 and aw = 60 the frame starts at 95 and Ox is
    // 125, so the vertices run from -25 to 15 inside a frame from -30 to 30.
    const float Ox = Fw / 2.0f + (X - scaleX * static_cast<float>(ax));
    const float Oy = Fh / 2.0f + (Y - scaleY * static_cast<float>(ay));

    const float corners[8] = {uL, vT, uL, vB, uR, vT, uR, vB};
    std::copy(std::begin(corners), std::end(corners), info.corners);
    RebuildTriangleCoords(info);
    const CVec2 positions[6] = {{X, Y}, {X + Wr, Y}, {X + Wr, Y + Hr}, {X + Wr, Y + Hr}, {X, Y + Hr}, {X, Y}};
    const CVec2 coords[6] = {{uL, vT}, {uR, vT}, {uR, vB}, {uR, vB}, {uL, vB}, {uL, vT}};
    for (int i = 0; i < 6; ++i)
    {
        info.vertices.push_back(positions[i] - CVec2(Ox, Oy));
        info.texCoords.push_back(coords[i]);
    }

    // The stored sizes are magnitudes; the vertices above keep the signs of the scaled values.
    info.x = std::fabs(X);
    info.y = std::fabs(Y);
    info.w = std::fabs(Wr);
    info.h = std::fabs(Hr);
    info.frameWidth = std::fabs(Fw);
    info.frameHeight = std::fabs(Fh);
    info.normalisedFrameWidth = info.frameWidth / texW;
    info.normalisedFrameHeight = info.frameHeight / texH;
    info.anchorOffset = CVec2(scaleX * static_cast<float>(ax), scaleY * static_cast<float>(ay));
    return info;
}

void SetOpaqueRows(SSpriteInfo& info, float scaleX, float scaleY, int32_t top, int32_t bottom)
{
    // Cleared first, so each way out below that sets nothing leaves an empty area.
    info.opaqueMin = info.opaqueMax = CVec2();
    if (info.vertices.size() != 6)
        return;
    // Slots 0 and 2 are opposite corners. After FlipSpriteInfoX slot 0 lies on the right, and the
    // test below would leave the area empty.
    const CVec2 topLeft = info.vertices[0], bottomRight = info.vertices[2];
    // With scale 1, a cell from (-20, -10) to (20, 10) and rows 2 to 18, the area is (-19, -7) to
    // (19, 7). Rows 2 to 4 leave nothing after the inset: both edges fall on -7.
    const CVec2 min(topLeft.x + scaleX, topLeft.y + scaleY * static_cast<float>(top + 1));
    const CVec2 max(bottomRight.x - scaleX, topLeft.y + scaleY * static_cast<float>(bottom - 1));
    if (min.x < max.x && min.y < max.y)
    {
        info.opaqueMin = min;
        info.opaqueMax = max;
    }
}

// The two forms are mirrored differently: the corners exchange their u values, while the vertex
// list keeps its texture coordinates and negates its positions. Doing both to the vertices would
// cancel the flip.
void FlipSpriteInfoX(SSpriteInfo* info)
{
    SwapCornerComponent(*info, CORNER_TOP_LEFT, CORNER_TOP_RIGHT, 0);
    SwapCornerComponent(*info, CORNER_BOTTOM_LEFT, CORNER_BOTTOM_RIGHT, 0);
    RebuildTriangleCoords(*info);
    for (CVec2& position : info->vertices)
        position.x = -position.x;
    // Negating a range also swaps its ends, which keeps min below max: -19 to 11 becomes -11 to
    // 19.
    info->opaqueMin.x = -std::exchange(info->opaqueMax.x, -info->opaqueMin.x);
}

void FlipSpriteInfoY(SSpriteInfo* info)
{
    SwapCornerComponent(*info, CORNER_TOP_LEFT, CORNER_BOTTOM_LEFT, 1);
    SwapCornerComponent(*info, CORNER_TOP_RIGHT, CORNER_BOTTOM_RIGHT, 1);
    RebuildTriangleCoords(*info);
    for (CVec2& position : info->vertices)
        position.y = -position.y;
    info->opaqueMin.y = -std::exchange(info->opaqueMax.y, -info->opaqueMin.y);
}

void RotateSpriteInfo(SSpriteInfo* info, int32_t quarterTurns)
{
    // Vertex slots of the four corners: top-left, top-right, bottom-right, bottom-left. Each
    // corner takes what its clockwise neighbour held, turned a quarter counter-clockwise
    // ((x, y) to (y, -x) with y downward), so the vertex list keeps its corner order.
    static constexpr int Slot[4] = {0, 1, 2, 4};
    // A count of zero or less changes nothing.
    for (int32_t turn = 0; turn < quarterTurns; ++turn)
    {
        // Each corner takes another's old value, so the source has to be a snapshot.
        float old[8];
        std::copy(std::begin(info->corners), std::end(info->corners), old);
        auto take = [&](eSpriteCorner to, eSpriteCorner from)
        {
            info->corners[2 * to] = old[2 * from];
            info->corners[2 * to + 1] = old[2 * from + 1];
        };
        take(CORNER_TOP_LEFT, CORNER_TOP_RIGHT);
        take(CORNER_BOTTOM_LEFT, CORNER_TOP_LEFT);
        take(CORNER_TOP_RIGHT, CORNER_BOTTOM_RIGHT);
        take(CORNER_BOTTOM_RIGHT, CORNER_BOTTOM_LEFT);
        // Only the frame sizes swap; x, y, w and h go on describing the rectangle as it lies in
        // the sheet.
        std::swap(info->frameWidth, info->frameHeight);
        std::swap(info->normalisedFrameWidth, info->normalisedFrameHeight);
        RebuildTriangleCoords(*info);
        // Under (x, y) to (y, -x) the old y range becomes the x range and the negated x range the
        // y range: (-19, -7) to (9, 7) turns into (-7, -9) to (7, 19). The old minimum is saved
        // because the first assignment overwrites it.
        const CVec2 opaqueMin = info->opaqueMin;
        info->opaqueMin = CVec2(opaqueMin.y, -info->opaqueMax.x);
        info->opaqueMax = CVec2(info->opaqueMax.y, -opaqueMin.x);

        // Goes on to the next turn rather than returning, so the corners of a record without six
        // vertices still get all their turns.
        if (info->vertices.size() != 6 || info->texCoords.size() != 6)
            continue;
        CVec2 positions[4], coords[4];
        for (int corner = 0; corner < 4; ++corner)
        {
            // For a 40x20 frame the new top-left takes the old top-right (20, -10), which turns
            // into (-10, -20), the top-left of a 20x40 frame.
            const int from = Slot[(corner + 1) % 4];
            positions[corner] = CVec2(info->vertices[from].y, -info->vertices[from].x);
            coords[corner] = info->texCoords[from];
        }
        for (int corner = 0; corner < 4; ++corner)
        {
            info->vertices[Slot[corner]] = positions[corner];
            info->texCoords[Slot[corner]] = coords[corner];
        }
        // Slots 3 and 5 repeat the corners that the two triangles share.
        info->vertices[3] = info->vertices[2];
        info->texCoords[3] = info->texCoords[2];
        info->vertices[5] = info->vertices[0];
        info->texCoords[5] = info->texCoords[0];
    }
}

SSpriteInfo CopySpriteInfo(const SSpriteInfo& info)
{
    SSpriteInfo copy = info;
    // A redirect left in place would send lookups of the copy on to another record.
    copy.redirect = nullptr;
    copy.name.clear();
    copy.anchorOffset = CVec2();
    copy.lookupCount = 0;
    return copy;
}
