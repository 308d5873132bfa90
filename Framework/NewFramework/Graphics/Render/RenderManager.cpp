/*
 * Gathers objects that can share a draw call and trims their quads. GetBatch hands out the open
 * batch while shader, texture, format, primitive and opacity stay the same; otherwise it flushes
 * that batch to the render queue and opens another. The remembered shader and textures keep
 * repeated state from being sent again, and EndFrame forgets them so that the next frame starts by
 * sending its own. The quad functions work on vertices alone: CullQuad rejects quads outside a
 * rectangle and shortens oversized ones, while CutQuad cuts to an exact area or changes nothing.
 */
#include "Graphics/Render/RenderManager.h"

#include "Console/Console.h"
#include "Graphics/Objects/RenderableTextureObject.h"
#include "Graphics/Render/RenderQueue.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <array>

namespace
{
ConsoleVariable noBatch("render.no_batch", "Flag if we should force a broken batch at every draw call", "0");

size_t ColouredShaderId()
{
    // Hashed once, on the first call, since the name never changes.
    static const size_t id = StringHelper::HashFNV1a("coloured");
    return id;
}

// The textured kinds are the objects that carry a texture and a shader id.
bool IsTexturedType(eBaseObjectType type)
{
    return type == BASE_OBJECT_TEXTURED || type == BASE_OBJECT_TEXTURED_3D ||
           type == BASE_OBJECT_TEXTURED_BUFFERED;
}
} // namespace

eRenderMode GetObjectTypeRenderMode(eBaseObjectType type)
{
    // The cast relies on both enums giving matching kinds the same value, and on the object types
    // from textured to textured buffered being contiguous.
    if (type >= BASE_OBJECT_TEXTURED && type <= BASE_OBJECT_TEXTURED_BUFFERED)
        return static_cast<eRenderMode>(type);
    SKY_LOG("Unknown base object type (%d)", type);
    return RENDER_MODE_UNKNOWN;
}

eRenderPrimitive GetRenderModePrimitive(eRenderMode mode)
{
    switch (mode)
    {
    case RENDER_MODE_TEXTURED:
    case RENDER_MODE_COLOURED:
    case RENDER_MODE_TRANSFORMED:
    case RENDER_MODE_VBO:
        return PRIMITIVE_TRIANGLES;
    case RENDER_MODE_LINES:
        return PRIMITIVE_LINES;
    case RENDER_MODE_LINE_STRIP:
        return PRIMITIVE_LINE_STRIP;
    case RENDER_MODE_POINTS:
        return PRIMITIVE_POINTS;
    case RENDER_MODE_TRIANGLE_FAN:
        return PRIMITIVE_TRIANGLE_FAN;
    case RENDER_MODE_TRIANGLE_STRIP:
        return PRIMITIVE_TRIANGLE_STRIP;
    default:
        // An unknown mode still yields a usable primitive, whereas GetRenderModeVertexFormat
        // returns null for one.
        SKY_LOG("Unknown render mode (%d)", mode);
        return PRIMITIVE_TRIANGLES;
    }
}

size_t GetObjectShaderId(const CBasePositionableObject& object)
{
    const eBaseObjectType type = object.GetObjectType();
    if (IsTexturedType(type))
        return static_cast<size_t>(static_cast<const CRenderableTextureObject&>(object).GetShaderId());
    if (type >= BASE_OBJECT_COLOURED && type <= BASE_OBJECT_COLOURED_STRIP)
        return ColouredShaderId();
    SKY_LOG("Unknown base object type (%d)", type);
    return 0;
}

CTexture* GetObjectTexture(const CBasePositionableObject& object)
{
    const eBaseObjectType type = object.GetObjectType();
    if (IsTexturedType(type))
        return static_cast<const CRenderableTextureObject&>(object).GetTexture();
    // Null is the normal answer for coloured kinds and is not logged; ApplyState then leaves the
    // bound texture as it is.
    if (type >= BASE_OBJECT_COLOURED && type <= BASE_OBJECT_COLOURED_STRIP)
        return nullptr;
    SKY_LOG("Unknown base object type (%d)", type);
    return nullptr;
}

