/*
 * Splits UTF-8 text into measured lines and turns the lines into textured quads. Either splitter
 * walks the string once, adds up pen advances taken from the font and cuts at line feeds and at
 * the wrap width. The resulting lines then go to generate_draw_vertices, which places six vertices
 * per visible glyph. No state is kept between calls, so splitting and drawing need the same font,
 * spacing and scale for the measured widths to match the glyphs. Decoding is unchecked, so the
 * text must be valid UTF-8 beforehand.
 */
#include "Graphics/Objects/TextLayout.h"

#include "Graphics/Font/Font.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <utf8/unchecked.h>

namespace
{
constexpr uint32_t Tab = 9;
constexpr uint32_t LineFeed = 10;
constexpr uint32_t Space = 32;

bool IsTrimmed(uint32_t c)
{
    return c == Tab || c == LineFeed || c == Space;
}

// position must be the first byte of a code point inside the text, because the decoder reads on
// without a bounds check.
uint32_t CodePointAt(const std::string& text, size_t position)
{
    auto it = text.begin() + static_cast<std::ptrdiff_t>(position);
    return utf8::unchecked::peek_next(it);
}

// The position of the code point before position, or npos at the start.
size_t PreviousPosition(const std::string& text, size_t position)
{
    if (position == 0)
        return std::string::npos;
    auto it = text.begin() + static_cast<std::ptrdiff_t>(position);
    utf8::unchecked::prior(it);
    return static_cast<size_t>(it - text.begin());
}

uint32_t CodePointBefore(const std::string& text, size_t position)
{
    const size_t previous = PreviousPosition(text, position);
    return previous == std::string::npos ? 0 : CodePointAt(text, previous);
}

// Past the tabs and spaces from position and at most one line feed after them.
size_t SkipWrapSpace(const std::string& text, size_t position)
{
    // Comparing single bytes is enough: in UTF-8 the bytes of a longer sequence are 128 or above,
    // so none of them can look like a space, tab or line feed.
    while (position < text.size() && (text[position] == ' ' || text[position] == '\t'))
        ++position;
    return position < text.size() && text[position] == '\n' ? position + 1 : position;
}

void EmitLine(std::vector<STextLine>& lines, const std::string& text, size_t from, size_t to, float width,
              float y)
{
    // The range is in bytes, with to exclusive. The width loses its fraction here: 37.8 becomes
    // 37, and centre and right alignment later work with 37.
    lines.push_back({0.0f, y, static_cast<int32_t>(width), text.substr(from, to - from)});
}
} // namespace

void CountCodePoints(std::string_view text, uint32_t& codePoints, uint32_t& whiteSpace)
{
    codePoints = whiteSpace = 0;
    for (auto it = text.begin(); it != text.end();)
    {
        ++codePoints;
        if (StringHelper::IsSpaceCharacter(utf8::unchecked::next(it)))
            ++whiteSpace;
    }
}

float get_char_advance(uint32_t c, uint32_t previous, const CFont& font, int32_t tabWidth,
                       float letterSpacing, float scale)
{
    const bool tab = c == Tab;
    const SCharInfo& glyph = font.GetCharInfo(tab ? Space : c, true);
    // A tab multiplies the advance of the space glyph, while kerning and letter spacing count once
    // and letter spacing is not scaled. With xAdvance 8, tabWidth 4, scale 0.5, letterSpacing 1
    // and no kerning, a tab takes 8 * 4 * 0.5 + 1 = 17 and a space 5.
    return (glyph.xAdvance * static_cast<float>(tab ? tabWidth : 1) + glyph.GetKerning(previous)) * scale +
           letterSpacing;
}

