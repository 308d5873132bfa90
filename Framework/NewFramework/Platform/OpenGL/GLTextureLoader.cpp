/*
 * Uploads decoded images to OpenGL ES 2 textures and keeps them in step with the loader's events.
 * TextureEvent drives it: a load event makes and binds a new texture, and a Load_ function chosen
 * by texture type fills whatever is bound. PNG and JPG images pass through UploadPixels, which
 * picks a GL format, allocates the level and hands the pixels to WriteRegion. The CTexture carries
 * the state between events: its GL name, its pixel buffer and whether it is stored in BGRA order.
 * All of it needs a current GL context.
 */
#include "Platform/OpenGL/GLTextureLoader.h"

#include "Math/MathHelper.h"
#include "Platform/OpenGL/GLRenderLayer.h"
#include "Utilities/Images/PixelConversion.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <cstdlib>
#include <cstring>

namespace
{
constexpr GLenum CompressedPvrtc2 = 0x8C03; // GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG
constexpr GLenum CompressedPvrtc4 = 0x8C02; // GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG

// The two values describe one pixel layout and have to be passed on together:
// GL_UNSIGNED_SHORT_5_6_5, for instance, is valid with GL_RGB but not with GL_RGBA.
struct SGLFormat
{
    GLenum format;
    GLenum type;
};

// The GL pair of a pixel format; false for a format the uploader has none for.
bool GLFormatOf(ePixelFormat format, bool greyAlphaAllowed, SGLFormat& out)
{
    switch (format)
    {
    case PIXEL_FORMAT_RGBA_8888:
        out = {GL_RGBA, GL_UNSIGNED_BYTE};
        return true;
    case PIXEL_FORMAT_RGBA_4444:
        out = {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
        return true;
    case PIXEL_FORMAT_RGB_888:
        out = {GL_RGB, GL_UNSIGNED_BYTE};
        return true;
    case PIXEL_FORMAT_RGB_565:
        out = {GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        return true;
    case PIXEL_FORMAT_GA_88:
    case PIXEL_FORMAT_GA_88_PreMult:
        out = {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};
        return greyAlphaAllowed;
    // out is left untouched here, so a caller that ignores the result keeps the pair it had set
    // beforehand.
    default:
        return false;
    }
}

// Whether the GL takes 8-bit textures in BGRA order. A software rasteriser samples only that order
// on its fast path for flat 2D drawing.
bool TakesBgra()
{
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // glGetString gives null when no context is current, hence the test before the search.
    return extensions && std::strstr(extensions, "GL_EXT_texture_format_BGRA8888");
}

// RGBA pixels in BGRA order.
std::unique_ptr<uint8_t[]> InBgraOrder(const void* rgba, uint32_t width, uint32_t height)
{
    // Widening before the multiplication keeps large images from overflowing 32 bits.
    const size_t bytes = static_cast<size_t>(width) * height * 4;
    auto bgra = std::make_unique<uint8_t[]>(bytes);
    const auto* from = static_cast<const uint8_t*>(rgba);
    for (size_t at = 0; at < bytes; at += 4)
    {
        // Only the first and third bytes change places: 10, 20, 30, 255 becomes 30, 20, 10, 255.
        bgra[at] = from[at + 2];
        bgra[at + 1] = from[at + 1];
        bgra[at + 2] = from[at];
        bgra[at + 3] = from[at + 3];
    }
    return bgra;
}

bool IsPowerOfTwo(uint32_t n)
{
    // A power of two has a single bit set, which n - 1 clears: 8 & 7 is 0, while 6 & 5 is 4. Zero
    // would pass the bit test and is excluded first.
    return n != 0 && (n & (n - 1)) == 0;
}

// The buffer is released with std::free, so it has to come from the malloc family. Clearing the
// pointer makes a second call harmless, which matters because both the load and the unload event
// end here. Textures with m_keepPixels set hold on to theirs, as a later data update reads them
// again.
void ReleasePixels(CTexture* texture)
{
    if (texture->m_keepPixels)
        return;
    std::free(texture->m_pixels);
    texture->m_pixels = nullptr;
}

void CheckSize(const CTexture* texture, uint32_t width, uint32_t height)
{
    const int32_t max = CScreenInfo::GetInstance()->maxTextureSize;
    // Both sides are compared as 64-bit signed values, so a huge unsigned width cannot turn
    // negative. An oversized texture is only logged; the upload still goes ahead.
    if (static_cast<int64_t>(width) > max || static_cast<int64_t>(height) > max)
        SKY_LOG("texture \"%s\" has too large dimensions of (%d, %d), max is (%d, %d)", texture->m_name,
                width, height, max, max);
}

// Uploads level 0, converted to the texture's target format where the converter can. Without
// non-power-of-two support the level is the next power of two up, the image in its top-left.
void UploadPixels(CTexture* texture, bool checkSize, bool greyAlphaAllowed)
{
    const uint32_t width = texture->m_width, height = texture->m_height;
    std::unique_ptr<uint8_t[]> converted;
    // converted stays empty when the formats already match or the converter returns nothing; the
    // steps below then use the source pixels and their format.
    if (texture->m_sourceFormat != texture->m_targetFormat)
        converted = PIXEL_CONVERSION::ConvertPixels(texture->m_pixels, texture->m_sourceFormat,
                                                    texture->m_targetFormat, width, height);
    SGLFormat gl{GL_RGBA, GL_UNSIGNED_BYTE};
    if (!GLFormatOf(texture->m_targetFormat, greyAlphaAllowed, gl))
    {
        SKY_LOG("Unhandled pixel format: %d.", texture->m_targetFormat);
        gl = {GL_RGBA, GL_UNSIGNED_BYTE};
    }
    // Without a conversion the bytes are still in the source format, so the pair chosen for the
    // target must give way to the source's own.
    if (!converted)
        GLFormatOf(texture->m_sourceFormat, greyAlphaAllowed, gl);
    const void* pixels = converted ? converted.get() : texture->m_pixels;
    // This has to be set before WriteRegion runs, since WriteRegion reads it to decide whether to
    // swap the bytes. Only 8-bit RGBA qualifies; the packed and RGB formats keep their order.
    texture->m_storedAsBgra = gl.format == GL_RGBA && gl.type == GL_UNSIGNED_BYTE && TakesBgra();
    const GLenum storedFormat = texture->m_storedAsBgra ? GL_BGRA_EXT : gl.format;

    // Converted and RGB rows are tightly packed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    const bool fullSize =
        (IsPowerOfTwo(width) && IsPowerOfTwo(height)) || GLRenderLayer::IsNonPowerOfTwoSupported();
    // Without non-power-of-two support a 300 x 200 image gets a 512 x 256 level.
    const uint32_t levelWidth = fullSize ? width : MathHelper::NextPowerOfTwo(width);
    const uint32_t levelHeight = fullSize ? height : MathHelper::NextPowerOfTwo(height);
    if (checkSize)
        CheckSize(texture, levelWidth, levelHeight);
    // Storage is allocated without data because the level may be larger than the image. OpenGL ES
    // 2 wants the internal format and the pixel format to agree, so storedFormat is given for
    // both.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(storedFormat), static_cast<GLsizei>(levelWidth),
                 static_cast<GLsizei>(levelHeight), 0, storedFormat, gl.type, nullptr);
    // gl.format is passed rather than storedFormat: the pixels are still in RGBA order, and
    // WriteRegion swaps them itself if needed.
    GLTextureLoader::WriteRegion(*texture, 0, 0, width, height, gl.format, gl.type, pixels);
}

// A new texture name, bound, filtered linearly and repeating or clamped to its edges.
GLuint BindNewTexture(bool repeats)
{
    // The texture is left bound, and the Load_ functions depend on that, as none of them binds
    // anything.
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    // The default minification filter expects mipmaps. Only level 0 is ever filled here, so the
    // texture would be incomplete without this setting.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeats ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return name;
}

bool HasPvrtc()
{
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    return extensions && std::strstr(extensions, "GL_IMG_texture_compression_pvrtc");
}
} // namespace

void GLTextureLoader::WriteRegion(const CTexture& texture, uint32_t x, uint32_t y, uint32_t width,
                                  uint32_t height, uint32_t format, uint32_t type, const void* pixels)
{
    // Declared outside the branch so that the swapped copy lives until glTexSubImage2D has read
    // it.
    std::unique_ptr<uint8_t[]> reordered;
    if (texture.m_storedAsBgra && format == GL_RGBA && type == GL_UNSIGNED_BYTE && pixels)
    {
        reordered = InBgraOrder(pixels, width, height);
        pixels = reordered.get();
        format = GL_BGRA_EXT;
    }
    glTexSubImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(x), static_cast<GLint>(y),
                    static_cast<GLsizei>(width), static_cast<GLsizei>(height), format, type, pixels);
}

