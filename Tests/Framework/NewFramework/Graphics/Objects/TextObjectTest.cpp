/*
 * Checks text layout, colouring and drawing against a synthetic font whose measures make each
 * expected coordinate computable by hand. Layout tests call the splitting functions directly or
 * refresh a text object and read its six vertices per glyph. Drawing tests read the recorded
 * batches and shader parameters instead. Plain fonts carry their colours in the vertices, while
 * distance-field fonts carry marks there and send the colours as parameters. Glyph indices count
 * only laid-out glyphs, so spaces, tabs and line feeds are skipped in them.
 */
#include "Graphics/Objects/TextObject.h"
#include "Graphics/Objects/ExplodedTextObject.h"

#include "BaseApplication/LegacyFeatures.h"
#include "Graphics/Font/FontManager.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Support/AnalyticsRecorder.h"
#include "Support/Colours.h"
#include "Support/LogCapture.h"
#include "Support/RenderRecording.h"
#include "Support/SheetFixture.h"
#include "Support/TestFont.h"

#include <gtest/gtest.h>

// The synthetic font at the Low class: one layout unit per atlas pixel. A glyph at pen x on a
// line whose top is y covers x+1 .. x+9 and y+2 .. y+18; each advances the pen by 10.
namespace
{

// Comparison is exact on floats, which works because the expected corners are whole layout units.
struct SBox
{
    float left, top, right, bottom;
    bool operator==(const SBox&) const = default;
};

// Lets gtest print the corners of both boxes when a comparison fails.
std::ostream& operator<<(std::ostream& out, const SBox& box)
{
    return out << "(" << box.left << ", " << box.top << ") .. (" << box.right << ", " << box.bottom << ")";
}

class TextObjectTest : public RenderRecording
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first. The font files must then be written and registered
        // before GetFont can find them by name.
        RenderRecording::SetUp();
        STestFont::Write(t, "boxes");
        STestFont::Write(t, "field", true);
        SLocalisedFontInfo plain, field;
        plain.name = plain.file = "boxes";
        field.name = field.file = "field";
        field.outline = true;
        field.outlineColour = CRGBA(1, 2, 3, 255);
        field.outlineThickness = 0.2f;
        fonts.SetLocalisedFonts({plain, field});
        font = fonts.GetFont("boxes");
        ASSERT_NE(font, nullptr);
    }
    void TearDown() override
    {
        // Legacy switches are global, and one test turns legacy wrapping on; without the reset the
        // tests after it would split lines differently.
        LegacyFeatures::ResetAll();
        RenderRecording::TearDown();
    }

    // Vertex 0 holds the left and top of a glyph's quad and vertex 3 its right and bottom, so two
    // of the six vertices describe the box. The vertices must have been refreshed and the index
    // must be in range, as nothing is checked here.
    static SBox Glyph(const CTextObject& text, size_t index)
    {
        const STexturedVertex* v = text.GetVertices().data() + index * 6;
        return {v[0].x, v[0].y, v[3].x, v[3].y};
    }
    static std::vector<std::string> LineTexts(const std::vector<STextLine>& lines)
    {
        std::vector<std::string> texts;
        for (const STextLine& line : lines)
            texts.push_back(line.text);
        return texts;
    }
    // Calls the standard splitter directly at scale 1, without a text object, so widths come out
    // in plain layout units.
    std::vector<STextLine> Split(const std::string& text, uint32_t wrap)
    {
        return split_into_lines(*font, text, 8, wrap, 0.0f, 0.0f, 1.0f);
    }
    std::vector<STextLine> SplitLegacy(const std::string& text, uint32_t wrap, bool breakLongWords = true)
    {
        return split_into_lines_legacy(breakLongWords, *font, text, wrap, 0.0f, 0.0f, 1.0f);
    }

    // Order matters: the quality class is set before anything is loaded, and each later member
    // holds pointers to earlier ones. Destruction runs the other way, so the font is released
    // before its manager.
    ScopedQuality quality{QUALITY_LOW};
    TestFileIO t;
    CTextureLoader loader{t.io.get()};
    CTextureManager textures{&loader, t.io.get()};
    CFontManager fonts{&textures, t.io.get()};
    std::shared_ptr<CFont> font;
};
using Lines = std::vector<std::string>;
} // namespace

