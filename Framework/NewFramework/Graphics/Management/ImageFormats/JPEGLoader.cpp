/*
 * Decodes JPEG data from memory into padded RGB rows, or reads just its size. Both LoadJPEGTexture
 * functions go through DecodeOrLog, which runs Decode on a fresh state and logs any failure;
 * ReadJPEGSize stops after the header. A fatal library error jumps back to the setjmp in Decode or
 * ReadSize, so ReadHeader may only be called from a function that has set it.
 */
#include "Graphics/Management/ImageFormats/JPEGLoader.h"

#include "Graphics/Management/ImageFormats/ImageFile.h"
#include "Graphics/Management/ImageFormats/JPEGErrors.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <jerror.h>

namespace
{
enum class ePadding
{
    // 5, 6 and 7 become 8.
    ToMultipleOf4,
    // 5 becomes 6, 6 becomes 8, 7 becomes 10; the result is even but not always a multiple of 4.
    ByOwnRemainder,
};

uint32_t Pad(uint32_t n, ePadding padding)
{
    return padding == ePadding::ToMultipleOf4 ? (n + 3) & ~3u : n + n % 4;
}

// The whole picture is one input buffer: asking for more is a truncated file, and a skip
// stops at the end of the buffer.
void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info)
{
    // Jumps to the error handler, so the return below only satisfies the signature.
    ERREXIT(info, JERR_INPUT_EMPTY);
    return FALSE;
}

void SkipInputData(j_decompress_ptr info, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* source = info->src;
    // Clamped so that the pointer cannot pass the end; the next read then finds the buffer empty
    // and fails in FillInputBuffer.
    const size_t skipped = std::min(static_cast<size_t>(count), source->bytes_in_buffer);
    source->next_input_byte += skipped;
    source->bytes_in_buffer -= skipped;
}

// Everything the jump back from an error must still see lives here, outside the frame that
// calls setjmp.
struct SJpegDecode
{
    SJpegErrorManager errors{};
    jpeg_decompress_struct info{};
    jpeg_source_mgr source{};
    uint8_t* pixels = nullptr;
    // Set only when Decode allocated the pixels itself, so that a failure never frees the caller's
    // buffer.
    bool ownsPixels = false;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t paddedWidth = 0;
    uint32_t paddedHeight = 0;
    uint32_t size = 0;

    SJpegDecode() { info.err = errors.Install(); }
    // The pixels are left alone, because on success they belong to the caller.
    ~SJpegDecode() { jpeg_destroy_decompress(&info); }
    SJpegDecode(const SJpegDecode&) = delete;
    SJpegDecode& operator=(const SJpegDecode&) = delete;

    // Stores the reason where library errors put theirs, so both kinds reach the log in the same
    // way.
    bool Refuse(const char* reason)
    {
        std::snprintf(errors.message, sizeof(errors.message), "%s", reason);
        return false;
    }
};

bool ReadHeader(SJpegDecode* state, const uint8_t* data, uint32_t length)
{
    jpeg_create_decompress(&state->info);
    state->source.next_input_byte = data;
    state->source.bytes_in_buffer = length;
    state->source.init_source = InitSource;
    state->source.fill_input_buffer = FillInputBuffer;
    state->source.skip_input_data = SkipInputData;
    state->source.resync_to_restart = jpeg_resync_to_restart;
    state->source.term_source = TermSource;
    state->info.src = &state->source;
    jpeg_read_header(&state->info, TRUE);
    state->width = state->info.image_width;
    state->height = state->info.image_height;
    // This limit keeps the size computed in Decode within 32 bits: even 16386 x 16386 x 3 is about
    // 805 million.
    if (state->width > MaxImageDimension || state->height > MaxImageDimension)
        return state->Refuse("The picture is larger than a texture may be");
    return true;
}

