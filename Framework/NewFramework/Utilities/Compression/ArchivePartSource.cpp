/*
 * Feeds libzip one seekable byte stream made of one or several files. CreateArchivePartSource
 * opens and measures each part first, then hands the stream to libzip, which drives it by commands
 * through PartStreamCallback. Reads map a single position onto the parts by their start offsets.
 * Ownership moves to libzip once the source is created; until then a failure deletes the stream
 * here.
 */
#include "Utilities/Compression/ArchivePartSource.h"

#include "Platform/Core.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace
{

// Must live on the heap, because it deletes itself on ZIP_SOURCE_FREE.
class CPartStream
{
public:
    ~CPartStream()
    {
        for (const Part& part : m_parts)
            close(part.fd);
        zip_error_fini(&m_error);
    }

    // Parts must be added in stream order, as each one starts where the total so far ends: sizes
    // 100 and 50 give starts 0 and 100 and a total of 150.
    bool AddPart(const std::string& name, std::string& error)
    {
        int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat status;
        if (fd < 0 || fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        {
            // The message is built before close, which may change errno. A path that opens but
            // cannot be measured or is no regular file is reported as EINVAL.
            error = StringHelper::Format("%s: %s", name, CCore::GetErrorString(fd < 0 ? errno : EINVAL));
            if (fd >= 0)
                close(fd);
            return false;
        }
        m_parts.push_back(Part{fd, m_total, static_cast<uint64_t>(status.st_size)});
        m_total += static_cast<uint64_t>(status.st_size);
        return true;
    }

    // A failing command returns -1 and leaves its reason in m_error, which libzip then fetches
    // with ZIP_SOURCE_ERROR.
    zip_int64_t Handle(void* data, zip_uint64_t length, zip_source_cmd_t command)
    {
        switch (command)
        {
        case ZIP_SOURCE_OPEN:
            // The descriptors are open since AddPart, so opening only rewinds; closing keeps them,
            // so that libzip can open the source again.
            m_position = 0;
            return 0;
        case ZIP_SOURCE_READ:
            return Read(static_cast<uint8_t*>(data), length);
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT:
        {
            zip_stat_t* stat = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &m_error);
            if (!stat)
                return -1;
            zip_stat_init(stat);
            stat->size = m_total;
            stat->valid |= ZIP_STAT_SIZE;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&m_error, data, length);
        case ZIP_SOURCE_SEEK:
        {
            // The helper applies the seek origin and refuses a target outside 0 to m_total,
            // setting m_error.
            zip_int64_t position =
                zip_source_seek_compute_offset(m_position, m_total, data, length, &m_error);
            if (position < 0)
                return -1;
            m_position = static_cast<uint64_t>(position);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return static_cast<zip_int64_t>(m_position);
        case ZIP_SOURCE_SUPPORTS:
            // This list must match the cases handled here. Seek and tell are needed because a
            // zip's directory lies at its end.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                  ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
        case ZIP_SOURCE_FREE:
            // The stream is gone after this, and its descriptors with it.
            delete this;
            return 0;
        default:
            zip_error_set(&m_error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
        }
    }

private:
    struct Part
    {
        int fd;
        uint64_t start;
        uint64_t size;
    };

    // Fills as much of the buffer as the parts hold from the position on, crossing from one part
    // into the next.
    zip_int64_t Read(uint8_t* buffer, uint64_t length)
    {
        uint64_t done = 0;
        size_t index = 0;
        while (done < length && m_position < m_total)
        {
            // Terminates because the position is below m_total; empty parts are stepped over. With
            // parts of 100 and 50 bytes, a read of 30 at 90 takes 10 from the first, then 20 from
            // the start of the second.
            while (m_position >= m_parts[index].start + m_parts[index].size)
                ++index;
            const Part& part = m_parts[index];
            uint64_t offset = m_position - part.start;
            uint64_t wanted = std::min(length - done, part.size - offset);
            ssize_t got = pread(part.fd, buffer + done, wanted, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
            {
                // A part that shrank since it was measured is as broken as one that fails.
                zip_error_set(&m_error, ZIP_ER_READ, got < 0 ? errno : EIO);
                return -1;
            }
            done += static_cast<uint64_t>(got);
            m_position += static_cast<uint64_t>(got);
        }
        // Zero here, at the end of the last part, tells libzip that the data is over.
        return static_cast<zip_int64_t>(done);
    }

    std::vector<Part> m_parts;
    uint64_t m_total = 0;
    uint64_t m_position = 0;
    zip_error_t m_error{};
};

zip_int64_t PartStreamCallback(void* stream, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    return static_cast<CPartStream*>(stream)->Handle(data, length, command);
}

} // namespace

std::string ArchivePartName(const std::string& path, int32_t number)
{
    return StringHelper::Format("%s.%04d", path, number);
}

zip_source* CreateArchivePartSource(const std::string& path, int32_t partCount, std::string& error)
{
    auto* stream = new CPartStream();
    bool opened = true;
    if (partCount <= 0)
        opened = stream->AddPart(path, error);
    for (int32_t number = 1; opened && number <= partCount; ++number)
        opened = stream->AddPart(ArchivePartName(path, number), error);
    if (!opened)
    {
        // No source exists yet, so nothing else would free the stream.
        delete stream;
        return nullptr;
    }
    zip_error_t zipError;
    zip_error_init(&zipError);
    zip_source_t* source = zip_source_function_create(PartStreamCallback, stream, &zipError);
    if (!source)
    {
        // The text belongs to zipError and is copied before zip_error_fini. A failed creation
        // leaves the stream with us.
        error = zip_error_strerror(&zipError);
        delete stream;
    }
    zip_error_fini(&zipError);
    return source;
}
