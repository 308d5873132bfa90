/*
 * Turns a sprite frame into placed, tinted vertices and hands them to the render manager's
 * batches. SetSpriteInfo loads the frame's texture, size, positions and texture coordinates; Draw
 * settles dirty vertices and the matrix, and RecordVertices then picks a route. Quads that may be
 * culled or have an opaque part are placed in a local copy first, other geometry is written
 * straight into the batch. Colours live in the vertices, while the two colour multipliers are
 * applied only to the outgoing copy.
 */
#include "Graphics/Objects/Sprite.h"

#include "BaseApplication/LegacyFeatures.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderSystem.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <optional>

namespace
{
// A quad is two triangles of three vertices each.
constexpr size_t QuadVertexCount = 6;
// The vertex that stands for each single corner when reading: 0, 1, 4 and 2.
constexpr int32_t ReadingVertex[4] = {0, 1, 4, 2};

// Opaque parts smaller than this, in square screen points, draw blended with the rest of their
// quad: cutting one out costs two batches and saves little.
constexpr float MinOpaqueCutArea = 64.0f * 64.0f;

// Truncates, so 0.5 gives 127. Units are expected within 0 to 1: 1.5 would become 382 and wrap to
// 126.
uint8_t ToByte(float unit)
{
    return static_cast<uint8_t>(static_cast<int32_t>(unit * 255.0f));
}

CollisionDetection::SRectBounds QuadBounds(const std::array<STexturedVertex, QuadVertexCount>& quad)
{
    const auto [minX, maxX] =
        std::minmax_element(quad.begin(), quad.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    const auto [minY, maxY] =
        std::minmax_element(quad.begin(), quad.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
    return {minX->x, maxX->x, minY->y, maxY->y};
}
} // namespace

CSprite::CSprite(SSpriteInfo* info, bool baked, float x, float y) : m_baked(false)
{
    SetXY(x, y);
    SetSpriteInfo(info, true);
    // Baking comes last because it needs both the position and the frame's vertices.
    if (baked)
        BakeLocalTransform();
}

// A null frame is ignored and the current one stays. Setting the same frame again does nothing
// unless forced.
void CSprite::SetSpriteInfo(SSpriteInfo* info, bool force)
{
    if (!info || (!force && info == m_spriteInfo))
        return;
    m_spriteInfo = info;
    SetTexture(info->texture);
    SetWH(info->frameWidth, info->frameHeight);
    // Vertices are remade in white only when their number changes, so moving between frames with
    // equal counts keeps the colours set on the sprite.
    if (info->vertices.size() != m_vertices.size())
        m_vertices.assign(info->vertices.size(),
                          STexturedVertex{0.0f, 0.0f, CRGBA(255, 255, 255, 255), 0.0f, 0.0f});
    UpdateVerts();
    for (size_t i = 0; i < m_vertices.size() && i < info->texCoords.size(); ++i)
    {
        m_vertices[i].u = info->texCoords[i].x;
        m_vertices[i].v = info->texCoords[i].y;
    }
}

// Positions are reloaded from the frame each time because SetVerts adds the alignment offset to
// whatever is there. Colours and texture coordinates are not touched.
void CSprite::UpdateVerts()
{
    if (m_spriteInfo)
        for (size_t i = 0; i < m_vertices.size() && i < m_spriteInfo->vertices.size(); ++i)
        {
            m_vertices[i].x = m_spriteInfo->vertices[i].x;
            m_vertices[i].y = m_spriteInfo->vertices[i].y;
        }
    SetVerts();
}

void CSprite::BakeLocalTransform()
{
    m_baked = true;
    // Pending size or alignment changes must be settled before the transform goes in, since
    // UpdateVerts reloads the unbaked positions from the frame.
    if (m_vertsDirty)
        UpdateVerts();
    SetMatrixDirty();
    CalculateLocalMatrix();
    for (STexturedVertex& vertex : m_vertices)
    {
        const CVec2 baked = m_matrix.TransformPoint(CVec2(vertex.x, vertex.y));
        vertex.x = baked.x;
        vertex.y = baked.y;
    }
    // The matrix now holds the local transform alone; children need the world one, which their
    // next update pulls through this node.
    SetMatrixDirty();
}

bool CSprite::IsDrawn() const
{
    if (!IsVisible())
        return false;
    if (!LegacyFeatures::DrawOnlyIfAncestorsVisible())
        return true;
    // Reached only with the legacy switch on; otherwise the sprite's own visibility decides alone.
    for (const CBasePositionableObject* node = GetParent(); node; node = node->GetParent())
        if (!node->IsVisible())
            return false;
    return true;
}

void CSprite::Draw(bool drawChildren)
{
    // A sprite that is not drawn skips its children too.
    if (!IsDrawn())
        return;
    UpdateForDrawing();
    if (!m_vertices.empty())
        RecordVertices();
    if (drawChildren)
        DrawChildren();
}

void CSprite::UpdateForDrawing()
{
    if (m_vertsDirty)
        UpdateVerts();
    // Every UpdateMatrix returns at once on a clean matrix: skip the call for sprites at rest.
    if (!m_baked && IsMatrixDirty())
        UpdateMatrix(false);
}

// The caller provides room for as many vertices as the sprite has. Visibility is not checked here.
void CSprite::WriteDrawnVertices(STexturedVertex* out)
{
    UpdateForDrawing();
    PlaceVertices(out);
    if (m_tinted)
        Tint(out, static_cast<uint32_t>(m_vertices.size()));
}

// A frame without an opaque part has an empty y range. Both vertex counts must be six, because
// OpaqueArea reads fixed corners of the quad and of the frame.
bool CSprite::MayDrawOpaque() const
{
    const SSpriteInfo* info = m_spriteInfo;
    return info && info->opaqueMin.y < info->opaqueMax.y && m_vertices.size() == QuadVertexCount &&
           info->vertices.size() == QuadVertexCount && GetShaderId() == DefaultShaderId();
}

std::optional<CollisionDetection::SRectBounds> CSprite::OpaqueScreenArea()
{
    if (!MayDrawOpaque() || !IsDrawn())
        return std::nullopt;
    UpdateForDrawing();
    // A baked sprite is placed by its parent's matrix, which only the parent's drawing brings up to date.
    if (m_baked && GetParent())
        GetParent()->UpdateMatrix(false);
    tQuad quad;
    PlaceVertices(quad.data());
    if (m_tinted)
        Tint(quad.data(), QuadVertexCount);
    return OpaqueArea(quad);
}

// Maps the frame's opaque rectangle onto the placed quad by linear interpolation. Returns nothing
// for a turned or skewed quad, for a frame without width or height, which would divide by zero,
// and when any vertex is not fully opaque, since the tint or a fade then lets the background
// through.
std::optional<CollisionDetection::SRectBounds> CSprite::OpaqueArea(const tQuad& quad) const
{
    const SSpriteInfo* info = m_spriteInfo;
    // Upright: the top corners share a row, the left corners a column.
    const CVec2 from = info->vertices[0], to = info->vertices[2];
    if (quad[1].y != quad[0].y || quad[4].x != quad[0].x || from.x == to.x || from.y == to.y ||
        std::any_of(quad.begin(), quad.end(), [](const STexturedVertex& vertex) { return vertex.colour.a != 255; }))
        return std::nullopt;
    const auto place = [&](float at, float low, float high, float placedLow, float placedHigh)
    { return placedLow + (at - low) * (placedHigh - placedLow) / (high - low); };
    // With frame corners at -50 and 50 placed at 100 and 300, an opaque edge at -25 lands at 100 +
    // 25 * 200 / 100 = 150.
    const float x0 = place(info->opaqueMin.x, from.x, to.x, quad[0].x, quad[2].x);
    const float x1 = place(info->opaqueMax.x, from.x, to.x, quad[0].x, quad[2].x);
    const float y0 = place(info->opaqueMin.y, from.y, to.y, quad[0].y, quad[2].y);
    const float y1 = place(info->opaqueMax.y, from.y, to.y, quad[0].y, quad[2].y);
    // A mirrored quad swaps the placed edges, so they are put back in order.
    return CollisionDetection::SRectBounds{std::min(x0, x1), std::max(x0, x1), std::min(y0, y1),
                                           std::max(y0, y1)};
}

void CSprite::RecordVertices()
{
    CRenderManager& manager = *CRenderManager::GetInstance();
    const auto count = static_cast<uint32_t>(m_vertices.size());
    if (count == QuadVertexCount && (manager.GetCullRect() || MayDrawOpaque()))
        RecordQuad(manager);
    else if (STexturedVertex* out = RecordPlacedVertices(manager, count); out && m_tinted)
        Tint(out, count);
}

void CSprite::RecordQuad(CRenderManager& manager)
{
    // Culling and cutting need the vertices placed before any of them reaches a batch.
    tQuad quad;
    PlaceVertices(quad.data());
    if (m_tinted)
        Tint(quad.data(), QuadVertexCount);
    // Measured before the quad goes to CullQuad, because the mapping needs quad corners that still
    // match the frame's corners.
    const std::optional<CollisionDetection::SRectBounds> opaque =
        MayDrawOpaque() ? OpaqueArea(quad) : std::nullopt;
    const std::optional<CollisionDetection::SRectBounds>& cull = manager.GetCullRect();
    if (cull && !CullQuad(quad, *cull, m_spriteInfo ? m_spriteInfo->frameWidth : 0.0f))
        return;
    // When nothing can be cut out, the whole quad is added blended.
    if (!opaque || !RecordOpaqueCut(manager, quad, *opaque))
        AddQuad(manager, quad, false);
}

bool CSprite::RecordOpaqueCut(CRenderManager& manager, const tQuad& quad,
                              const CollisionDetection::SRectBounds& opaque)
{
    const CollisionDetection::SRectBounds bounds = QuadBounds(quad);
    // The opaque area was measured on the quad as placed before culling, so it is narrowed to the
    // quad's present bounds.
    const CollisionDetection::SRectBounds inner{std::max(opaque.minX, bounds.minX), std::min(opaque.maxX, bounds.maxX),
                                                std::max(opaque.minY, bounds.minY), std::min(opaque.maxY, bounds.maxY)};
    // The width is tested by itself because a negative width times a negative height would pass as
    // a positive area. A part of 100 by 40 points is 4000 and stays blended; 100 by 41 is 4100 and
    // is cut out.
    if (inner.maxX <= inner.minX || (inner.maxX - inner.minX) * (inner.maxY - inner.minY) < MinOpaqueCutArea)
        return false;
    // The bands above and below the opaque part, the sides between them, then the opaque part.
    constexpr float far = std::numeric_limits<float>::max();
    // For a quad from (0, 0) to (200, 100) with an opaque part from x 50 to 150 over the full
    // height, the first two bands are empty, the sides are 50 wide each and the last part is 100
    // by 100.
    const CollisionDetection::SRectBounds parts[] = {{-far, far, -far, inner.minY},
                                                     {-far, far, inner.maxY, far},
                                                     {-far, inner.minX, inner.minY, inner.maxY},
                                                     {inner.maxX, far, inner.minY, inner.maxY},
                                                     inner};
    // Every part is cut before the first one is added. A failed cut can then return false with
    // nothing recorded, and the caller adds the whole quad without drawing any of it twice. Parts
    // without area are dropped later.
    std::array<tQuad, std::size(parts)> cut;
    for (size_t i = 0; i < cut.size(); ++i)
    {
        cut[i] = quad;
        if (!CutQuad(cut[i], parts[i]))
            return false;
    }
    // The parts do not overlap, so drawing them one after another leaves the picture as the whole
    // quad draws it.
    for (size_t i = 0; i + 1 < cut.size(); ++i)
        if (const CollisionDetection::SRectBounds part = QuadBounds(cut[i]);
            part.maxX > part.minX && part.maxY > part.minY)
            AddQuad(manager, cut[i], false);
    AddQuad(manager, cut.back(), true);
    return true;
}

void CSprite::AddQuad(CRenderManager& manager, const tQuad& quad, bool opaque)
{
    if (IRenderBatch* batch = manager.GetBatch(*this, opaque))
        batch->AddVertices(quad.data(), QuadVertexCount);
}

// Asks the batch for room and places the vertices directly in it, which saves a copy. Returns null
// when there is no batch or no room, and the caller then skips the tint.
STexturedVertex* CSprite::RecordPlacedVertices(CRenderManager& manager, uint32_t count)
{
    IRenderBatch* batch = manager.GetBatch(*this);
    STexturedVertex* out = batch ? batch->AddVertices<STexturedVertex>(nullptr, count) : nullptr;
    if (out)
        PlaceVertices(out);
    return out;
}

// Works on the placed copy, so the sprite's own colours survive and a multiplier can be changed
// back without loss. Results are truncated: 0.5 times 255 gives 127.
void CSprite::Tint(STexturedVertex* out, uint32_t count) const
{
    const float* multiply = m_combinedMultiply;
    for (uint32_t i = 0; i < count; ++i)
    {
        CRGBA& c = out[i].colour;
        c = CRGBA(static_cast<int>(multiply[0] * c.r), static_cast<int>(multiply[1] * c.g),
                  static_cast<int>(multiply[2] * c.b), static_cast<int>(multiply[3] * c.a));
    }
}

void CSprite::PlaceVertices(STexturedVertex* out) const
{
    // A baked sprite's vertices already hold its local transform, so only the parent's matrix is
    // applied, or none without a parent. The matrix is used as it stands; callers bring it up to
    // date first.
    const CMatrix* transform = !m_baked ? &m_matrix : (GetParent() ? &GetParent()->GetMatrix() : nullptr);
    const STexturedVertex* in = m_vertices.data();
    const auto count = m_vertices.size();
    if (!transform)
    {
        std::copy(in, in + count, out);
        return;
    }
    // The same sums as CMatrix::TransformPoint.
    const float* m = transform->m;
    for (size_t i = 0; i < count; ++i)
        out[i] = {m[0] * in[i].x + m[4] * in[i].y + m[12], m[1] * in[i].x + m[5] * in[i].y + m[13],
                  in[i].colour, in[i].u, in[i].v};
}

template <typename Write> void CSprite::ForCorner(int32_t corner, Write write)
{
    // The quad's two triangles share a diagonal, so corners 0 and 3 have two vertices each and
    // both must change together, or the triangles would differ along it. -1 marks an unused slot.
    static constexpr int32_t CornerVertices[4][2] = {{0, 5}, {1, -1}, {4, -1}, {2, 3}};
    if (m_vertices.empty() || corner < 0 || corner > AllCorners)
        return;
    // Noted only once the corner is accepted, so a refused call does not count as a change.
    NoteChange();
    if (corner == AllCorners)
    {
        for (STexturedVertex& vertex : m_vertices)
            write(vertex.colour);
        return;
    }
    // Indices beyond the vertex array are skipped, which lets geometry with fewer than six
    // vertices through.
    for (int32_t index : CornerVertices[corner])
        if (index >= 0 && static_cast<size_t>(index) < m_vertices.size())
            write(m_vertices[static_cast<size_t>(index)].colour);
}

void CSprite::SetColour(const CRGBA& colour, int32_t corner)
{
    ForCorner(corner, [&](CRGBA& c) { c = colour; });
}

void CSprite::SetColour(float r, float g, float b, float a, int32_t corner)
{
    SetColour(ToByte(r), ToByte(g), ToByte(b), ToByte(a), corner);
}

void CSprite::SetColour(uint8_t r, uint8_t g, uint8_t b, uint8_t a, int32_t corner)
{
    SetColour(CRGBA(r, g, b, a), corner);
}

void CSprite::SetColourRecursive(const CRGBA& colour, int32_t corner)
{
    SetColour(colour, corner);
    // Each child sprite repeats the call for its own children, so the same colour and corner reach
    // the whole chain of sprites below.
    ForEachSpriteChild([&](CSprite& sprite) { sprite.SetColourRecursive(colour, corner); });
}

void CSprite::SetColourRGB(float r, float g, float b, int32_t corner)
{
    SetColourRGB(ToByte(r), ToByte(g), ToByte(b), corner);
}

void CSprite::SetColourRGB(uint8_t r, uint8_t g, uint8_t b, int32_t corner)
{
    // Alpha stays as it was, so a fade in progress is not disturbed.
    ForCorner(corner,
              [&](CRGBA& c)
              {
                  c.r = r;
                  c.g = g;
                  c.b = b;
              });
}

void CSprite::SetAlphaRecursive(float alpha, int32_t corner)
{
    SetAlpha(alpha, corner);
    ForEachSpriteChild([&](CSprite& sprite) { sprite.SetAlphaRecursive(alpha, corner); });
}

void CSprite::SetAlpha(float alpha, int32_t corner)
{
    SetAlpha(ToByte(alpha), corner);
}

void CSprite::SetAlpha(uint8_t alpha, int32_t corner)
{
    ForCorner(corner, [&](CRGBA& c) { c.a = alpha; });
}

CRGBA CSprite::GetColour(int32_t corner) const
{
    // Reading goes up to vertex 4, so anything with fewer than five vertices reports opaque white.
    if (m_vertices.size() < 5)
        return CRGBA(255, 255, 255, 255);
    if (corner >= 0 && corner < AllCorners)
        return m_vertices[static_cast<size_t>(ReadingVertex[corner])].colour;
    // Any other corner value gives the average of the four corners. One vertex stands for each
    // corner, so the doubled ones do not weigh more. Integer division truncates: alphas of 255,
    // 255, 0 and 0 give 127, where GetAlpha returns 0.5.
    int sum[4] = {};
    for (int32_t index : ReadingVertex)
    {
        const CRGBA& c = m_vertices[static_cast<size_t>(index)].colour;
        sum[0] += c.r;
        sum[1] += c.g;
        sum[2] += c.b;
        sum[3] += c.a;
    }
    return CRGBA(sum[0] / 4, sum[1] / 4, sum[2] / 4, sum[3] / 4);
}

float CSprite::GetAlpha(int32_t corner) const
{
    if (m_vertices.size() < 5)
        return 1.0f;
    if (corner >= 0 && corner < AllCorners)
        return m_vertices[static_cast<size_t>(ReadingVertex[corner])].colour.a / 255.0f;
    float sum = 0.0f;
    for (int32_t index : ReadingVertex)
        sum += m_vertices[static_cast<size_t>(index)].colour.a;
    return sum * 0.25f / 255.0f;
}

void CSprite::SetColourMultiply(float r, float g, float b, float a)
{
    const float values[4] = {r, g, b, a};
    std::copy(std::begin(values), std::end(values), m_colourMultiply);
    UpdateCombinedMultiply();
}

void CSprite::SetSecondaryColourMultiply(const float multiply[4])
{
    // Reads four floats, so the array must hold at least that many. The secondary multiplier is
    // stored apart from the sprite's own, and setting one leaves the other intact.
    std::copy(multiply, multiply + 4, m_secondaryMultiply);
    UpdateCombinedMultiply();
}

void CSprite::SetSecondaryColourMultiplyRecursive(const float multiply[4])
{
    SetSecondaryColourMultiply(multiply);
    ForEachSpriteChild([&](CSprite& sprite) { sprite.SetSecondaryColourMultiplyRecursive(multiply); });
}

bool CSprite::BindTexture()
{
    // Without a frame there is no texture to bind, and the caller learns this from the result.
    if (!m_spriteInfo)
        return false;
    RenderSystem::BindTexture(m_spriteInfo->texture, 0);
    return true;
}

// Must run after either multiplier changes, because drawing reads only the product and the flag:
// 0.5 and 0.5 give 0.25. The flag lets drawing skip the tint when all four products are exactly 1,
// as with 2 and 0.5.
void CSprite::UpdateCombinedMultiply()
{
    for (int i = 0; i < 4; ++i)
        m_combinedMultiply[i] = m_colourMultiply[i] * m_secondaryMultiply[i];
    NoteChange();
    m_tinted = std::any_of(std::begin(m_combinedMultiply), std::end(m_combinedMultiply),
                           [](float multiply) { return multiply != 1.0f; });
}
