#pragma once

#include "Support/TestFileIO.h"

#include <string>

// The synthetic test font (the font tool's box glyphs), written into the assets of a test file
// IO as "Assets/Fonts/<Low|High>/<name>.fnt" with its page "<name>.png": every printable ASCII
// glyph (and "é") is a solid box 8 wide and 16 high, drawn 1 right of and 2 below the pen,
// advance 10, line height 20, and "AV" is kerned by -2: all in layout units, so High's file
// holds twice the pixels. Code point 126 ("~") is left out, as a missing glyph.
struct STestFont
{
    static constexpr float Advance = 10.0f;
    static constexpr float LineHeight = 20.0f;
    static constexpr float Kerning = -2.0f;
    static constexpr uint32_t MissingGlyph = 126;

    static void Write(TestFileIO& files, const std::string& name, bool sdf = false);
    // An opaque white page "Assets/Fonts/<folder>/<name>.png", for hand-written definitions.
    static void WritePage(TestFileIO& files, const std::string& folder, const std::string& name,
                          uint32_t width, uint32_t height);
};
