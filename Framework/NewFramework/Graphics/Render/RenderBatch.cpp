/*
 * Keeps a batch's vertices and indices in two heap blocks that grow by realloc. AddVertexBytes is
 * the slow path of AddVertices: it enlarges the block if needed and recounts the capacity in
 * vertices, which lets later calls with the same vertex size stay on the inline path. A pointer
 * into either block is good only until that block next grows.
 */
#include "Graphics/Render/RenderBatch.h"

#include "Utilities/Logger.h"

#include <cstdlib>
#include <cstring>

namespace
{
constexpr size_t InitialBlockBytes = 1500;

// Doubles from the initial size until the block holds needed bytes.
size_t GrownSize(size_t current, size_t needed)
{
    // With no block yet and 4000 bytes needed, the size goes 1500, 3000, 6000.
    size_t size = current ? current : InitialBlockBytes;
    while (size < needed)
        size *= 2;
    return size;
}
} // namespace

IRenderBatch::IRenderBatch(const SVertexElement* format, eRenderMode mode, eRenderPrimitive primitive)
    : m_renderMode(mode), m_primitive(primitive), m_vertexFormat(format)
{
}

IRenderBatch::~IRenderBatch()
{
    std::free(m_vertexData);
    std::free(m_indexData);
}

void IRenderBatch::Reuse(const SVertexElement* format, eRenderMode mode, eRenderPrimitive primitive)
{
    m_vertexFormat = format;
    m_renderMode = mode;
    m_primitive = primitive;
    m_opaque = false;
    m_transform.SetIdentity();
    // The capacity is counted in vertices of the next vertex size; the bytes stay.
    m_vertexCapacity = 0;
    // No vertex type has size 0, so the next AddVertices takes the slow path and recounts the
    // capacity.
    m_capacityVertexSize = 0;
    ResetCounts();
}

void* IRenderBatch::AddVertexBytes(const void* source, uint32_t count, uint32_t vertexSize)
{
    const size_t needed = (static_cast<size_t>(m_vertexCount) + count) * vertexSize;
    if (m_blockBytes < needed)
    {
        const size_t size = GrownSize(m_blockBytes, needed);
        // The vertex capacity must fit 32 bits. On failure realloc leaves the old block intact, so
        // the member is replaced only after success.
        void* grown = size / vertexSize <= UINT32_MAX ? std::realloc(m_vertexData, size) : nullptr;
        if (!grown)
        {
            SKY_LOG("Cannot grow a render batch to %zu bytes; its vertices are dropped", size);
            return nullptr;
        }
        m_vertexData = grown;
        m_blockBytes = size;
    }
    m_vertexCapacity = static_cast<uint32_t>(m_blockBytes / vertexSize);
    m_capacityVertexSize = vertexSize;
    uint8_t* first = static_cast<uint8_t*>(m_vertexData) + static_cast<size_t>(m_vertexCount) * vertexSize;
    if (source && count)
        std::memcpy(first, source, static_cast<size_t>(count) * vertexSize);
    m_vertexCount += count;
    return first;
}

uint16_t* IRenderBatch::AddIndices(const uint16_t* source, uint16_t count)
{
    // This is null too while the batch has no index block, so null for a count of 0 is no failure.
    if (count == 0)
        return m_indexData + m_indexCount;
    const size_t total = static_cast<size_t>(m_indexCount) + count;
    if (total > UINT16_MAX)
    {
        SKY_LOG("A render batch holds at most %d indices; %zu were asked for", UINT16_MAX, total);
        return nullptr;
    }
    uint16_t* grown = static_cast<uint16_t*>(std::realloc(m_indexData, total * sizeof(uint16_t)));
    if (!grown)
    {
        SKY_LOG("Cannot grow a render batch to %zu indices", total);
        return nullptr;
    }
    m_indexData = grown;
    uint16_t* first = m_indexData + m_indexCount;
    if (source && count)
        std::memcpy(first, source, count * sizeof(uint16_t));
    m_indexCount = static_cast<uint16_t>(total);
    return first;
}