const SVertexElement* GetRenderModeVertexFormat(eRenderMode mode)
{
    switch (mode)
    {
    case RENDER_MODE_TEXTURED:
        return VertexFormatTextured2D;
    case RENDER_MODE_COLOURED:
    case RENDER_MODE_LINES:
    case RENDER_MODE_LINE_STRIP:
    case RENDER_MODE_POINTS:
    case RENDER_MODE_TRIANGLE_FAN:
    case RENDER_MODE_TRIANGLE_STRIP:
        return VertexFormatColoured2D;
    case RENDER_MODE_TRANSFORMED:
    case RENDER_MODE_VBO:
        return VertexFormatTextured3D;
    default:
        SKY_LOG("Unknown render mode (%d)", mode);
        return nullptr;
    }
}

CRenderManager* CRenderManager::GetInstance()
{
    static CRenderManager instance;
    return &instance;
}

IRenderBatch* CRenderManager::GetBatch(CBasePositionableObject& object, bool opaque)
{
    // The short way for runs of sprites: no state is built and no command pushed.
    if (IRenderBatch* open = SameStateBatch(object, opaque))
        return open;
    const eRenderMode mode = GetObjectTypeRenderMode(object.GetObjectType());
    const eRenderPrimitive primitive = GetRenderModePrimitive(mode);
    SRenderState state;
    state.shaderId = GetObjectShaderId(object);
    state.textures[0] = GetObjectTexture(object);
    const SVertexElement* format = GetRenderModeVertexFormat(mode);

    // Transformed and buffered objects get a batch of their own each time. Primitives that are not
    // lists, such as strips, cannot be joined either, because the second would connect to the
    // first. The null test must stay ahead of the calls on m_currentBatch.
    const bool newBatch = mode == RENDER_MODE_TRANSFORMED || mode == RENDER_MODE_VBO || !m_currentBatch ||
                          noBatch.valueInt != 0 || !IsPrimitiveList(primitive) ||
                          m_currentBatch->GetPrimitive() != primitive ||
                          m_currentBatch->GetVertexFormat() != format || m_currentBatch->IsOpaque() != opaque;
    // Called on its own line because inside the condition below a true newBatch would skip it, and
    // the new batch would draw with the old shader and texture.
    const bool stateChanged = ApplyState(state);
    if (newBatch || stateChanged)
    {
        Flush();
        CRenderQueue& queue = *CRenderQueue::GetInstance();
        m_currentBatch = mode == RENDER_MODE_VBO ? queue.NextVBOBatch(format, primitive)
                                                 : queue.NewTransientBatch(format, mode, primitive);
        m_currentBatch->SetOpaque(opaque);
    }
    return m_currentBatch;
}

IRenderBatch* CRenderManager::SameStateBatch(const CBasePositionableObject& object, bool opaque) const
{
    // Only textured objects draw with the textured 2D format, always as joinable triangles, so
    // the open batch takes them unless the shader, texture or blending would change.
    if (object.GetObjectType() != BASE_OBJECT_TEXTURED || !m_currentBatch ||
        m_currentBatch->GetVertexFormat() != VertexFormatTextured2D || m_currentBatch->IsOpaque() != opaque ||
        noBatch.valueInt != 0)
        return nullptr;
    // The type test above is what makes this cast valid.
    const auto& textured = static_cast<const CRenderableTextureObject&>(object);
    const CTexture* texture = textured.GetTexture();
    // An object without a texture joins whatever is bound, just as ApplyState skips null textures.
    if (static_cast<size_t>(textured.GetShaderId()) != m_currentShaderId ||
        (texture && texture != m_boundTextures[0]))
        return nullptr;
    return m_currentBatch;
}

bool CRenderManager::ApplyState(const SRenderState& state)
{
    bool changed = SetShader(state.shaderId);
    // The |= still calls SetTexture after an earlier change; a short-circuiting || would leave
    // later units unbound.
    for (size_t unit = 0; unit < state.textureCount && unit < SRenderState::MaxTextures; ++unit)
        if (state.textures[unit])
            changed |= SetTexture(state.textures[unit], unit);
    return changed;
}

