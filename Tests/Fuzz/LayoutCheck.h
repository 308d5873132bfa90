#pragma once

// Shared by the text fuzz targets: lays a text out through both splitters and stops the run
// when the lines hold more glyphs than the text or a width is not finite.
#include "Graphics/Font/Font.h"
#include "Graphics/Objects/TextLayout.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

inline uint32_t FuzzGlyphCount(const std::string& text)
{
    uint32_t codePoints = 0, whiteSpace = 0;
    CountCodePoints(text, codePoints, whiteSpace);
    return codePoints - whiteSpace;
}

inline void CheckLines(const std::vector<STextLine>& lines, const std::string& text)
{
    uint32_t glyphs = 0;
    size_t bytes = 0;
    for (const STextLine& line : lines)
    {
        glyphs += FuzzGlyphCount(line.text);
        bytes += line.text.size();
        if (!std::isfinite(line.y))
            std::abort();
    }
    if (glyphs > FuzzGlyphCount(text) || bytes > text.size())
        std::abort();
}

// text must be valid UTF-8, as every caller of the splitters makes sure.
inline void CheckBothSplitters(const CFont& font, const std::string& text, uint32_t wrap, int32_t tabWidth,
                               float letterSpacing, bool breakLongWords)
{
    CheckLines(split_into_lines(font, text, tabWidth, wrap, letterSpacing, 0.0f, 1.0f), text);
    CheckLines(split_into_lines_legacy(breakLongWords, font, text, wrap, letterSpacing, 0.0f, 1.0f), text);
}