// One pass keeps two sums, lineWidth since lineStart and wordWidth since breakPosition. At 10
// units per glyph and a wrap width of 45, "ab cd" overflows at d with lineWidth 40 and wordWidth
// 20 (the space and c). "ab" goes out with width 20, the space comes off the carried 20, and the
// next line starts at c with 10 before d is added. A wrapWidth of 0 splits at line feeds alone.
std::vector<STextLine> split_into_lines(const CFont& font, const std::string& text, int32_t tabWidth,
                                        uint32_t wrapWidth, float letterSpacing, float lineSpacing,
                                        float scale)
{
    std::vector<STextLine> lines;
    const float lineStep = font.GetLineHeight() + lineSpacing;
    const float wrap = static_cast<float>(wrapWidth);
    size_t lineStart = 0, breakPosition = 0;
    float lineWidth = 0.0f, wordWidth = 0.0f, y = 0.0f;
    uint32_t previous = 0;
    auto advance = [&](uint32_t c, uint32_t before)
    { return get_char_advance(c, before, font, tabWidth, letterSpacing, scale); };
    for (auto it = text.begin(); it != text.end();)
    {
        const size_t position = static_cast<size_t>(it - text.begin());
        const uint32_t c = utf8::unchecked::next(it);
        if (c == LineFeed)
        {
            EmitLine(lines, text, lineStart, position, lineWidth, y);
            y += lineStep;
            lineStart = breakPosition = static_cast<size_t>(it - text.begin());
            lineWidth = wordWidth = 0.0f;
            previous = 0;
            continue;
        }
        const uint32_t shown = c == Tab ? Space : c;
        // A space opens the word after it, so its width is carried along with that word. After a
        // break character the break lies behind it, so that character stays on the line.
        if (StringHelper::IsSpaceCharacter(shown) || StringHelper::IsBreakCharacter(previous))
        {
            breakPosition = position;
            wordWidth = 0.0f;
        }
        const float width = advance(c, previous);
        if (wrapWidth != 0 && lineWidth + width > wrap)
        {
            // Both sums restart together and get the same additions, so they are exactly equal
            // until a break resets wordWidth alone. While equal, there is no earlier place to
            // break and the cut falls before the current glyph.
            const bool oneWord = lineWidth == wordWidth;
            size_t cut = oneWord ? position : std::max(breakPosition, lineStart);
            float carried = oneWord ? 0.0f : wordWidth;
            float emitted = lineWidth - carried;
            size_t end = cut;
            // Trailing white space leaves both the line and its width, so aligned lines are placed
            // by their visible end.
            while (end > lineStart && IsTrimmed(CodePointBefore(text, end)))
            {
                const size_t before = PreviousPosition(text, end);
                emitted -= advance(CodePointAt(text, before), CodePointBefore(text, before));
                end = before;
            }
            EmitLine(lines, text, lineStart, end, emitted, y);
            y += lineStep;
            if (cut == position && IsTrimmed(c))
            {
                // The white space that overflowed ends the line: the walk goes on after it
                // (and after one line feed, which the wrap stands in for), never over it again.
                const size_t next = SkipWrapSpace(text, position);
                it = text.begin() + static_cast<std::ptrdiff_t>(next);
                lineStart = breakPosition = next;
                lineWidth = wordWidth = 0.0f;
                previous = next > 0 && text[next - 1] == '\n' ? 0 : shown;
                continue;
            }
            // The cut is behind the walk, so the white space skipped here has been measured.
            for (; cut < position && IsTrimmed(CodePointAt(text, cut)); ++cut)
                carried -= advance(CodePointAt(text, cut), CodePointBefore(text, cut));
            lineStart = cut;
            lineWidth = wordWidth = carried;
        }
        lineWidth += width;
        wordWidth += width;
        previous = shown;
    }
    // A final line feed adds no empty line here: "a\n" gives one line.
    if (lineStart < text.size())
        EmitLine(lines, text, lineStart, text.size(), lineWidth, y);
    return lines;
}

// The width is tested when a glyph other than a space arrives, so a run of spaces does not wrap by
// itself. For "ab cd" at 10 units per glyph and a wrap width of 45, the space leaves committed at
// 20 and pending at 10; at d, 20 + 20 + 10 exceeds 45. "ab" goes out with width 20 and the new
// line starts at c with 20 - 10 = 10 pending.
std::vector<STextLine> split_into_lines_legacy(bool breakLongWords, const CFont& font,
                                               const std::string& text, uint32_t wrapWidth,
                                               float letterSpacing, float lineSpacing, float scale)
{
    std::vector<STextLine> lines;
    // The last EmitLine is unconditional, so an empty text has to leave here to get no line.
    if (text.empty())
        return lines;
    const float lineStep = lineSpacing + font.GetLineHeight();
    const float wrap = static_cast<float>(wrapWidth);
    const SCharInfo& space = font.GetCharInfo(Space, true);
    size_t lineStart = 0, breakPosition = 0, spaceCount = 0;
    // committed: the line up to its last run of spaces; pending: that run and the word after it.
    float committed = 0.0f, pending = 0.0f, spaces = 0.0f, y = 0.0f;
    uint32_t previous = 0;
    for (auto it = text.begin(); it != text.end();)
    {
        const size_t position = static_cast<size_t>(it - text.begin());
        const uint32_t c = utf8::unchecked::peek_next(it);
        if (c == LineFeed)
        {
            utf8::unchecked::next(it);
            EmitLine(lines, text, lineStart, position, pending + committed, y);
            lineStart = breakPosition = static_cast<size_t>(it - text.begin());
            y += lineStep;
            pending = committed = spaces = 0.0f;
            previous = 0;
            continue;
        }
        if (c == Space)
        {
            spaces = 0.0f;
            spaceCount = 0;
            for (; it != text.end() && *it == ' '; ++it, ++spaceCount)
            {
                spaces += (space.xAdvance + space.GetKerning(previous)) * scale + letterSpacing;
                previous = Space;
            }
            committed += pending;
            pending = spaces;
            breakPosition = position;
            continue;
        }
        utf8::unchecked::next(it);
        const SCharInfo& glyph = font.GetCharInfo(c, true);
        const float width = (glyph.xAdvance + glyph.GetKerning(previous)) * scale + letterSpacing;
        // With nothing committed there is no space to break at: the word is cut before this glyph
        // if breakLongWords is set, and otherwise runs on past the wrap width.
        if (wrapWidth != 0 && committed + pending + width > wrap && (committed != 0.0f || breakLongWords))
        {
            if (committed == 0.0f)
            {
                EmitLine(lines, text, lineStart, position, pending, y);
                lineStart = position;
                pending = 0.0f;
                previous = 0;
            }
            else
            {
                EmitLine(lines, text, lineStart, breakPosition, committed, y);
                lineStart = breakPosition + spaceCount;
                pending -= spaces;
            }
            y += lineStep;
            committed = spaces = 0.0f;
            spaceCount = 0;
            breakPosition = lineStart;
        }
        // Computed again instead of reusing width, because a cut inside a word has reset previous
        // and with it the kerning.
        pending += (glyph.xAdvance + glyph.GetKerning(previous)) * scale + letterSpacing;
        previous = glyph.id;
    }
    EmitLine(lines, text, lineStart, text.size(), pending + committed, y);
    return lines;
}

