/*
 * Converts between raw bytes and zlib streams held in strings, both ways through Convert. A first
 * pass writes into a small buffer and measures the whole result; only when that buffer was too
 * small does a second pass run, into one of the exact size. The caller's string changes only on
 * success.
 */
#include "Utilities/Compression/StringCompression.h"

#include "Utilities/Logger.h"

#include <zlib.h>

namespace
{
constexpr size_t FirstBufferSize = 8192;

enum class ePassResult
{
    Done,
    TooSmall,
    Failed
};

// Runs one whole (de)compression into out. When out is too small, the stream still runs to the
// end into a scratch block so that `needed` reports the full size of the result.
template <bool Compress>
ePassResult RunPass(const uint8_t* input, size_t length, std::string& out, size_t& needed)
{
    // Zeroed fields select zlib's default allocator.
    z_stream stream{};
    if ((Compress ? deflateInit(&stream, Z_DEFAULT_COMPRESSION) : inflateInit(&stream)) != Z_OK)
        return ePassResult::Failed;
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = static_cast<uInt>(length);
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());

    unsigned char scratch[4096];
    bool overflowed = false;
    size_t produced = 0;
    int status = Z_OK;
    while (status == Z_OK)
    {
        if (stream.avail_out == 0)
        {
            // A result of 10000 bytes fills the 8192 of out, then 1808 of the scratch block, so
            // needed becomes 8192 + (4096 - 2288) = 10000.
            produced += overflowed ? sizeof(scratch) : out.size();
            overflowed = true;
            // Leaving here keeps status at Z_OK, which counts as failure below, and needed above
            // the limit, which Convert's log message relies on.
            if (produced > MaxUncompressedStringSize)
                break;
            stream.next_out = scratch;
            stream.avail_out = sizeof(scratch);
        }
        const uInt before = stream.avail_out;
        status = Compress ? deflate(&stream, Z_FINISH) : inflate(&stream, Z_FINISH);
        // A stream that stops making progress with output room left is truncated input.
        if (status == Z_BUF_ERROR && stream.avail_out != 0 && stream.avail_out == before)
            break;
        // With Z_FINISH this status also means that the output block is full, so the loop goes on
        // with a new one.
        if (status == Z_BUF_ERROR)
            status = Z_OK;
    }
    const size_t lastBlock = overflowed ? sizeof(scratch) : out.size();
    needed = produced + (lastBlock - stream.avail_out);
    Compress ? deflateEnd(&stream) : inflateEnd(&stream);

    if (status != Z_STREAM_END || needed > MaxUncompressedStringSize)
        return ePassResult::Failed;
    return needed > out.size() ? ePassResult::TooSmall : ePassResult::Done;
}

template <bool Compress> bool Convert(const uint8_t* input, size_t length, std::string& out)
{
    // zlib counts input in a uInt, so the cast in RunPass would cut a longer length short.
    if (length > static_cast<size_t>(static_cast<uInt>(-1)))
        return false;
    std::string buffer(FirstBufferSize, '\0');
    size_t needed = 0;
    ePassResult result = RunPass<Compress>(input, length, buffer, needed);
    if (result == ePassResult::TooSmall)
    {
        buffer.assign(needed, '\0');
        result = RunPass<Compress>(input, length, buffer, needed);
    }
    if (result != ePassResult::Done)
    {
        if (needed > MaxUncompressedStringSize)
            SKY_LOG("Refused a result larger than %d MiB", static_cast<int>(MaxUncompressedStringSize >> 20));
        return false;
    }
    buffer.resize(needed);
    out = std::move(buffer);
    return true;
}
} // namespace

bool CompressToString(const std::vector<uint8_t>& bytes, std::string& out)
{
    return Convert<true>(bytes.data(), bytes.size(), out);
}

bool UncompressToString(const uint8_t* bytes, size_t length, std::string& out)
{
    // Empty input gives an empty string, although no zlib stream is empty.
    if (length == 0)
    {
        out.clear();
        return true;
    }
    if (!bytes)
        return false;
    return Convert<false>(bytes, length, out);
}
