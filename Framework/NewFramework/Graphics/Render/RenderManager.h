#pragma once

#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Render/RenderBatch.h"
#include "Graphics/Render/RenderCommands.h"
#include "Graphics/Render/RenderQueue.h"
#include "Math/CollisionDetection/CollisionDetection.h"

#include <cstddef>
#include <optional>
#include <span>

class CTexture;

// The state an object's batch is drawn with.
struct SRenderState
{
    static constexpr size_t MaxTextures = 8;

    size_t shaderId = 0;
    CTexture* textures[MaxTextures] = {};
    size_t textureCount = 1;
};

// Groups consecutive objects that share shader, textures, primitive and vertex format into one
// batch, and turns every change of shader or texture into a command, so that objects never call
// the graphics API. Main thread only.
class CRenderManager
{
public:
    static CRenderManager* GetInstance();

    // The batch the object appends its vertices to; objects ask for it in their Draw, after
    // updating their world matrix. Never null. Opaque vertices (fully covering what they land on)
    // go to an opaque batch, the rest to a blended one.
    IRenderBatch* GetBatch(CBasePositionableObject& object, bool opaque = false);
    // Queues the open batch (when it has vertices) and closes it.
    void Flush();
    // Queues a command after the open batch, keeping the order of drawing.
    template <typename Payload> void PushCommand(int32_t type, const Payload& payload)
    {
        Flush();
        CRenderQueue::GetInstance()->PushCommand(type, payload);
    }
    void PushCommand(int32_t type);
    // Once a frame: forgets the shader and textures sent, so the next frame sends them again.
    void EndFrame();
    // Drops the open batch, the caches and the cull rectangle without queueing anything (the
    // queue was reset).
    void Reset();

    // While a rectangle (screen points) is set, sprites record only what can reach it (CullQuad).
    void SetCullRect(const std::optional<CollisionDetection::SRectBounds>& rect) { m_cullRect = rect; }
    const std::optional<CollisionDetection::SRectBounds>& GetCullRect() const { return m_cullRect; }
    // The whole drawable of the screen, in screen points.
    static CollisionDetection::SRectBounds ViewBounds();

private:
    CRenderManager() = default;

    // The open batch when the object would join it with nothing sent; null otherwise.
    IRenderBatch* SameStateBatch(const CBasePositionableObject& object, bool opaque) const;
    // True when a command was queued.
    bool ApplyState(const SRenderState& state);
    bool SetShader(size_t shaderId);
    bool SetTexture(CTexture* texture, size_t unit);

    IRenderBatch* m_currentBatch = nullptr;
    size_t m_currentShaderId = 0;
    CTexture* m_boundTextures[SRenderState::MaxTextures] = {};
    std::optional<CollisionDetection::SRectBounds> m_cullRect;
};

// Sets the render manager's cull rectangle for its lifetime, then puts back the one before.
class CCullScope
{
public:
    explicit CCullScope(const CollisionDetection::SRectBounds& rect);
    ~CCullScope();
    CCullScope(const CCullScope&) = delete;
    CCullScope& operator=(const CCullScope&) = delete;

private:
    std::optional<CollisionDetection::SRectBounds> m_previous;
};

// What an object type draws with; unknown types log and get render mode 9, primitive 0, no
// vertex format, shader 0 and no texture.
eRenderMode GetObjectTypeRenderMode(eBaseObjectType type);
eRenderPrimitive GetRenderModePrimitive(eRenderMode mode);
size_t GetObjectShaderId(const CBasePositionableObject& object);
CTexture* GetObjectTexture(const CBasePositionableObject& object);
const SVertexElement* GetRenderModeVertexFormat(eRenderMode mode);

// The six vertices of a sprite's quad, in screen points, against a cull rectangle: false when the
// quad cannot reach it. A fill (an upright quad stretched to FillStretch times its frame's width or
// more, so its texture's columns repeat across the screen) is cut to the rectangle on each side it
// runs past, its texture coordinates with it, where its colour does not change along the edges
// that are cut. Another upright quad is cut the same way only where it runs past the view's guard
// band, far off screen, where the texture's sampling over the view stays that of the whole quad;
// other quads are kept whole.
inline constexpr float FillStretch = 8.0f;
bool CullQuad(std::span<STexturedVertex, 6> quad, const CollisionDetection::SRectBounds& rect,
              float frameWidth);

// Cuts an upright quad (as CullQuad takes it) to an area, screen points, its texture coordinates
// with it; false, with the quad unchanged, when an edge to be cut is shaded along its length.
bool CutQuad(std::span<STexturedVertex, 6> quad, const CollisionDetection::SRectBounds& area);

// A software rasteriser clips a triangle reaching more than half a viewport past the view, which
// turns an upright quad into general triangles and keeps it off the rasteriser's 2D path; within
// this band (a quarter of the view's size on each side, well inside) the quad stays a rectangle.
inline constexpr float GuardBandMargin = 0.25f;
CollisionDetection::SRectBounds GuardBand(const CollisionDetection::SRectBounds& view);