TEST_F(TextObjectTest, EmptyAndBlankTextsMakeNoVertices)
{
    CTextObject empty(font, "");
    empty.RefreshVertices();
    EXPECT_TRUE(empty.GetVertices().empty());
    EXPECT_EQ(empty.GetLineCount(), 0u);
    EXPECT_EQ(empty.GetScaledWH(), CVec2(0, 0));

    CTextObject blank(font, "   \n ");
    blank.RefreshVertices();
    EXPECT_TRUE(blank.GetVertices().empty());
    EXPECT_TRUE(blank.GetGlyphs().empty());
    // The line feed still makes two lines, but with no glyphs the size is zero: spaces advance the
    // pen without adding to the measured box.
    EXPECT_EQ(blank.GetLineCount(), 2u);
    EXPECT_EQ(blank.GetScaledWH(), CVec2(0, 0));
}

TEST_F(TextObjectTest, PlacesGlyphsWithKerningTabsAndMissingGlyphs)
{
    CTextObject text(font, "AV~B\tC");
    text.SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
    text.RefreshVertices();
    // Six characters give five glyphs: the tab only moves the pen, while the missing "~" still
    // takes an entry with an empty quad.
    ASSERT_EQ(text.GetGlyphs().size(), 5u);
    EXPECT_EQ(Glyph(text, 0), (SBox{1, 2, 9, 18}));
    EXPECT_EQ(Glyph(text, 1), (SBox{9, 2, 17, 18})); // kerned by -2
    EXPECT_EQ(Glyph(text, 2), (SBox{18, 0, 18, 0})); // "~" has no glyph: empty, no advance
    EXPECT_EQ(Glyph(text, 3).left, 19.0f);
    // The pen stands at 18 after "AV", so B covers 19 to 27 and leaves it at 28. The tab adds 80,
    // and C starts one unit past 108, at 109.
    EXPECT_EQ(Glyph(text, 4).left, 29.0f + 8 * 10); // a tab is eight spaces
    EXPECT_EQ(text.GetGlyphs()[3].codePoint, 'B');
    const STexturedVertex* v = text.GetVertices().data();
    // The texture coordinates are u, v pairs in vertex order: index 3 is the v of vertex 1 and
    // index 4 the u of vertex 2.
    const SCharInfo& a = font->GetCharInfo('A', true);
    EXPECT_EQ(v[0].u, a.texCoords[0]);
    EXPECT_EQ(v[1].v, a.texCoords[3]); // bottom-left
    EXPECT_EQ(v[2].u, a.texCoords[4]); // top-right
}

TEST_F(TextObjectTest, StandardSplitting)
{
    // Each glyph or space measures 10. "AB CD" needs 50 and breaks at 45; "AB CD \nEF" keeps the
    // second space because "CD " needs only 30. In "AB \n\nCD" at 25 the space overflows and takes
    // the first line feed with it, so only the second one makes an empty line. The literals with a
    // no-break space are split in two because C and D would otherwise be read as further hex
    // digits of the escape.
    struct Case
    {
        std::string text;
        // Zero turns wrapping off, leaving line feeds as the only breaks.
        uint32_t wrap;
        Lines lines;
        // Widths leave out the white space dropped at a break, but count a hyphen or no-break
        // space that stays on the line.
        std::vector<int32_t> widths;
    } cases[] = {
        {"A\nB", 0, {"A", "B"}, {10, 10}},
        {"AB\n", 0, {"AB"}, {20}},
        {"AB CD", 45, {"AB", "CD"}, {20, 20}},    // the space belongs to neither line
        {"AB   CD", 45, {"AB", "CD"}, {20, 20}},  // nor does a run of them
        {"ABCDEF", 35, {"ABC", "DEF"}, {30, 30}}, // a long word is cut before the glyph that does not fit
        {"A", 5, {"", "A"}, {0, 10}},             // a glyph wider than the line comes after an empty one
        {"AB-CD", 45, {"AB-", "CD"}, {30, 20}},   // hyphens break too
        {"AB\xC2\xA0"
         "CD",
         45,
         {"AB\xC2\xA0", "CD"},
         {30, 20}}, // a no-break space breaks but stays
        // White space that overflows ends the line; the walk goes on after it, a line feed
        // directly after standing for the wrap's own break.
        {"AB \nCD", 25, {"AB", "CD"}, {20, 20}},
        {"AB \t \nCD", 25, {"AB", "CD"}, {20, 20}},
        {"AB \n\nCD", 25, {"AB", "", "CD"}, {20, 0, 20}},
        {"AB   ", 25, {"AB"}, {20}},
        {"AB CD \nEF", 45, {"AB", "CD ", "EF"}, {20, 30, 20}}, // a line feed keeps what fits
        {" \nA", 5, {"", "", "A"}, {0, 0, 10}},
    };
    for (const Case& c : cases)
    {
        const auto lines = Split(c.text, c.wrap);
        EXPECT_EQ(LineTexts(lines), c.lines) << c.text;
        std::vector<int32_t> widths;
        for (const STextLine& line : lines)
            widths.push_back(line.width);
        EXPECT_EQ(widths, c.widths) << c.text;
    }
    const auto lines = Split("A\nB", 0);
    // The first line starts at y 0, so the second lies exactly one line height down.
    EXPECT_EQ(lines[1].y, STestFont::LineHeight);
}

