/*
 * Translates pixel formats to names and byte sizes, and names back to formats, through one
 * constant table.
 */
#include "Utilities/Images/PixelFormat.h"

namespace
{
struct SPixelFormatInfo
{
    const char* name;
    uint32_t bytesPerPixel;
};

// A row's position is its enum value, in both directions: row 5 must describe RGB_565. Reordering
// the enum or the table alone would give formats the wrong name and size.
constexpr SPixelFormatInfo Formats[PixelFormatCount] = {
    {"NULL", 0},    {"RGBA_8888", 4}, {"RGBA_4444", 2}, {"RGBA_5551", 2},
    {"RGB_888", 3}, {"RGB_565", 2},   {"GA_88", 2},     {"GA_88_PreMult", 2},
};

bool InTable(ePixelFormat format)
{
    return format >= 0 && format < PixelFormatCount;
}
} // namespace

const char* GetPixelFormatName(ePixelFormat format)
{
    return InTable(format) ? Formats[format].name : nullptr;
}

bool PixelFormatFromName(const std::string& name, ePixelFormat& out)
{
    for (int32_t i = 0; i < PixelFormatCount; ++i)
        if (name == Formats[i].name)
        {
            out = static_cast<ePixelFormat>(i);
            return true;
        }
    return false;
}

uint32_t GetBytesPerPixel(ePixelFormat format)
{
    return InTable(format) ? Formats[format].bytesPerPixel : 0;
}