void GLTextureLoader::Load_PNG(CTexture* texture)
{
    // PNG images have their size checked against the limit and may be stored as luminance with
    // alpha.
    UploadPixels(texture, true, true);
}

void GLTextureLoader::Load_JPG(CTexture* texture)
{
    // No size check is made here, and a grey-alpha target format is logged as unhandled.
    UploadPixels(texture, false, false);
}

uint32_t GLTextureLoader::CreateStandInTexture()
{
    const GLuint name = BindNewTexture(false);
    // The same choice of order as UploadPixels makes for 8-bit RGBA.
    const GLenum format = TakesBgra() ? GL_BGRA_EXT : GL_RGBA;
    const uint8_t transparent[4] = {};
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), 1, 1, 0, format, GL_UNSIGNED_BYTE,
                 transparent);
    return name;
}

void GLTextureLoader::Load_Empty(CTexture* texture)
{
    const bool npot = GLRenderLayer::IsNonPowerOfTwoSupported();
    const uint32_t width = npot ? texture->m_width : MathHelper::NextPowerOfTwo(texture->m_width);
    const uint32_t height = npot ? texture->m_height : MathHelper::NextPowerOfTwo(texture->m_height);
    // With no data given, the texels are undefined until something writes to them.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0,
                 GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
}

void GLTextureLoader::Load_PVR(CTexture* texture)
{
    // The 4-bit format is the default: 25 keeps it, 24 switches to the 2-bit one, and other values
    // are logged and keep the default.
    GLenum format = CompressedPvrtc4;
    if (texture->m_compressedFormat == 24)
        format = CompressedPvrtc2;
    else if (texture->m_compressedFormat != 25)
        SKY_LOG("! Unsupported Compression Format");
    // The GL rejects the call when the byte count does not fit the format and dimensions, so
    // m_dataSize must be the exact size of the level.
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, format, static_cast<GLsizei>(texture->m_width),
                           static_cast<GLsizei>(texture->m_height), 0,
                           static_cast<GLsizei>(texture->m_dataSize), texture->m_pixels);
    const GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        SKY_LOG("! Error uploading compressed texture: glError: 0x%04X", error);
}

