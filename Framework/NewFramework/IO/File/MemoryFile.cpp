/*
 * Reads from a borrowed memory block: ReadBytes advances a position, while ReadString copies the
 * whole block and leaves the position alone.
 */
#include "IO/File/MemoryFile.h"

#include <algorithm>
#include <cstring>

void CMemoryFile::SetPosition(uint64_t position)
{
    if (m_data)
        m_position = position;
}

bool CMemoryFile::ReadString(std::string& text)
{
    if (!m_data)
        return false;
    text.assign(reinterpret_cast<const char*>(m_data), m_size);
    return true;
}

SFileIOResult CMemoryFile::ReadStringWithResult(std::string& text)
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

uint64_t CMemoryFile::ReadBytes(void* buffer, uint64_t count)
{
    // SetPosition accepts positions beyond the end, so this test also keeps the unsigned
    // subtraction below from wrapping.
    if (!m_data || !buffer || count == 0 || m_position >= m_size)
        return 0;
    uint64_t copied = std::min(count, m_size - m_position);
    std::memcpy(buffer, m_data + m_position, copied);
    m_position += copied;
    return copied;
}

SFileIOResult CMemoryFile::ReadBytesWithResult(void* buffer, uint64_t count)
{
    SFileIOResult result;
    result.requested = count;
    result.transferred = ReadBytes(buffer, count);
    // A short read at the end is FILEIO_INCOMPLETE here, where CBaseFileIO::CFile reports success.
    result.status = result.transferred < count ? FILEIO_INCOMPLETE : FILEIO_SUCCESS;
    return result;
}
