#pragma once

#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Render/VertexFormat.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CFont;

// One laid-out line of text; y is the line's top relative to the first line.
struct STextLine
{
    float x = 0.0f;
    float y = 0.0f;
    int32_t width = 0; // truncated toward zero
    std::string text;  // without the line feed
};

// One drawn glyph: where its six vertices start and its code point.
struct SCharRenderInfo
{
    uint32_t firstVertex = 0;
    int32_t codePoint = 0;
};

// The text layout of text objects. Texts are valid UTF-8. scale (E) turns the font's atlas
// pixels into layout units: the font's scale times its atlas's sprite scale. White space (tab,
// line feed, space, no-break and ideographic space) never makes vertices.

// Pen advance of c after previous; a tab counts as tabWidth spaces.
float get_char_advance(uint32_t c, uint32_t previous, const CFont& font, int32_t tabWidth,
                       float letterSpacing, float scale);

// Lines at line feeds and, with a wrap width, before the word (or the glyph, in a word longer
// than the line) that does not fit; white space at a wrap belongs to neither line.
std::vector<STextLine> split_into_lines(const CFont& font, const std::string& text, int32_t tabWidth,
                                        uint32_t wrapWidth, float letterSpacing, float lineSpacing,
                                        float scale);

// The older splitting the game uses: only the space (32) breaks lines, a word longer than the
// line is cut only when breakLongWords is set, and a text always ends with a line, empty when
// the text ends in a line feed.
std::vector<STextLine> split_into_lines_legacy(bool breakLongWords, const CFont& font,
                                               const std::string& text, uint32_t wrapWidth,
                                               float letterSpacing, float lineSpacing, float scale);

// Writes six vertices per glyph of the line (colours untouched), placed by the horizontal
// alignment around origin, and appends a record per glyph. Returns the glyph count.
uint32_t generate_draw_vertices(const CFont& font, const CVec2& origin, SPRITE_ALIGNMENT xAlignment,
                                const STextLine& line, const CVec2& spacing, int32_t tabWidth, float scale,
                                STexturedVertex* out, bool allowReplacement,
                                std::vector<SCharRenderInfo>& glyphs, uint32_t firstVertex);

// Code points and, of those, white-space code points.
void CountCodePoints(std::string_view text, uint32_t& codePoints, uint32_t& whiteSpace);