void GLTextureLoader::TextureEvent(eTextureLoaderEvent event, CTexture* texture)
{
    switch (event)
    {
    case TEXTURE_EVENT_LOADED:
    {
        // Without the extension the GL cannot take PVRTC data; the texture stays without one.
        if (texture->m_type == TEXTURE_TYPE_PVR && !HasPvrtc())
        {
            SKY_LOG("PVRTC textures are not supported by this GL; '%s' is not uploaded", texture->m_name);
            texture->m_textureId = 0;
            ReleasePixels(texture);
            return;
        }
        // Binding comes before the switch because each loader below writes to the bound texture. A
        // wrap mode of 1 repeats; other values clamp.
        const GLuint name = BindNewTexture(texture->m_wrapMode == 1);
        switch (texture->m_type)
        {
        case TEXTURE_TYPE_PNG:
            Load_PNG(texture);
            break;
        case TEXTURE_TYPE_PVR:
            Load_PVR(texture);
            break;
        case TEXTURE_TYPE_EMPTY:
            Load_Empty(texture);
            break;
        case TEXTURE_TYPE_JPG:
        case TEXTURE_TYPE_JPNG:
            Load_JPG(texture);
            break;
        }
        // The GL has copied the pixels by the time the upload calls return, so the buffer can go.
        ReleasePixels(texture);
        texture->m_textureId = name;
        break;
    }
    case TEXTURE_EVENT_UNLOADED:
        // glIsTexture is false for 0, so a texture that was never uploaded passes quietly; a
        // non-zero name the GL does not know is logged.
        if (glIsTexture(texture->m_textureId))
        {
            const GLuint name = texture->m_textureId;
            glDeleteTextures(1, &name);
        }
        else if (texture->m_textureId != 0)
            SKY_LOG("Invalid Texture ID - BAD TIMES! %s", texture->m_name);
        texture->m_textureId = 0;
        ReleasePixels(texture);
        break;
    case TEXTURE_EVENT_DATA_UPDATED:
        // The whole image is sent again as 8-bit RGBA from m_pixels, which a texture without
        // m_keepPixels gave up when it was loaded.
        glBindTexture(GL_TEXTURE_2D, texture->m_textureId);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        WriteRegion(*texture, 0, 0, texture->m_width, texture->m_height, GL_RGBA, GL_UNSIGNED_BYTE,
                    texture->m_pixels);
        break;
    default:
        break;
    }
}