TEST_F(TextObjectTest, LegacySplitting)
{
    // The older rules differ in small ways. "AB  CD EF" at 75 breaks at the last space that fits
    // and keeps the double space inside the line. A no-break space is an ordinary glyph, so "AB",
    // that space and "C" fill 40 of 45 and the word is cut before "D". A tab adds no width, so
    // "AB\tC" measures 30 and fits in 35.
    struct Case
    {
        std::string text;
        uint32_t wrap;
        bool breakLongWords;
        Lines lines;
    } cases[] = {
        {"AB\n", 0, true, {"AB", ""}}, // a final line feed leaves an empty line
        {"AB CD", 45, true, {"AB", "CD"}},
        {"AB  CD EF", 75, true, {"AB  CD", "EF"}},
        {"ABCDEF", 35, true, {"ABC", "DEF"}},
        {"ABCDEF", 35, false, {"ABCDEF"}}, // runs past the wrap width
        {"AB\xC2\xA0"
         "CD",
         45,
         true,
         {"AB\xC2\xA0"
          "C",
          "D"}},                              // only the space breaks
        {"AB\tCD", 35, true, {"AB\tC", "D"}}, // a tab measures as nothing here
        {"AB ", 0, true, {"AB "}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LineTexts(SplitLegacy(c.text, c.wrap, c.breakLongWords)), c.lines) << c.text;
    // The trailing space is part of the line and of its width: three advances of 10.
    EXPECT_EQ(SplitLegacy("AB ", 0)[0].width, 30);

    LegacyFeatures::UseLegacyTextWrapping.Set(true);
    CTextObject text(font, "AB CD");
    text.SetWrapWidth(false, 45);
    text.RefreshVertices();
    EXPECT_EQ(text.GetLineCount(), 2u);
}

TEST_F(TextObjectTest, AlignsLinesAndTheBlock)
{
    CTextObject text(font, "AAAA\nAA");
    // The first line advances 40 and the second 20, and glyphs start one unit into their advance.
    // Right alignment gives 1 - 40 = -39 and 1 - 20 = -19; centring gives 1 - 20 = -19 and 1 - 10
    // = -9. Vertically the block of two lines is 40 high, so centring lifts it by 20 and bottom
    // alignment by 40.
    struct Case
    {
        SPRITE_ALIGNMENT x, y;
        float firstLeft, secondLeft, top;
    } cases[] = {
        {SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP, 1, 1, 2},
        {SPRITE_ALIGN_RIGHT, SPRITE_ALIGN_TOP, -39, -19, 2},
        {SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE, -19, -9, 2 - 20},
        {SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_BOTTOM, -19, -9, 2 - 40},
    };
    for (const Case& c : cases)
    {
        text.SetAlignment(c.x, c.y);
        text.RefreshVertices();
        EXPECT_EQ(Glyph(text, 0).left, c.firstLeft) << c.x << "," << c.y;
        // The line feed makes no glyph, so index 4 is the first glyph of the second line.
        EXPECT_EQ(Glyph(text, 4).left, c.secondLeft) << c.x << "," << c.y;
        EXPECT_EQ(Glyph(text, 0).top, c.top) << c.x << "," << c.y;
    }
    // Line spacing: h = spacing × (lines - 1) + line height × lines / 2.
    text.SetAlignment(SPRITE_ALIGN_CENTRE, SPRITE_ALIGN_CENTRE);
    text.SetLineSpacing(6);
    text.RefreshVertices();
    // With spacing 6 the lift is 6 × 1 + 20 × 2 / 2 = 26, and the second line sits 20 + 6 = 26
    // below the first.
    EXPECT_EQ(Glyph(text, 0).top, 2 - 26);
    EXPECT_EQ(Glyph(text, 4).top, 2 - 26 + 26);
    // The size runs between glyph edges, not advances: 1 to 39 across gives 38, and 2 to 26 + 18 =
    // 44 down gives 42.
    EXPECT_EQ(text.GetScaledWH(), CVec2(38, 42));

    LogCapture log;
    // The two constants are swapped on purpose, so neither axis gets a value it handles; each logs
    // the number it was given.
    text.SetAlignment(SPRITE_ALIGN_TOP, SPRITE_ALIGN_LEFT);
    text.RefreshVertices();
    EXPECT_TRUE(log.Contains("Unhandled horizontal alignment '3'"));
    EXPECT_TRUE(log.Contains("Unhandled vertical alignment '1'"));
}

TEST_F(TextObjectTest, ColoursGradientsAndAlpha)
{
    CTextObject text(font, "AB AB");
    text.SetGradientColour(Red, Blue, 0);
    text.RefreshVertices();
    // A reference, not a copy: the colour and alpha calls below change the built vertices in
    // place, and the checks see that without another refresh.
    const auto& v = text.GetVertices();
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_EQ(v[i].colour, i % 2 == 0 ? Red : Blue) << i;

    text.SetAlpha(0.5f);
    // 0.5 × 255 is 127.5, which is cut to 127 rather than rounded up.
    EXPECT_EQ(text.GetTopColour().a, 127);
    EXPECT_EQ(text.GetBottomColour().a, 127);
    for (const STexturedVertex& vertex : v)
        EXPECT_EQ(vertex.colour.a, 127);

    text.SetColour(CTextObject::White, 0);
    text.SetSubstringColour(Red, "AB");
    // Both occurrences are coloured. The space has no glyph, so they are glyphs 0 to 3, and vertex
    // 5 is the last one of each quad.
    for (size_t glyph = 0; glyph < 4; ++glyph)
        EXPECT_EQ(v[glyph * 6 + 5].colour, Red);
    // An empty substring matches nothing and leaves the red in place.
    text.SetSubstringColour(Blue, "");
    // The start index counts glyphs, not characters: the second "A" is character 3 but glyph 2,
    // and it stays red.
    text.SetColour(Blue, 3);
    EXPECT_EQ(v[2 * 6].colour, Red);
    EXPECT_EQ(v[3 * 6].colour, Blue);

    text.SetTextWithHighlights(Red, "[", "]");
    EXPECT_EQ(text.GetText(), "AB AB");
    // Markers are taken out of the text and what lay between them is coloured, here glyphs 3 and
    // 4. The last "[" has no partner: it is removed too, but "x" keeps its colour.
    text.SetText("Hit [OK] now [x");
    text.SetColour(CTextObject::White, 0);
    text.SetTextWithHighlights(Red, "[", "]");
    EXPECT_EQ(text.GetText(), "Hit OK now x");
    for (size_t glyph = 0; glyph < text.GetGlyphs().size(); ++glyph)
        EXPECT_EQ(text.GetVertices()[glyph * 6].colour, glyph == 3 || glyph == 4 ? Red : CTextObject::White)
            << glyph;
}

TEST_F(TextObjectTest, DistanceFieldTextSendsItsColoursToTheShader)
{
    CTextObject text(fonts.GetFont("field"), "AB");
    EXPECT_TRUE(text.HasOutline());
    EXPECT_EQ(text.GetOutlineColour(), CRGBA(1, 2, 3, 255));
    text.SetGradientColour(Red, Blue, 0);
    text.SetColourMultiplier(1.0f, 1.0f, 1.0f, 0.5f);
    text.Draw(true);
    const auto& v = text.GetVertices();
    // Red 255 or 0 in a vertex marks which end of the gradient it belongs to, and green 255 means
    // not highlighted. The real colours are absent here.
    for (size_t i = 0; i < v.size(); ++i)
        EXPECT_EQ(v[i].colour, i % 2 == 0 ? CRGBA(255, 255, 255, 255) : CRGBA(0, 255, 255, 255)) << i;
    EXPECT_EQ(text.GetShaderId(), CTextObject::SdfOutlineShaderId());
    // The first colour given to SetGradientColour arrives as ColourBottom and the second as
    // ColourTop, each with its alpha scaled by the multiplier.
    EXPECT_EQ(ShaderParameter("ColourTop"), (std::vector<float>{0, 0, 1, 0.5f}));
    EXPECT_EQ(ShaderParameter("ColourBottom"), (std::vector<float>{1, 0, 0, 0.5f}));
    EXPECT_EQ(ShaderParameter("OutlineWidth"), std::vector<float>{0.2f});
    EXPECT_EQ(ShaderParameter("OutlineColour")[0], 1.0f / 255.0f);
    EXPECT_EQ(ShaderParameter("HighlightColour"), (std::vector<float>{1, 1, 1, 0.5f}));

    // A highlighted substring marks its glyphs (green 0) for the shader's highlight colour, every
    // occurrence of it, and keeps the gradient's marks.
    Reset();
    // The recording was reset, so the parameters read below come from this object's draw alone.
    CTextObject marked(fonts.GetFont("field"), "AB CAB");
    marked.SetColour(Red, 0);
    marked.RefreshVertices();
    marked.SetSubstringColour(Blue, "AB");
    EXPECT_EQ(marked.GetHighlightColour(), Blue);
    // The glyphs are A, B, C, A, B, so only index 2 lies outside both matches and keeps green 255.
    for (size_t glyph = 0; glyph < 5; ++glyph)
        EXPECT_EQ(marked.GetVertices()[glyph * 6 + 1].colour.g, glyph == 2 ? 255 : 0) << glyph;
    EXPECT_EQ(marked.GetVertices()[0].colour.r, 255);
    marked.Draw(true);
    EXPECT_EQ(ShaderParameter("HighlightColour"), (std::vector<float>{0, 0, 1, 1}));

    // The vertices of a plain font are shaded and multiplied on the way into the batch.
    Reset();
    CTextObject plain(font, "A");
    plain.SetColour(Red, 0);
    plain.SetColourMultiplier(0.5f, 1.0f, 1.0f, 1.0f);
    plain.SetXY(100, 50);
    plain.Draw(true);
    const auto batches = Batches();
    ASSERT_EQ(batches.size(), 1u);
    const STexturedVertex* drawn = Vertices<STexturedVertex>(batches[0]);
    EXPECT_EQ(drawn[0].colour, CRGBA(127, 0, 0, 255));
    // Text is centred by default: the advance of 10 puts the pen at 100 - 5, and the glyph starts
    // one unit further.
    EXPECT_EQ(drawn[0].x, 100 - 5 + 1);
    EXPECT_TRUE(ShaderParameter("ColourTop").empty());
}

TEST_F(TextObjectTest, DropShadowsGoUnderTheText)
{
    CTextObject text(font, "A");
    text.SetColour(Red, 0);
    text.SetDropShadow(true, {3, 4}, CRGBA(0, 0, 0, 128));
    text.Draw(true);
    const auto batches = Batches();
    ASSERT_EQ(batches.size(), 1u);
    // Shadow and text share one batch of two quads. The shadow's six vertices come first, so the
    // text is painted over it.
    ASSERT_EQ(batches[0]->GetVertexCount(), 12u);
    const STexturedVertex* v = Vertices<STexturedVertex>(batches[0]);
    EXPECT_EQ(v[0].colour, CRGBA(0, 0, 0, 128));
    EXPECT_EQ(v[0].x, v[6].x + 3);
    EXPECT_EQ(v[0].y, v[6].y + 4);
    EXPECT_EQ(v[6].colour, Red);
}

TEST_F(TextObjectTest, FitsToAWidthByShrinkingThenWrapping)
{
    // 40 glyphs: 398 units from the first glyph's left edge to the last one's right edge.
    CTextObject word(font, std::string(40, 'A'));
    // Fitting needs a scale of 200 / 398, about 0.5, which is under the 0.8 limit. A single word
    // has nowhere to wrap, so it shrinks past the limit instead.
    word.FitToWidth(200, 0.8f);
    EXPECT_FLOAT_EQ(word.GetScale().x, 200.0f / 398.0f);
    EXPECT_EQ(word.GetLineCount(), 1u);

    CTextObject words(font, std::string(19, 'A') + " " + std::string(20, 'A'));
    // This text is also 398 wide, but it can wrap. The scale stops at 0.8, where 200 holds 250
    // layout units, and the two words need 190 and 200.
    words.FitToWidth(200, 0.8f);
    EXPECT_FLOAT_EQ(words.GetScale().x, 0.8f);
    EXPECT_EQ(words.GetLineCount(), 2u);
    EXPECT_FLOAT_EQ(words.GetLineWidth(0), 190 * 0.8f);
    // An index past the last line gives -1 rather than a width.
    EXPECT_EQ(words.GetLineWidth(2), -1.0f);
    EXPECT_LE(words.GetScaledW(), 200.0f);
    EXPECT_FLOAT_EQ(words.GetMaxX() - words.GetMinX(), 2 * words.GetScaledW());
}

TEST_F(TextObjectTest, RefusesNullFontsAndInvalidText)
{
    LogCapture log;
    AnalyticsRecorder analytics;
    CTextObject text(font, "ok");
    text.SetFont(nullptr);
    EXPECT_EQ(text.GetFont(), font);
    EXPECT_TRUE(log.Contains("Attempting to set font of text object to NULL, please don't do that!"));
    // The lead byte has no continuation byte after it. The whole text is replaced by "-", not just
    // the broken end.
    text.SetText("bad \xC3");
    EXPECT_EQ(text.GetText(), "-");
    EXPECT_TRUE(log.Contains("Invalid string error"));

    // Texts to find must be UTF-8 like the text: anything else is refused with a line.
    text.SetText("AB [AB] AB");
    text.RefreshVertices();
    text.SetColour(CTextObject::White, 0);
    // The arguments below are a lone lead byte, a byte that cannot occur in UTF-8, and markers
    // with an incomplete sequence. Each call must leave both text and colours as they were.
    text.SetSubstringColour(Red, "\xC3");
    text.SetSubstringColour(Red, "A\xFF");
    text.SetTextWithHighlights(Red, "[\xE2\x82", "]");
    text.SetTextWithHighlights(Red, "[", "\xC3]");
    EXPECT_EQ(text.GetText(), "AB [AB] AB");
    for (const STexturedVertex& vertex : text.GetVertices())
        EXPECT_EQ(vertex.colour, CTextObject::White);
    EXPECT_TRUE(log.Contains("Text object refuses a substring that is not valid UTF-8"));
    EXPECT_TRUE(log.Contains("Text object refuses an open marker that is not valid UTF-8"));
    EXPECT_TRUE(log.Contains("Text object refuses a close marker that is not valid UTF-8"));

    // Beyond the unsigned range a wrap width wraps nothing.
    text.SetWrapWidth(true, 1e20f);
    text.RefreshVertices();
    EXPECT_EQ(text.GetLineCount(), 1u);

    // Without a font there is nothing to lay out, so setting and drawing the text must yield no
    // batch.
    CTextObject fontless;
    fontless.SetText("nothing");
    fontless.Draw(true);
    EXPECT_TRUE(Batches().empty());
}

TEST_F(TextObjectTest, ExplodedTextMakesOneCentredLetterPerGlyph)
{
    CExplodedTextObject text(font);
    text.SetText("AB C");
    text.SetAlignment(SPRITE_ALIGN_LEFT, SPRITE_ALIGN_TOP);
    text.SetColour(Red, 0);
    // Drawing with false still builds the letters but sends nothing to the renderer.
    text.Draw(false);
    EXPECT_TRUE(Batches().empty());
    ASSERT_EQ(text.GetLetters().size(), 3u);
    EXPECT_EQ(text.GetLetters()[0]->GetXY(), CVec2(5, 10));
    // Each letter is placed at the centre of its advance: C has its pen at 30 and so sits at 35,
    // and half of the 20 unit line gives 10. The space moves the pen but makes no letter.
    EXPECT_EQ(text.GetLetters()[2]->GetXY(), CVec2(35, 10));
    EXPECT_EQ(text.GetLetters()[2]->GetText(), "C");
    // Letters are centred on their own origin, so the left edge is -5 + 1.
    EXPECT_EQ(text.GetLetters()[2]->GetVertices()[0].x, -4.0f);
    EXPECT_EQ(text.GetLetters()[1]->GetVertices()[0].colour, Red);
    EXPECT_EQ(text.GetLetterOffsets(), (std::vector<CVec2>{{5, 10}, {15, 10}, {35, 10}}));

    text.Draw(true);
    const auto batches = Batches();
    ASSERT_EQ(batches.size(), 1u);
    // Three letters of six vertices each still end up in a single batch.
    EXPECT_EQ(batches[0]->GetVertexCount(), 18u);

    text.SetAlpha(0.5f);
    EXPECT_EQ(text.GetLetters()[0]->GetTopColour().a, 127);
    // New text has to replace the old letters and their offsets on refresh, not add to them.
    text.SetText("XY");
    text.RefreshVertices();
    EXPECT_EQ(text.GetLetters().size(), 2u);
    EXPECT_EQ(text.GetLetterOffsets().size(), 2u);
    text.DestroyChildren();
    EXPECT_TRUE(text.GetLetters().empty());
    EXPECT_TRUE(text.GetLetterOffsets().empty());
}
