/*
 * Implements an on-disk file over a C stdio stream, with its own offset, m_offset, kept apart from
 * the stream's position. Reads and writes first pass SanityCheck and then seek to m_offset, so it
 * does not matter where an earlier call left the stream. The first write failure is remembered in
 * m_writeFailure and comes back from CloseWithResult, so a caller that ignored a write result
 * still learns of it when closing. The plain read and write methods wrap the WithResult forms and
 * assert that these succeeded.
 */
#include "IO/File/BaseFileIO.h"

#include "Platform/Core.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <cerrno>
#include <unistd.h>

CBaseFileIO::CFile::~CFile()
{
    Close(WRITE_SYNC);
}

bool CBaseFileIO::CFile::Open(const std::string& path, eFileOpenMode mode, std::string& error)
{
    // The old stream must be closed before m_mode changes, because CloseWithResult reads m_mode to
    // decide whether that stream needs flushing.
    Close(WRITE_SYNC);
    m_offset = 0;
    m_mode = mode;
    if (mode & FILE_APPEND)
    {
        SKY_ASSERT(false, "Append isn't (yet) supported on this platform");
        error = "Append isn't (yet) supported on this platform";
        return false;
    }
    // The write bit decides alone: mode 3 (read and write) also creates or truncates, while mode 1
    // needs an existing file. The "e" keeps the descriptor from being inherited across an exec.
    m_stream = std::fopen(path.c_str(), (mode & FILE_WRITE) ? "w+be" : "rbe");
    if (!m_stream)
    {
        error = StringHelper::Format("CFile::Open unable to open file ('%s') : %s", path,
                                     CCore::GetErrorString(errno));
        return false;
    }
    m_path = path;
    MeasureSize();
    return true;
}

// Finds the size by seeking to the end, then puts the stream back at m_offset. On a written stream
// the seek also pushes out stdio's buffer, so bytes just written are counted. If seeking or
// telling fails, m_size keeps its last value.
void CBaseFileIO::CFile::MeasureSize()
{
    if (m_stream && fseeko(m_stream, 0, SEEK_END) == 0)
    {
        off_t end = ftello(m_stream);
        if (end >= 0)
            m_size = static_cast<uint64_t>(end);
        fseeko(m_stream, static_cast<off_t>(m_offset), SEEK_SET);
    }
}

// Measures again on each call, so growth since the last call is seen; with no open stream it
// returns the last size known.
uint64_t CBaseFileIO::CFile::GetSize()
{
    MeasureSize();
    return m_size;
}

// The handle is tested first because ferror needs a stream. Nothing here clears the error
// indicator, so one stream error blocks later reads and writes until the file is opened again. The
// mode test is a bit test: mode 3 passes for FILE_READ, mode 2 does not.
bool CBaseFileIO::CFile::SanityCheck(eFileOpenMode needed, std::string& message) const
{
    if (!m_stream)
        message = StringHelper::Format("Sanity check failed for file '%s' - handle is not valid", m_path);
    else if (std::ferror(m_stream))
        message = StringHelper::Format("Sanity check failed for file '%s' - error indicator is set", m_path) +
                  (m_writeFailure.empty() ? std::string() : " (after: " + m_writeFailure + ")");
    else if (!(m_mode & needed))
        message =
            StringHelper::Format("Sanity check failed for file '%s' - file open mode is invalid", m_path);
    else
        return true;
    return false;
}

// An element size of 1 makes the return value a byte count, so a short write is reported exactly.
size_t CBaseFileIO::CFile::StreamWrite(const void* buffer, size_t count)
{
    return std::fwrite(buffer, 1, count, m_stream);
}

int CBaseFileIO::CFile::StreamFlush()
{
    return std::fflush(m_stream);
}

// fsync covers only what the kernel already has, so StreamFlush has to run before this.
int CBaseFileIO::CFile::StreamSync()
{
    int fd = fileno(m_stream);
    return fd < 0 ? -1 : fsync(fd);
}

int CBaseFileIO::CFile::StreamClose()
{
    return std::fclose(m_stream);
}

// Keeps only the first failure, since later ones may merely follow from it. Returns false so that
// callers can record and return in one statement.
bool CBaseFileIO::CFile::Failed(const std::string& message)
{
    if (m_writeFailure.empty())
        m_writeFailure = message;
    return false;
}

// Works in two stages: fflush hands stdio's buffer to the kernel, then fsync has the kernel write
// it to the device. A failure in either is recorded, so the close reports it too.
bool CBaseFileIO::CFile::SyncToDisk()
{
    std::string message;
    if (!SanityCheck(FILE_WRITE, message))
        return Failed("When syncing to disk: " + message);
    if (StreamFlush() != 0)
        return Failed(StringHelper::Format("Can't sync file '%s' to disk - fflush failed (%s)", m_path,
                                           CCore::GetErrorString(errno)));
    if (StreamSync() != 0)
        return Failed(StringHelper::Format("Can't sync file '%s' to disk - fsync failed (%s)", m_path,
                                           CCore::GetErrorString(errno)));
    return true;
}