bool CRenderManager::SetShader(size_t shaderId)
{
    // After EndFrame or Reset the remembered id is 0, so a shader id of 0 counts as already set
    // and sends nothing.
    if (shaderId == m_currentShaderId)
        return false;
    m_currentShaderId = shaderId;
    PushCommand(RC_SET_SHADER, SSetShaderCommand{shaderId});
    return true;
}

bool CRenderManager::SetTexture(CTexture* texture, size_t unit)
{
    // The range test comes first so that a unit out of range never indexes the array.
    if (unit >= SRenderState::MaxTextures || texture == m_boundTextures[unit])
        return false;
    m_boundTextures[unit] = texture;
    PushCommand(RC_BIND_TEXTURE, SBindTextureCommand{texture, static_cast<uint32_t>(unit)});
    return true;
}

void CRenderManager::Flush()
{
    // A batch without vertices is dropped instead of queued. The pointer is cleared in either
    // case, so nothing is added to a batch once it has been handed over.
    if (m_currentBatch && m_currentBatch->GetVertexCount() != 0)
        CRenderQueue::GetInstance()->PushBatch(m_currentBatch);
    m_currentBatch = nullptr;
}

void CRenderManager::PushCommand(int32_t type)
{
    // The open batch was recorded before this command, so it has to enter the queue ahead of it.
    Flush();
    CRenderQueue::GetInstance()->PushCommand(type);
}

void CRenderManager::EndFrame()
{
    m_currentShaderId = 0;
    for (CTexture*& texture : m_boundTextures)
        texture = nullptr;
    Flush();
}

void CRenderManager::Reset()
{
    // Unlike EndFrame, this discards the open batch without queueing its vertices, and it also
    // lifts the cull rectangle.
    m_cullRect.reset();
    m_currentBatch = nullptr;
    m_currentShaderId = 0;
    for (CTexture*& texture : m_boundTextures)
        texture = nullptr;
}

CollisionDetection::SRectBounds CRenderManager::ViewBounds()
{
    // As the projection places the drawable: centred on the usable area.
    const CScreenInfo& info = *CScreenInfo::GetInstance();
    // With a usable width of 100 and a full width of 120, left is -10 and the right side 110.
    const float left = static_cast<float>(info.width - info.fullWidth) / 2.0f;
    const float top = static_cast<float>(info.height - info.fullHeight) / 2.0f;
    return {left, left + static_cast<float>(info.fullWidth), top, top + static_cast<float>(info.fullHeight)};
}

CCullScope::CCullScope(const CollisionDetection::SRectBounds& rect)
    : m_previous(CRenderManager::GetInstance()->GetCullRect())
{
    // The initialiser has already saved the earlier rectangle. Nested scopes must therefore end in
    // reverse order, or an outer one's rectangle is put back too early.
    CRenderManager::GetInstance()->SetCullRect(rect);
}

CCullScope::~CCullScope()
{
    CRenderManager::GetInstance()->SetCullRect(m_previous);
}

