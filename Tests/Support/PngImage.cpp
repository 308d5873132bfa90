/*
 * Decodes a PNG with libpng's simplified API into rows of four-byte pixels, top row first, which
 * At and CountDark read. Before a Load the size is 0, so At gives a default colour and CountDark
 * 0.
 */
#include "Support/PngImage.h"

#include <png.h>

bool PngImage::Load(const std::string& path)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    // Must be set before PNG_IMAGE_SIZE, which works out the buffer size from it: 10 by 5 pixels
    // need 200 bytes.
    image.format = PNG_FORMAT_RGBA;
    rgba.resize(PNG_IMAGE_SIZE(image));
    width = image.width;
    height = image.height;
    return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
}

CRGBA PngImage::At(uint32_t x, uint32_t y) const
{
    if (x >= width || y >= height)
        return CRGBA();
    // In an image 10 wide, pixel (3, 2) starts at byte (2 * 10 + 3) * 4 = 92.
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return CRGBA(p[0], p[1], p[2], p[3]);
}

int PngImage::CountDark(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom, uint8_t below) const
{
    int count = 0;
    // The right and bottom edges are exclusive, and the rectangle is clipped to the image.
    for (uint32_t y = top; y < bottom && y < height; ++y)
        for (uint32_t x = left; x < right && x < width; ++x)
        {
            const CRGBA p = At(x, y);
            count += p.r < below && p.g < below && p.b < below;
        }
    return count;
}
