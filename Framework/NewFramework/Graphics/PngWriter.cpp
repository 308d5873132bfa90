/*
 * Writes pixels as PNG through libpng's simplified API, either straight to a file or into a byte
 * vector. Both fill a png_image with the version, size and pixel format, and libpng leaves its
 * error text in that struct for the log. The vector path encodes twice, first to learn the size
 * and then to store the bytes.
 */
#include "Graphics/PngWriter.h"

#include "Platform/Core.h"
#include "Utilities/Logger.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <png.h>

bool WritePNG(const std::string& path, uint32_t width, uint32_t height, const uint8_t* rgba,
              ePngEncoding encoding)
{
    // The deleter closes the file on each return path and is not run for a null pointer.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!file)
    {
        SKY_LOG("Cannot write '%s': %s", path, CCore::GetErrorString(errno));
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    if (encoding == ePngEncoding::Fast)
        image.flags |= PNG_IMAGE_FLAG_FAST;
    if (!png_image_write_to_stdio(&image, file.get(), 0, rgba, static_cast<png_int_32>(width * 4), nullptr))
    {
        SKY_LOG("Cannot encode '%s': %s", path, image.message);
        return false;
    }
    return true;
}

bool EncodePNG(uint32_t width, uint32_t height, const uint8_t* pixels, uint32_t channels,
               std::vector<uint8_t>& png)
{
    if (channels != 1 && channels != 4)
    {
        SKY_LOG("Cannot encode PNG pixels of %d channels", channels);
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = channels == 1 ? PNG_FORMAT_GRAY : PNG_FORMAT_RGBA;
    const auto stride = static_cast<png_int_32>(width * channels);
    png_alloc_size_t size = 0;
    // The macro takes the addresses of image and size itself and stores no bytes, it only counts
    // them.
    if (png_image_write_get_memory_size(image, size, 0, pixels, stride, nullptr))
    {
        png.resize(size);
        if (png_image_write_to_memory(&image, png.data(), &size, 0, pixels, stride, nullptr))
        {
            png.resize(size);
            return true;
        }
    }
    SKY_LOG("Cannot encode PNG: %s", image.message);
    return false;
}