void CBaseFileIO::CFile::Close(eWriteSyncBehaviour sync)
{
    SFileIOResult result = CloseWithResult(sync);
    if (result.status != FILEIO_SUCCESS)
        SKY_LOG("%s", result.message);
}

// With no open stream this succeeds at once, so closing twice is harmless. Otherwise the stream is
// closed whatever the flush gave, and the status reflects the first failure since the file was
// opened.
SFileIOResult CBaseFileIO::CFile::CloseWithResult(eWriteSyncBehaviour sync)
{
    SFileIOResult result;
    result.status = FILEIO_SUCCESS;
    if (!m_stream)
        return result;
    const bool writing = (m_mode & FILE_WRITE) != 0;
    // After a recorded failure the outcome is settled, so no further flush or sync is tried.
    // Without a sync, the explicit flush still brings out errors such as a full disk.
    if (writing && m_writeFailure.empty())
    {
        if (sync == WRITE_SYNC)
            SyncToDisk();
        else if (StreamFlush() != 0)
            Failed(StringHelper::Format("Can't write file '%s' - fflush failed (%s)", m_path,
                                        CCore::GetErrorString(errno)));
    }
    if (StreamClose() != 0)
        Failed(StringHelper::Format("Error closing file '%s': %s", m_path, CCore::GetErrorString(errno)));
    // fclose gives up the stream even when it reports an error, so the pointer is dropped on both
    // paths; using it again would be undefined.
    m_stream = nullptr;
    if (!m_writeFailure.empty())
    {
        result.status = FILEIO_ERROR_PARTIAL;
        result.message = std::move(m_writeFailure);
        // A moved-from string has no guaranteed content, and a leftover message would make the
        // next file opened with this object look failed.
        m_writeFailure.clear();
    }
    return result;
}

// Expects an open stream, a valid buffer and a nonzero count, which its callers check first.
SFileIOResult CBaseFileIO::CFile::ReadAtOffset(void* buffer, uint64_t count)
{
    SFileIOResult result;
    result.requested = count;
    if (fseeko(m_stream, static_cast<off_t>(m_offset), SEEK_SET) != 0)
    {
        result.status = FILEIO_ERROR_NOTHING_TRANSFERRED;
        result.message = "Error: " + CCore::GetErrorString(errno);
        return result;
    }
    size_t read = std::fread(buffer, 1, count, m_stream);
    result.transferred = read;
    // Reaching the end counts as success: with 10 bytes left and a count of 16, the status is
    // FILEIO_SUCCESS and transferred is 10. Callers that need every byte must compare transferred
    // with requested.
    if (read == count || std::feof(m_stream))
    {
        result.status = FILEIO_SUCCESS;
        result.message = read == count ? "All bytes were read successfully"
                                       : "Warning: Attempted to read past end of file";
        off_t position = ftello(m_stream);
        if (position >= 0)
            m_offset = static_cast<uint64_t>(position);
        else
        {
            SKY_LOG("Unable to get file stream position (%s). Setting current offset manually.", m_path);
            m_offset += read;
        }
    }
    else if (std::ferror(m_stream))
    {
        // m_offset is not advanced on this path, although the buffer may already hold the first
        // bytes.
        result.status = read > 0 ? FILEIO_ERROR_PARTIAL : FILEIO_ERROR_NOTHING_TRANSFERRED;
        result.message = "Error: " + CCore::GetErrorString(errno);
    }
    else
        result.message = "Unable to read all bytes, but eof and error flags not set";
    return result;
}

SFileIOResult CBaseFileIO::CFile::ReadBytesWithResult(void* buffer, uint64_t count)
{
    SFileIOResult result;
    result.requested = count;
    std::string message;
    if (!SanityCheck(FILE_READ, message))
    {
        result.status = FILEIO_SANITY_CHECK_FAILED;
        result.message = "ReadBytesWithResult(): " + message;
    }
    else if (!buffer)
    {
        result.status = FILEIO_NULL_TARGET;
        result.message = "ReadBytesWithResult() Null Buffer. ('" + m_path + "')";
    }
    else if (count == 0)
    {
        result.status = FILEIO_ZERO_LENGTH_READ;
        result.message = "ReadBytesWithResult() Zero-length Buffer. ('" + m_path + "')";
    }
    else
        result = ReadAtOffset(buffer, count);
    return result;
}

SFileIOResult CBaseFileIO::CFile::ReadStringWithResult(std::string& text)
{
    SFileIOResult result;
    std::string message;
    if (!SanityCheck(FILE_READ, message))
    {
        result.status = FILEIO_SANITY_CHECK_FAILED;
        result.message = "ReadStringWithResult(): " + message;
        return result;
    }
    // The size is taken afresh, so the text is sized for the file as it is now.
    MeasureSize();
    text.resize(m_size);
    // An empty file is a success here, whereas ReadBytesWithResult reports a count of 0 as
    // FILEIO_ZERO_LENGTH_READ.
    if (m_size == 0)
    {
        result.status = FILEIO_SUCCESS;
        result.message = "File is empty (zero length)";
        return result;
    }
    result = ReadAtOffset(text.data(), m_size);
    // The text was resized before the read, so it is emptied rather than left partly filled.
    if (result.status != FILEIO_SUCCESS)
        text.clear();
    return result;
}

