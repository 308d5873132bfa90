/*
 * Encodes pixels with libjpeg into memory and writes the result to a file. WriteJPEG strips the
 * alpha, encodes and writes; WriteJPNG also encodes the alpha as a one-channel PNG and joins both
 * streams with a trailer. Library errors jump back into Encode, and EncodeJPEG logs them and
 * returns false.
 */
#include "Graphics/JpegWriter.h"

#include "Graphics/Management/ImageFormats/JPEGErrors.h"
#include "Graphics/PngWriter.h"
#include "Platform/Core.h"
#include "Utilities/Logger.h"

#include <cerrno>
#include <cstdlib>

namespace
{
// Everything the jump back from an error must still see lives here, outside the frame that
// calls setjmp.
struct SJpegEncode
{
    SJpegErrorManager errors{};
    jpeg_compress_struct info{};
    // Allocated by the library's memory destination, hence the free in the destructor.
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;

    // The error manager must be in place before jpeg_create_compress, which can already report
    // errors.
    SJpegEncode() { info.err = errors.Install(); }
    ~SJpegEncode()
    {
        jpeg_destroy_compress(&info);
        std::free(output);
    }
    SJpegEncode(const SJpegEncode&) = delete;
    SJpegEncode& operator=(const SJpegEncode&) = delete;
};

bool Encode(SJpegEncode* state, uint32_t width, uint32_t height, const uint8_t* rgb, int quality)
{
    // Returns 0 when first called; an error in a later library call lands here again with 1. This
    // frame holds no object with a destructor that the jump would skip.
    if (setjmp(state->errors.jump))
        return false;
    jpeg_create_compress(&state->info);
    jpeg_mem_dest(&state->info, &state->output, &state->outputSize);
    state->info.image_width = width;
    state->info.image_height = height;
    state->info.input_components = 3;
    state->info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set before; the quality comes
    // after, or the defaults would replace it.
    jpeg_set_defaults(&state->info);
    jpeg_set_quality(&state->info, quality, TRUE);
    jpeg_start_compress(&state->info, TRUE);
    while (state->info.next_scanline < height)
    {
        auto* row = const_cast<JSAMPLE*>(rgb + static_cast<size_t>(state->info.next_scanline) * width * 3);
        jpeg_write_scanlines(&state->info, &row, 1);
    }
    jpeg_finish_compress(&state->info);
    return true;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    // A short write must not skip the close, so the next step calls fclose before it looks at this
    // result.
    bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // The last bytes leave the buffer at close, which can fail too.
    written = file && std::fclose(file) == 0 && written;
    if (!written)
        SKY_LOG("Cannot write '%s': %s", path, CCore::GetErrorString(errno));
    return written;
}

// Lowest byte first: 258 becomes 2, 1, 0, 0.
void AppendLittleEndian32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// Copies count neighbouring channels of each RGBA pixel, starting at first: (0, 3) takes the
// colour, (3, 1) the alpha.
std::vector<uint8_t> Channels(const uint8_t* rgba, size_t pixelCount, size_t first, size_t count)
{
    std::vector<uint8_t> out(pixelCount * count);
    for (size_t i = 0; i < pixelCount; ++i)
        for (size_t c = 0; c < count; ++c)
            out[i * count + c] = rgba[i * 4 + first + c];
    return out;
}
} // namespace

bool EncodeJPEG(uint32_t width, uint32_t height, const uint8_t* rgb, int quality, std::vector<uint8_t>& jpeg)
{
    SJpegEncode state;
    if (!Encode(&state, width, height, rgb, quality))
    {
        SKY_LOG("Cannot encode JPEG: %s", std::string(state.errors.message));
        return false;
    }
    // Copied out because the state frees its buffer on return.
    jpeg.assign(state.output, state.output + state.outputSize);
    return true;
}

bool WriteJPEG(const std::string& path, uint32_t width, uint32_t height, const uint8_t* rgba, int quality)
{
    std::vector<uint8_t> jpeg;
    return EncodeJPEG(width, height, Channels(rgba, size_t(width) * height, 0, 3).data(), quality, jpeg) &&
           WriteFile(path, jpeg);
}

bool WriteJPNG(const std::string& path, uint32_t width, uint32_t height, const uint8_t* rgba, int quality)
{
    const size_t pixelCount = size_t(width) * height;
    std::vector<uint8_t> file, alpha;
    if (!EncodeJPEG(width, height, Channels(rgba, pixelCount, 0, 3).data(), quality, file) ||
        !EncodePNG(width, height, Channels(rgba, pixelCount, 3, 1).data(), 1, alpha))
        return false;
    // Taken before the alpha is appended, while the size is still that of the JPEG alone.
    const auto jpegLength = static_cast<uint32_t>(file.size());
    file.insert(file.end(), alpha.begin(), alpha.end());
    AppendLittleEndian32(file, jpegLength);
    AppendLittleEndian32(file, static_cast<uint32_t>(alpha.size()));
    // The trailer is two 4-byte lengths and 8 zero bytes: streams of 1000 and 200 bytes make a
    // file of 1216.
    file.resize(file.size() + 8, 0);
    return WriteFile(path, file);
}