// Kerning moves the pen before a glyph is placed, the advance and letter spacing after it. out
// needs room for six vertices per visible glyph with their colours already filled in, since those
// are read and kept.
uint32_t generate_draw_vertices(const CFont& font, const CVec2& origin, SPRITE_ALIGNMENT xAlignment,
                                const STextLine& line, const CVec2& spacing, int32_t tabWidth, float scale,
                                STexturedVertex* out, bool allowReplacement,
                                std::vector<SCharRenderInfo>& glyphs, uint32_t firstVertex)
{
    const float width = static_cast<float>(line.width);
    float shift = 0.0f;
    switch (xAlignment)
    {
    case SPRITE_ALIGN_CENTRE:
        shift = -width / 2.0f;
        break;
    case SPRITE_ALIGN_LEFT:
        break;
    case SPRITE_ALIGN_RIGHT:
        shift = -width;
        break;
    default:
        SKY_LOG("Unhandled horizontal alignment '%d'", static_cast<int32_t>(xAlignment));
        shift = width / 2.0f;
        break;
    }
    const float xStart = origin.x + line.x + shift, yTop = origin.y + line.y;
    float pen = 0.0f;
    uint32_t previous = 0, count = 0;
    for (auto it = line.text.begin(); it != line.text.end();)
    {
        const uint32_t c = utf8::unchecked::next(it);
        const uint32_t shown = c == Tab ? Space : c;
        const SCharInfo& glyph = font.GetCharInfo(shown, allowReplacement);
        pen += glyph.GetKerning(previous) * scale;
        // White space moves the pen but takes no vertices, so in "a b" the b is glyph 1 and starts
        // at vertex 6.
        if (!StringHelper::IsSpaceCharacter(shown))
        {
            const float left = xStart + pen + glyph.xOffset * scale, right = left + glyph.width * scale;
            const float top = yTop + glyph.yOffset * scale, bottom = top + glyph.height * scale;
            const float* uv = glyph.texCoords;
            STexturedVertex* v = out + count * 6;
            const CRGBA colours[6] = {v[0].colour, v[1].colour, v[2].colour,
                                      v[3].colour, v[4].colour, v[5].colour};
            // Two triangles: top left, bottom left, top right, then bottom right, top right,
            // bottom left. Top and bottom corners alternate, and CTextObject::SetGradientColour
            // relies on that order.
            v[0] = {left, top, colours[0], uv[0], uv[1]};
            v[1] = {left, bottom, colours[1], uv[2], uv[3]};
            v[2] = {right, top, colours[2], uv[4], uv[5]};
            v[3] = {right, bottom, colours[3], uv[6], uv[7]};
            v[4] = {right, top, colours[4], uv[4], uv[5]};
            v[5] = {left, bottom, colours[5], uv[2], uv[3]};
            glyphs.push_back({firstVertex + count * 6, static_cast<int32_t>(shown)});
            ++count;
        }
        pen += static_cast<float>(c == Tab ? tabWidth : 1) * glyph.xAdvance * scale + spacing.x;
        previous = shown;
    }
    return count;
}
