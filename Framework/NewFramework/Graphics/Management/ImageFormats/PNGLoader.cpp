/*
 * Decodes PNG data through libpng into C-heap buffers of 8-bit pixels. A file opened under a
 * policy and a block in memory both become an IFile, so one stream routine serves both: it checks
 * the signature, creates the libpng structures, runs the decode and destroys the structures
 * whether or not it worked. Errors inside libpng leave by a long jump, so the state that cleanup
 * needs sits in a struct owned by the caller of the function that sets the jump point.
 */
#include "Graphics/Management/ImageFormats/PNGLoader.h"

#include "Graphics/Management/ImageFormats/ImageFile.h"

#include "IO/File/BaseFileIO.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <png.h>

namespace
{
// Logs libpng's errors and warnings.
void png_error_func(png_structp png, png_const_charp message)
{
    SKY_LOG("%s", std::string(message));
}

// libpng must not return from its error handler: back to the setjmp in DecodePng.
[[noreturn]] void png_fatal_func(png_structp png, png_const_charp message)
{
    png_error_func(png, message);
    png_longjmp(png, 1);
}

// libpng's read callback returns nothing, so a short read has to leave through png_error, which
// jumps back into DecodePng and fails the whole decode.
void ReadFromFile(png_structp png, png_bytep data, png_size_t length)
{
    auto* file = static_cast<IFile*>(png_get_io_ptr(png));
    if (file->ReadBytesWithResult(data, length).transferred != length)
        png_error(png, "PNG data ends early");
}

// Everything the jump back from an error must still see lives here, outside the frame that
// calls setjmp.
struct SPngDecode
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    // From malloc, since callers release it with free; on failure load_png_stream frees it.
    uint8_t* pixels = nullptr;
    // One pointer per row into pixels; it owns no pixel memory.
    std::unique_ptr<png_bytep[]> rows;
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    uint32_t bytesPerPixel = 0;
};

// Has to run between png_read_info, which supplies the colour type, and png_read_update_info,
// which applies the choices. With both flags set, an 8-bit grey image without tRNS becomes RGB
// plus a filler byte, 4 bytes per pixel; with neither it stays at 1 byte.
void ChooseTransformations(SPngDecode& state, bool greyToRgb, bool filler)
{
    const int colourType = png_get_color_type(state.png, state.info);
    const int bitDepth = png_get_bit_depth(state.png, state.info);
    if (colourType != PNG_COLOR_TYPE_GRAY || bitDepth >= 8)
    {
        if (bitDepth == 16)
            png_set_strip_16(state.png);
        if (colourType == PNG_COLOR_TYPE_PALETTE)
            png_set_palette_to_rgb(state.png);
        else if (greyToRgb && (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA))
            png_set_gray_to_rgb(state.png);
    }
    else
    {
        // Grey of 1, 2 or 4 bits is packed several pixels to a byte; this gives each pixel its own
        // byte and scales it, so a 2-bit value of 3 becomes 255.
        png_set_expand_gray_1_2_4_to_8(state.png);
        if (greyToRgb)
            png_set_gray_to_rgb(state.png);
    }
    // Transparency from the file wins over the opaque filler; adding both would give a pixel two
    // alpha sources.
    if (png_get_valid(state.png, state.info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(state.png);
    else if (filler)
        png_set_filler(state.png, 0xFF, PNG_FILLER_AFTER);
}

bool DecodePng(SPngDecode* state, IFile* file, bool greyToRgb, bool filler, bool topDown)
{
    // setjmp returns 0 on the first pass; a later libpng error returns here with 1. The structures
    // and any pixel buffer are left to the caller.
    if (setjmp(png_jmpbuf(state->png)))
        return false;
    // Set before the header is read, so that an oversized image fails there and nothing is
    // allocated for it.
    png_set_user_limits(state->png, MaxImageDimension, MaxImageDimension);
    png_set_read_fn(state->png, file, ReadFromFile);
    // load_png_stream has already consumed the 8 signature bytes, so libpng must not expect them
    // again.
    png_set_sig_bytes(state->png, 8);
    png_read_info(state->png, state->info);
    state->width = png_get_image_width(state->png, state->info);
    state->height = png_get_image_height(state->png, state->info);
    ChooseTransformations(*state, greyToRgb, filler);
    png_read_update_info(state->png, state->info);

    // Valid only after the update above: a grey row of 100 pixels expanded to RGBA reports 400
    // bytes here, not 100.
    const size_t rowBytes = png_get_rowbytes(state->png, state->info);
    state->bytesPerPixel = png_get_channels(state->png, state->info);
    state->pixels = static_cast<uint8_t*>(std::malloc(rowBytes * state->height));
    state->rows = std::make_unique<png_bytep[]>(state->height);
    if (!state->pixels || !state->rows)
        png_error(state->png, "Out of memory for the PNG image");
    // For bottom-up output the table runs backwards: with 4 rows, image row 0 is written at offset
    // rowBytes * 3.
    for (png_uint_32 i = 0; i < state->height; ++i)
        state->rows[i] = state->pixels + rowBytes * (topDown ? i : state->height - 1 - i);
    png_read_image(state->png, state->rows.get());
    // Reads on to the end chunk, so a stream cut off after the pixel data fails too.
    png_read_end(state->png, nullptr);
    return true;
}
} // namespace

// The output parameters are written only on success; after a null return they hold what the caller
// put there.
uint8_t* load_png_stream(IFile* file, bool greyToRgb, bool filler, bool topDown, int32_t* width,
                         int32_t* height, uint32_t* bytesPerPixel)
{
    png_byte signature[8];
    if (!file || file->ReadBytesWithResult(signature, sizeof(signature)).transferred != sizeof(signature) ||
        png_sig_cmp(signature, 0, sizeof(signature)) != 0)
    {
        SKY_LOG("Not a PNG image (%s)", file ? file->GetPath() : std::string());
        return nullptr;
    }
    SPngDecode state;
    state.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fatal_func, png_error_func);
    // If either structure cannot be created, the decode is skipped and the destroy call below
    // copes with the null pointers.
    state.info = state.png ? png_create_info_struct(state.png) : nullptr;
    const bool decoded = state.info && DecodePng(&state, file, greyToRgb, filler, topDown);
    png_destroy_read_struct(&state.png, &state.info, nullptr);
    if (!decoded)
    {
        std::free(state.pixels);
        return nullptr;
    }
    *width = static_cast<int32_t>(state.width);
    *height = static_cast<int32_t>(state.height);
    if (bytesPerPixel)
        *bytesPerPixel = state.bytesPerPixel;
    return state.pixels;
}

uint8_t* load_png(CBaseFileIO* fileIO, const std::string& fileName, const CFilePolicy& policy, int32_t* width,
                  int32_t* height)
{
    std::unique_ptr<IFile> file(fileIO->OpenFile(fileName, policy, FILE_READ));
    if (!file)
    {
        SKY_LOG("Couldn't load PNG file (%s)", fileName);
        return nullptr;
    }
    uint8_t* pixels = load_png_stream(file.get(), true, true, true, width, height);
    // Reached whether or not the decode worked, because load_png_stream never closes the file.
    file->Close(IFile::WRITE_NO_SYNC);
    return pixels;
}

uint8_t* load_png_memory(const uint8_t* block, uint32_t length, int32_t* width, int32_t* height,
                         uint32_t* bytesPerPixel)
{
    PNG_In_Memory file(block, length);
    return load_png_stream(&file, false, false, true, width, height, bytesPerPixel);
}
