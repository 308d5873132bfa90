#pragma once

#include <cstdint>
#include <string>

// Bit set; write and append are the write modes.
enum eFileOpenMode : int32_t
{
    FILE_READ = 1,
    FILE_WRITE = 2, // create or truncate; the file can also be read back
    FILE_APPEND = 4,
};

inline bool IsWriteMode(eFileOpenMode mode)
{
    return (mode & (FILE_WRITE | FILE_APPEND)) != 0;
}

enum eFileIOStatus : int32_t
{
    FILEIO_SUCCESS = 0,
    FILEIO_INCOMPLETE = 1, // also the value of a result nothing has been tried for
    FILEIO_OPEN_FAILED = 2,
    FILEIO_SANITY_CHECK_FAILED = 3,
    FILEIO_ERROR_NOTHING_TRANSFERRED = 5,
    FILEIO_ERROR_PARTIAL = 6,
    FILEIO_SET_LENGTH_FAILED = 7,
    FILEIO_NULL_SOURCE = 9,
    FILEIO_ZERO_LENGTH_WRITE = 10,
    FILEIO_NULL_TARGET = 13,
    FILEIO_ZERO_LENGTH_READ = 14,
};

struct SFileIOResult
{
    int32_t status = FILEIO_INCOMPLETE;
    uint64_t transferred = 0;
    uint64_t requested = 0;
    std::string message;
};

// An open file, from the disk or from an archive. Whoever receives one deletes it.
class IFile
{
public:
    enum eWriteSyncBehaviour : int32_t
    {
        WRITE_SYNC = 0, // flushed and forced to the storage device
        WRITE_NO_SYNC = 1,
    };

    virtual ~IFile() = default;
    virtual void Close(eWriteSyncBehaviour sync) = 0;
    // Close, telling whether everything written reached the file (and the device, with
    // WRITE_SYNC): a written file is only complete once this succeeds.
    virtual SFileIOResult CloseWithResult(eWriteSyncBehaviour sync)
    {
        Close(sync);
        SFileIOResult result;
        result.status = FILEIO_SUCCESS;
        return result;
    }
    virtual const std::string& GetPath() const = 0;
    virtual uint64_t GetSize() = 0;
    virtual void SetPosition(uint64_t position) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual bool ReadString(std::string& text) = 0;
    virtual SFileIOResult ReadStringWithResult(std::string& text) = 0;
    virtual uint64_t ReadBytes(void* buffer, uint64_t count) = 0;
    virtual SFileIOResult ReadBytesWithResult(void* buffer, uint64_t count) = 0;
    virtual bool WriteString(const std::string& text, eWriteSyncBehaviour sync) = 0;
    virtual SFileIOResult WriteStringWithResult(const std::string& text, eWriteSyncBehaviour sync) = 0;
    virtual uint64_t WriteBytes(const void* buffer, uint64_t count, eWriteSyncBehaviour sync) = 0;
    virtual SFileIOResult WriteBytesWithResult(const void* buffer, uint64_t count,
                                               eWriteSyncBehaviour sync) = 0;
};