SFileIOResult CBaseFileIO::CFile::WriteBytesWithResult(const void* buffer, uint64_t count,
                                                       eWriteSyncBehaviour sync)
{
    SFileIOResult result;
    result.requested = count;
    std::string message;
    if (!SanityCheck(FILE_WRITE, message))
    {
        result.status = FILEIO_SANITY_CHECK_FAILED;
        result.message = "WriteBytesWithResult(): " + message;
        return result;
    }
    if (!buffer)
    {
        result.status = FILEIO_NULL_SOURCE;
        result.message = "Error: Source buffer is null";
        return result;
    }
    if (count == 0)
    {
        result.status = FILEIO_ZERO_LENGTH_WRITE;
        result.message = "Error: Attempted to write no bytes";
        return result;
    }
    size_t written = 0;
    // Clearing errno keeps a stale value from an earlier call from being reported as the reason
    // for this failure.
    errno = 0;
    // The seek also satisfies the C rule that a stream open for reading and writing needs a
    // positioning call between a read and a write. If it fails, written stays 0.
    if (fseeko(m_stream, static_cast<off_t>(m_offset), SEEK_SET) == 0)
        written = StreamWrite(buffer, count);
    // The reason of the failing call, before anything else can change it.
    const std::string reason = errno != 0 ? CCore::GetErrorString(errno) : std::string("no reason given");
    result.transferred = written;
    if (written < count || std::ferror(m_stream))
    {
        Failed(StringHelper::Format("Could not write all of '%s' (%s)", m_path, reason));
        if (written > 0)
        {
            // m_offset moves only after a full write. If 20 of 50 bytes are written at offset 100,
            // the file may hold those 20, but the next transfer would still start at 100.
            result.status = FILEIO_ERROR_PARTIAL;
            result.message = StringHelper::Format("WriteBytesWithResult() Did not write all data - the file "
                                                  "will contain some data, but the pointer has "
                                                  "been reset. If writing a stream, verify filelength. "
                                                  "('%s'), bytesAttempted: %d, bytesTransferred: %d: %s",
                                                  m_path, count, static_cast<uint64_t>(written), reason);
        }
        else
        {
            result.status = FILEIO_ERROR_NOTHING_TRANSFERRED;
            result.message = "WriteBytesWithResult() Did not write any data - write was a no-op. ('" +
                             m_path + "'): " + reason;
        }
        return result;
    }
    // The offset must advance first, because MeasureSize returns the stream to m_offset.
    m_offset += count;
    MeasureSize();
    if (sync == WRITE_SYNC && !SyncToDisk())
    {
        // The stream took every byte, so transferred equals count and the offset has moved, but
        // arrival on the device is not confirmed. The message is copied, not moved, so that
        // closing reports the failure again.
        result.status = FILEIO_ERROR_PARTIAL;
        result.message = m_writeFailure;
        return result;
    }
    result.status = FILEIO_SUCCESS;
    result.message = StringHelper::Format("Successful write to: %s", m_path);
    return result;
}

// An empty text ends as FILEIO_ZERO_LENGTH_WRITE, not as a success.
SFileIOResult CBaseFileIO::CFile::WriteStringWithResult(const std::string& text, eWriteSyncBehaviour sync)
{
    return WriteBytesWithResult(text.data(), text.size(), sync);
}

bool CBaseFileIO::CFile::ReadString(std::string& text)
{
    SFileIOResult result = ReadStringWithResult(text);
    return SKY_ASSERT(result.status == FILEIO_SUCCESS, result.message.c_str());
}

// The count returned can be below the one asked for even on success, when the file ends first.
uint64_t CBaseFileIO::CFile::ReadBytes(void* buffer, uint64_t count)
{
    SFileIOResult result = ReadBytesWithResult(buffer, count);
    SKY_ASSERT(result.status == FILEIO_SUCCESS, result.message.c_str());
    return result.transferred;
}

bool CBaseFileIO::CFile::WriteString(const std::string& text, eWriteSyncBehaviour sync)
{
    SFileIOResult result = WriteStringWithResult(text, sync);
    return SKY_ASSERT(result.status == FILEIO_SUCCESS, result.message.c_str());
}

uint64_t CBaseFileIO::CFile::WriteBytes(const void* buffer, uint64_t count, eWriteSyncBehaviour sync)
{
    SFileIOResult result = WriteBytesWithResult(buffer, count, sync);
    SKY_ASSERT(result.status == FILEIO_SUCCESS, result.message.c_str());
    return result.transferred;
}
