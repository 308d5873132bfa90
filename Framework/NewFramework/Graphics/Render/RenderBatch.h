#pragma once

#include "Graphics/Render/RenderTypes.h"
#include "Graphics/Render/VertexFormat.h"
#include "Math/Matrix.h"

#include <algorithm>
#include <concepts>
#include <cstdint>

// Vertices of consecutive objects that share shader, textures, primitive and vertex format,
// drawn with one call. Filled on the main thread, drawn by the render thread a frame later.
class IRenderBatch
{
public:
    IRenderBatch(const SVertexElement* format, eRenderMode mode, eRenderPrimitive primitive);
    virtual ~IRenderBatch();
    IRenderBatch(const IRenderBatch&) = delete;
    IRenderBatch& operator=(const IRenderBatch&) = delete;

    // Room for count more vertices at the end of the batch, copied from source when it is
    // given; the caller fills them otherwise. Null only when memory runs out (logged).
    template <typename Vertex>
    requires std::same_as<Vertex, STexturedVertex> || std::same_as<Vertex, SColouredVertex> ||
        std::same_as<Vertex, STexturedVertex3D>
            Vertex* AddVertices(const Vertex* source, uint32_t count)
    {
        // Room already there: the common case once a frame's batches have grown.
        if (m_capacityVertexSize == sizeof(Vertex) && count <= m_vertexCapacity - m_vertexCount)
        {
            Vertex* first = static_cast<Vertex*>(m_vertexData) + m_vertexCount;
            if (source)
                std::copy(source, source + count, first);
            m_vertexCount += count;
            return first;
        }
        return static_cast<Vertex*>(AddVertexBytes(source, count, sizeof(Vertex)));
    }
    // Indices turn the batch into indexed geometry. Null when memory runs out (logged).
    uint16_t* AddIndices(const uint16_t* source, uint16_t count);

    eRenderMode GetRenderMode() const { return m_renderMode; }
    eRenderPrimitive GetPrimitive() const { return m_primitive; }
    const SVertexElement* GetVertexFormat() const { return m_vertexFormat; }
    const void* GetVertexData() const { return m_vertexData; }
    const uint16_t* GetIndexData() const { return m_indexData; }
    uint32_t GetVertexCount() const { return m_vertexCount; }
    uint32_t GetVertexCapacity() const { return m_vertexCapacity; }
    uint16_t GetIndexCount() const { return m_indexCount; }
    const CMatrix& GetTransform() const { return m_transform; }
    void SetTransform(const CMatrix& transform) { m_transform = transform; }
    // An opaque batch holds only pictures that cover what lies below them fully, so under the plain
    // alpha blend it draws with blending off, which a software rasteriser does much faster and with
    // the same pixels; under any other blending it draws as a blended batch would.
    bool IsOpaque() const { return m_opaque; }
    void SetOpaque(bool opaque) { m_opaque = opaque; }

    // Empties the batch for reuse; its memory stays allocated.
    void ResetCounts()
    {
        m_vertexCount = 0;
        m_indexCount = 0;
    }
    // Empties the batch and gives it another format, mode and primitive, blended; its memory stays.
    void Reuse(const SVertexElement* format, eRenderMode mode, eRenderPrimitive primitive);

private:
    void* AddVertexBytes(const void* source, uint32_t count, uint32_t vertexSize);

    eRenderMode m_renderMode;
    eRenderPrimitive m_primitive;
    const SVertexElement* m_vertexFormat;
    void* m_vertexData = nullptr;
    uint16_t* m_indexData = nullptr;
    uint32_t m_vertexCount = 0;
    uint32_t m_vertexCapacity = 0;
    uint32_t m_capacityVertexSize = 0; // the vertex size the capacity is counted in
    size_t m_blockBytes = 0;
    uint16_t m_indexCount = 0;
    bool m_opaque = false;
    CMatrix m_transform;
};

// A batch drawn from GL buffers (render mode 8). The buffers are made and filled through the
// buffer commands; the batch only names them.
class CVBORenderBatch : public IRenderBatch
{
public:
    CVBORenderBatch(const SVertexElement* format, eRenderPrimitive primitive)
        : IRenderBatch(format, RENDER_MODE_VBO, primitive)
    {
    }

    uint32_t m_vertexBuffer = 0;
    uint32_t m_indexBuffer = 0;
    bool m_transparent = false;
};