namespace
{
// Moves the vertices of an upright quad that lie past [low, high] along one axis onto that limit,
// each along its edge towards the vertex at the edge's other end, texture coordinates with it.
// Unchanged, and false, when an edge to be cut is shaded along its length.
bool CutAxis(std::span<STexturedVertex, 6> quad, bool vertical, float low, float high)
{
    const auto along = [vertical](const STexturedVertex& vertex) { return vertical ? vertex.y : vertex.x; };
    const auto across = [vertical](const STexturedVertex& vertex) { return vertical ? vertex.x : vertex.y; };
    // Results go to a copy because the search below needs the original corners; a vertex already
    // moved would no longer match its neighbours.
    std::array<STexturedVertex, 6> cut;
    std::copy(quad.begin(), quad.end(), cut.begin());
    for (size_t i = 0; i < quad.size(); ++i)
    {
        const STexturedVertex& from = quad[i];
        const float at = along(from);
        const float to = std::clamp(at, low, high);
        if (to == at)
            continue;
        // Exact comparison works only because the corners of an upright quad repeat the same
        // coordinates. A cut along one axis keeps this true, as moved vertices land exactly on the
        // limit, so the other axis can follow.
        const auto other = std::find_if(quad.begin(), quad.end(),
                                        [&](const STexturedVertex& vertex)
                                        { return across(vertex) == across(from) && along(vertex) != at; });
        // No other end exists when the quad has no extent along this axis. Differing colours are
        // refused because the moved vertex keeps its own colour, which would shift the gradient.
        if (other == quad.end() || other->colour != from.colour)
            return false;
        // For an edge from x 0 to 100 cut at 25, t is 0.25, so u running from 0 to 1 becomes 0.25.
        // The divisor is not zero, since the search demands a different position.
        const float t = (to - at) / (along(*other) - at);
        cut[i] = {vertical ? from.x : to, vertical ? to : from.y, from.colour, from.u + t * (other->u - from.u),
                  from.v + t * (other->v - from.v)};
    }
    std::copy(cut.begin(), cut.end(), quad.begin());
    return true;
}
} // namespace

bool CullQuad(std::span<STexturedVertex, 6> quad, const CollisionDetection::SRectBounds& rect,
              float frameWidth)
{
    const auto [minX, maxX] =
        std::minmax_element(quad.begin(), quad.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
    const auto [minY, maxY] =
        std::minmax_element(quad.begin(), quad.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
    const float left = minX->x, right = maxX->x, top = minY->y, bottom = maxY->y;
    // A quad that only touches the rectangle covers no pixel centre inside it.
    if (right <= rect.minX || left >= rect.maxX || bottom <= rect.minY || top >= rect.maxY)
        return false;
    const bool upright = std::all_of(quad.begin(), quad.end(),
                                     [&](const STexturedVertex& vertex)
                                     {
                                         return (vertex.x == left || vertex.x == right) &&
                                                (vertex.y == top || vertex.y == bottom);
                                     });
    // A rotated or skewed quad is kept whole, since CutAxis needs edges parallel to the axes.
    if (!upright)
        return true;
    // Quads stretched to at least FillStretch times their frame's width are cut to the rectangle
    // itself, others only to the wider guard band. A frame width of 0 or less rules out the first
    // case.
    const bool fill = frameWidth > 0.0f && right - left >= FillStretch * frameWidth;
    const CollisionDetection::SRectBounds limit = fill ? rect : GuardBand(CRenderManager::ViewBounds());
    if (left >= limit.minX && right <= limit.maxX && top >= limit.minY && bottom <= limit.maxY)
        return true;
    // The results are ignored on purpose: an axis that cannot be cut stays as it was, and the quad
    // is still visible and must be drawn.
    CutAxis(quad, false, limit.minX, limit.maxX);
    CutAxis(quad, true, limit.minY, limit.maxY);
    return true;
}

bool CutQuad(std::span<STexturedVertex, 6> quad, const CollisionDetection::SRectBounds& area)
{
    // Both cuts must succeed before the caller's quad changes; otherwise a failure on the second
    // axis would leave it cut on the first. A quad wholly outside the area is not rejected but
    // collapses onto the limit.
    std::array<STexturedVertex, 6> cut;
    std::copy(quad.begin(), quad.end(), cut.begin());
    if (!CutAxis(cut, false, area.minX, area.maxX) || !CutAxis(cut, true, area.minY, area.maxY))
        return false;
    std::copy(cut.begin(), cut.end(), quad.begin());
    return true;
}

CollisionDetection::SRectBounds GuardBand(const CollisionDetection::SRectBounds& view)
{
    // The margin is a share of the view's size added on both sides: a view from 0 to 200 reaches
    // from -200 to 400 if GuardBandMargin is 1.
    const float marginX = (view.maxX - view.minX) * GuardBandMargin;
    const float marginY = (view.maxY - view.minY) * GuardBandMargin;
    return {view.minX - marginX, view.maxX + marginX, view.minY - marginY, view.maxY + marginY};
}
