/*
 * Serves reads from an archive entry held whole in memory. Without a buffer, reads deliver nothing
 * and the position stays put.
 */
#include "Utilities/Compression/UnzippedFile.h"

#include <algorithm>
#include <cstring>

CUnzippedFile::CUnzippedFile(std::unique_ptr<uint8_t[]> buffer, uint64_t size, std::string name)
    : m_buffer(std::move(buffer)), m_size(size), m_name(std::move(name))
{
}

// The position may lie past the end; ReadBytes then returns 0.
void CUnzippedFile::SetPosition(uint64_t position)
{
    if (m_buffer)
        m_position = position;
}

bool CUnzippedFile::ReadString(std::string& text)
{
    if (!m_buffer)
        return false;
    text.assign(reinterpret_cast<const char*>(m_buffer.get()), m_size);
    return true;
}

SFileIOResult CUnzippedFile::ReadStringWithResult(std::string& text)
{
    SFileIOResult result;
    result.requested = m_size;
    if (ReadString(text))
    {
        result.status = FILEIO_SUCCESS;
        result.transferred = m_size;
    }
    return result;
}

uint64_t CUnzippedFile::ReadBytes(void* buffer, uint64_t count)
{
    if (!m_buffer || !buffer || count == 0 || m_position >= m_size)
        return 0;
    // The check above keeps the subtraction from wrapping. At position 8 of 10 bytes, a request
    // for 5 copies 2, which ReadBytesWithResult reports as incomplete.
    uint64_t copied = std::min(count, m_size - m_position);
    std::memcpy(buffer, m_buffer.get() + m_position, copied);
    m_position += copied;
    return copied;
}

SFileIOResult CUnzippedFile::ReadBytesWithResult(void* buffer, uint64_t count)
{
    SFileIOResult result;
    result.requested = count;
    result.transferred = ReadBytes(buffer, count);
    // A request for zero bytes counts as a success.
    result.status = result.transferred < count ? FILEIO_INCOMPLETE : FILEIO_SUCCESS;
    return result;
}