bool Decode(SJpegDecode* state, const uint8_t* data, uint32_t length, ePadding padding, uint8_t* output,
            uint32_t outputSize)
{
    // The progress is kept in the state and not in locals, whose values may be lost after a jump.
    if (setjmp(state->errors.jump))
        return false;
    if (!ReadHeader(state, data, length))
        return false;
    // Has to be set between reading the header and starting; the output sizes used below are valid
    // only after the start.
    state->info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&state->info);
    const uint32_t components = static_cast<uint32_t>(state->info.output_components);
    const uint32_t rowBytes = state->info.output_width * components;
    state->paddedWidth = Pad(state->info.output_width, padding);
    state->paddedHeight = Pad(state->info.output_height, padding);
    state->size = state->paddedWidth * state->paddedHeight * components;
    if (output)
    {
        // Checked before the first row is written, so a buffer that is too small stays untouched.
        if (state->size > outputSize)
            return state->Refuse("The picture does not fit the buffer given for it");
        state->pixels = output;
    }
    else
    {
        // Zeroed memory provides the padding, since the loop writes picture bytes only.
        state->pixels = static_cast<uint8_t*>(std::calloc(state->size, 1));
        if (!state->pixels)
            return state->Refuse("Out of memory for the picture");
        state->ownsPixels = true;
    }
    // Comes from the library's image pool, which the library releases itself, also after an error.
    JSAMPARRAY row = (*state->info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&state->info),
                                                      JPOOL_IMAGE, rowBytes, 1);
    // Rows lie a padded width apart: a picture 5 wide padded to 8 copies 15 bytes every 24.
    const size_t stride = static_cast<size_t>(state->paddedWidth) * components;
    while (state->info.output_scanline < state->info.output_height)
    {
        const size_t y = state->info.output_scanline;
        jpeg_read_scanlines(&state->info, row, 1);
        std::memcpy(state->pixels + y * stride, row[0], rowBytes);
    }
    jpeg_finish_decompress(&state->info);
    return true;
}

// The width, height and size are written only on success, and are the padded ones. The result is
// output itself when one was given.
uint8_t* DecodeOrLog(const uint8_t* data, uint32_t length, ePadding padding, int32_t* width, int32_t* height,
                     uint32_t* size, uint8_t* output, uint32_t outputSize)
{
    SJpegDecode state;
    if (!Decode(&state, data, length, padding, output, outputSize))
    {
        SKY_LOG("JPEG code has signaled an error: '%s'.", std::string(state.errors.message));
        if (state.ownsPixels)
            std::free(state.pixels);
        return nullptr;
    }
    *width = static_cast<int32_t>(state.paddedWidth);
    *height = static_cast<int32_t>(state.paddedHeight);
    *size = state.size;
    return state.pixels;
}

// Kept apart from ReadJPEGSize so that the state lives outside the frame that calls setjmp.
bool ReadSize(SJpegDecode* state, const uint8_t* data, uint32_t length)
{
    if (setjmp(state->errors.jump))
        return false;
    return ReadHeader(state, data, length);
}
} // namespace

uint8_t* LoadJPEGTexture(CBaseFileIO* fileIO, const std::string& path, const CFilePolicy& policy, int32_t* width,
                         int32_t* height, uint32_t* size)
{
    std::string bytes;
    if (!ReadImageFile(fileIO, path, policy, bytes))
    {
        SKY_LOG("Can't open JPEG '%s'.\n", path);
        return nullptr;
    }
    // The length fits 32 bits because ReadImageFile refuses files above MaxImageFileBytes.
    return DecodeOrLog(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                       ePadding::ToMultipleOf4, width, height, size, nullptr, 0);
}

uint8_t* LoadJPEGTexture(const uint8_t* data, uint32_t length, int32_t* width, int32_t* height,
                         uint32_t* size, uint8_t* output, uint32_t outputSize)
{
    return DecodeOrLog(data, length, ePadding::ByOwnRemainder, width, height, size, output, outputSize);
}

bool ReadJPEGSize(const uint8_t* data, uint32_t length, int32_t* width, int32_t* height)
{
    // A failure returns false without logging the stored message.
    SJpegDecode state;
    if (!ReadSize(&state, data, length))
        return false;
    *width = static_cast<int32_t>(state.width);
    *height = static_cast<int32_t>(state.height);
    return true;
}
