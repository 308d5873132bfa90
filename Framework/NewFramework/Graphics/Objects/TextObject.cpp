/*
 * Holds a string, a font and layout settings and draws them as one batch of glyph quads. Setters
 * that affect the layout just raise m_textDirty; RefreshVertices later rebuilds the vertices, line
 * widths and size in one go, at the latest when a visible object is drawn. Colour setters write
 * into the vertices that exist at that moment, six per visible glyph, and a rebuild recolours the
 * whole text from the top and bottom colours. Colours for part of a text therefore have to be set
 * after the layout. Outline, shadow and multiplier are applied while drawing and need no rebuild.
 */
#include "Graphics/Objects/TextObject.h"

#include "BaseApplication/LegacyFeatures.h"
#include "Graphics/Font/Font.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderSystem.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <cmath>
#include <utf8.h>

namespace
{
// A distance-field glyph's vertices are flags for its shader: red 1 on the top edge and 0 on the
// bottom edge of a gradient, green 1 on the text's own colours and 0 on the highlight's.
constexpr CRGBA FieldTop{255, 255, 255, 255};
constexpr CRGBA FieldBottom{0, 255, 255, 255};

void QueueColour(uint64_t shader, const char* name, const CRGBA& colour, const float* multiplier)
{
    // Bytes become fractions of 1 before the multiplier, so 255 with a multiplier of 0.5 is sent
    // as 0.5. multiplier must point to four floats.
    const float value[4] = {colour.r / 255.0f * multiplier[0], colour.g / 255.0f * multiplier[1],
                            colour.b / 255.0f * multiplier[2], colour.a / 255.0f * multiplier[3]};
    RenderSystem::SetShaderParameter(shader, name, value, sizeof(value));
}

void QueueFloat(uint64_t shader, const char* name, float value)
{
    RenderSystem::SetShaderParameter(shader, name, &value, sizeof(value));
}

CRGBA Multiplied(const CRGBA& colour, const float* multiplier)
{
    return CRGBA(static_cast<int>(colour.r * multiplier[0]), static_cast<int>(colour.g * multiplier[1]),
                 static_cast<int>(colour.b * multiplier[2]), static_cast<int>(colour.a * multiplier[3]));
}

// Glyphs of a text: its code points less its white space.
uint32_t GlyphCount(std::string_view text)
{
    uint32_t codePoints = 0, whiteSpace = 0;
    CountCodePoints(text, codePoints, whiteSpace);
    return codePoints - whiteSpace;
}
} // namespace

// Texts to find in the object's text are measured as UTF-8 like the text itself.
bool CTextObject::IsUsableArgument(const char* what, const std::string& argument)
{
    // Counting glyphs decodes without bounds checks, so a cut-off sequence at the end of an
    // argument could be read past its end.
    if (utf8::is_valid(argument.begin(), argument.end()))
        return true;
    SKY_LOG("Text object refuses %s that is not valid UTF-8", what);
    return false;
}

uint64_t CTextObject::SdfShaderId()
{
    static const uint64_t id = StringHelper::HashFNV1a("sdf_font");
    return id;
}

uint64_t CTextObject::SdfOutlineShaderId()
{
    static const uint64_t id = StringHelper::HashFNV1a("sdf_font_outline");
    return id;
}

CTextObject::CTextObject(const CVec2& position, const std::shared_ptr<CFont>& font, const std::string& text)
    : CTextObject(font, text)
{
    SetXY(position);
}

CTextObject::CTextObject(const std::shared_ptr<CFont>& font, const std::string& text)
{
    // A null font is logged and leaves the object without one; RefreshVertices then does nothing
    // until SetFont supplies a font and marks the text dirty.
    SetFont(font);
    m_text = ErrorAndFixIfInvalidText(text);
}

CTextObject::CTextObject() = default;

CTextObject::~CTextObject() = default;

std::string CTextObject::ErrorAndFixIfInvalidText(const std::string& text)
{
    try
    {
        // The checked decoder throws at the first malformed sequence, and the whole text is then
        // replaced by "-". This keeps m_text valid for the unchecked decoding in the layout.
        for (auto it = text.begin(); it != text.end();)
            utf8::next(it, text.end());
    }
    catch (const utf8::exception& error)
    {
        SKY_ASSERT(false,
                   StringHelper::Format("Invalid string error %s for string %s", error.what(), text).c_str());
        return "-";
    }
    return text;
}

void CTextObject::SetFont(const std::shared_ptr<CFont>& font)
{
    if (!font)
    {
        SKY_LOG("Attempting to set font of text object to NULL, please don't do that!");
        return;
    }
    m_font = font;
    // The font's outline settings replace the current ones, so CopyOutline has to come after
    // SetFont to last.
    m_outline = font->HasOutline();
    m_outlineColour = font->GetOutlineColour();
    m_outlineThickness = font->GetOutlineThickness();
    m_textDirty = true;
}

void CTextObject::CopyOutline(const CTextObject& other)
{
    m_outline = other.m_outline;
    m_outlineColour = other.m_outlineColour;
    m_outlineThickness = other.m_outlineThickness;
}

void CTextObject::SetText(const std::string& text)
{
    // The old vertices, line widths and size stay in place until RefreshVertices runs, so
    // measurements read before that still describe the previous text.
    m_text = ErrorAndFixIfInvalidText(text);
    m_textDirty = true;
}

void CTextObject::SetXAlignment(SPRITE_ALIGNMENT alignment)
{
    CRenderableTextureObject::SetXAlignment(alignment);
    m_textDirty = true;
}

void CTextObject::SetYAlignment(SPRITE_ALIGNMENT alignment)
{
    CRenderableTextureObject::SetYAlignment(alignment);
    m_textDirty = true;
}

void CTextObject::SetAlignment(SPRITE_ALIGNMENT x, SPRITE_ALIGNMENT y)
{
    CRenderableTextureObject::SetAlignment(x, y);
    m_textDirty = true;
}

void CTextObject::SetWrapWidth(bool breakLongWords, float width)
{
    // breakLongWords matters to the legacy splitter alone. The layout uses the whole part of the
    // width: 120.7 wraps at 120, and values below 1 do not wrap. The width is in layout units,
    // before the object's scale.
    m_breakLongWords = breakLongWords;
    m_wrapWidth = width;
    m_textDirty = true;
}

void CTextObject::SetLetterSpacing(float spacing)
{
    m_letterSpacing = spacing;
    m_textDirty = true;
}

void CTextObject::SetLineSpacing(float spacing)
{
    m_lineSpacing = spacing;
    m_textDirty = true;
}

void CTextObject::SetTabWidth(int32_t spaces)
{
    m_tabWidth = spaces;
    m_textDirty = true;
}

void CTextObject::SetDropShadow(bool shadow, const CVec2& offset, const CRGBA& colour)
{
    // The shadow is made from the text's vertices at draw time, so no new layout is needed.
    m_dropShadow = shadow;
    m_shadowOffset = offset;
    m_shadowColour = colour;
}

void CTextObject::SetGradientMargins(float top, float bottom)
{
    m_gradientMarginTop = top;
    m_gradientMarginBottom = bottom;
}

bool CTextObject::IsDistanceField() const
{
    return m_font && m_font->IsSignedDistanceField();
}

float CTextObject::GetMinX() const
{
    return GetX() + m_alignmentOffset.x * GetScale().x - std::fabs(GetScale().x) * GetW();
}

float CTextObject::GetMaxX() const
{
    return GetX() + m_alignmentOffset.x * GetScale().x + std::fabs(GetScale().x) * GetW();
}

float CTextObject::GetMinY() const
{
    return GetY() + m_alignmentOffset.y * GetScale().y - std::fabs(GetScale().y) * GetH();
}

float CTextObject::GetMaxY() const
{
    return GetY() + m_alignmentOffset.y * GetScale().y + std::fabs(GetScale().y) * GetH();
}

float CTextObject::GetLineWidth(int32_t index) const
{
    // The widths come from the last layout, so an index is valid up to the lines placed then;
    // outside that range the answer is -1.
    if (index < 0 || static_cast<size_t>(index) >= m_lineWidths.size())
        return -1.0f;
    return m_lineWidths[static_cast<size_t>(index)] * GetScale().x;
}

void CTextObject::ColourVertices(size_t first, size_t last, const CRGBA& colour)
{
    last = std::min(last, m_vertices.size());
    for (size_t i = first; i < last; ++i)
        m_vertices[i].colour = colour;
}

void CTextObject::SetAlpha(float alpha)
{
    const uint8_t a = CRGBA(0.0f, 0.0f, 0.0f, alpha).a;
    // The alpha also goes into the stored colours, because the next rebuild recolours from them.
    // In the vertices just the alpha byte changes, so highlights keep their red, green and blue.
    m_topColour.a = m_bottomColour.a = a;
    for (STexturedVertex& vertex : m_vertices)
        vertex.colour.a = a;
}

// Distance-field fonts take their colours from shader parameters; their vertices stay white.
void CTextObject::SetColour(const CRGBA& colour, int32_t firstGlyph)
{
    // firstGlyph limits the vertices changed now, not the stored colours: the next rebuild applies
    // the colour to the whole text. Glyph 3 starts at vertex 18, and a negative index counts as 0.
    m_topColour = m_bottomColour = colour;
    ColourVertices(static_cast<size_t>(std::max(firstGlyph, 0)) * 6, m_vertices.size(),
                   IsDistanceField() ? White : colour);
}

// Even vertices are on a glyph's top edge, odd ones on its bottom edge. Distance-field fonts
// mark them, which their shaders turn into the gradient.
void CTextObject::SetGradientColour(const CRGBA& top, const CRGBA& bottom, int32_t firstGlyph)
{
    m_topColour = top;
    m_bottomColour = bottom;
    const bool field = IsDistanceField();
    for (size_t i = static_cast<size_t>(std::max(firstGlyph, 0)) * 6; i < m_vertices.size(); ++i)
        m_vertices[i].colour = i % 2 == 0 ? (field ? FieldTop : top) : (field ? FieldBottom : bottom);
}

void CTextObject::SetColourMultiplier(float r, float g, float b, float a)
{
    m_colourMultiplier[0] = r;
    m_colourMultiplier[1] = g;
    m_colourMultiplier[2] = b;
    m_colourMultiplier[3] = a;
    // Lets AppendToBatch skip the per-vertex multiplication when it would change nothing.
    m_multiplierActive = r != 1.0f || g != 1.0f || b != 1.0f || a != 1.0f;
}

void CTextObject::SetSubstringColour(const CRGBA& colour, const std::string& substring)
{
    // An empty substring would be found at the same place again and again, and the search below
    // would not end.
    if (substring.empty() || !IsUsableArgument("a substring", substring))
        return;
    // A distance-field text has one highlight colour, which its marked glyphs take.
    const bool field = IsDistanceField();
    if (field)
        m_highlightColour = colour;
    const size_t length = GlyphCount(substring);
    // first is the glyph index of the match and counted the byte up to which glyphs are counted,
    // so no stretch is decoded twice. In "a bc bc" with "bc", the first match has "a " before it
    // and colours glyphs 1 and 2; from there to the next match lies "bc ", two more glyphs, so the
    // second starts at glyph 3.
    size_t first = 0, counted = 0;
    for (size_t found = m_text.find(substring); found != std::string::npos;
         found = m_text.find(substring, found + substring.size()))
    {
        first += GlyphCount(std::string_view(m_text).substr(counted, found - counted));
        if (field)
            for (size_t i = first * 6; i < std::min((first + length) * 6, m_vertices.size()); ++i)
                m_vertices[i].colour.g = 0;
        else
            ColourVertices(first * 6, (first + length) * 6, colour);
        counted = found;
    }
}

void CTextObject::SetTextWithHighlights(const CRGBA& colour, const std::string& openMarker,
                                        std::string closeMarker)
{
    if (openMarker.empty() || !IsUsableArgument("an open marker", openMarker) ||
        !IsUsableArgument("a close marker", closeMarker))
        return;
    if (closeMarker.empty())
        closeMarker = openMarker;
    // A highlighted stretch, in glyphs of the text without its markers.
    struct SRange
    {
        uint32_t first;
        uint32_t count;
    };
    std::vector<SRange> ranges;
    const uint32_t openGlyphs = GlyphCount(openMarker), closeGlyphs = GlyphCount(closeMarker);
    uint32_t markerGlyphs = 0;
    for (size_t open = m_text.find(openMarker); open != std::string::npos;)
    {
        const size_t start = open + openMarker.size();
        const size_t close = m_text.find(closeMarker, start);
        if (close == std::string::npos)
            break;
        markerGlyphs += openGlyphs;
        // The glyphs before start include the markers passed so far, which the final text lacks,
        // so they are subtracted. For "a *bc* d" with "*" as both markers, "a *" holds 2 glyphs,
        // less 1 marker glyph gives first = 1, and count is 2.
        ranges.push_back({GlyphCount(m_text.substr(0, start)) - markerGlyphs,
                          GlyphCount(m_text.substr(start, close - start))});
        markerGlyphs += closeGlyphs;
        open = m_text.find(openMarker, close + closeMarker.size());
    }
    std::string text = StringHelper::ReplaceAll(m_text, openMarker, "");
    if (closeMarker != openMarker)
        text = StringHelper::ReplaceAll(text, closeMarker, "");
    SetText(text);
    // The layout has to run before the ranges are coloured, as it replaces the vertices and
    // recolours the whole text.
    RefreshVertices();
    for (const SRange& range : ranges)
        ColourVertices(size_t(range.first) * 6, size_t(range.first + range.count) * 6, colour);
}

void CTextObject::RefreshVertices()
{
    if (!m_font || !m_textDirty)
        return;
    m_textDirty = false;
    m_vertices.clear();
    SetWH(0.0f, 0.0f);
    m_lineWidths.clear();
    m_glyphs.clear();
    uint32_t codePoints = 0, whiteSpace = 0;
    CountCodePoints(m_text, codePoints, whiteSpace);
    if (codePoints == 0)
        return;
    // generate_draw_vertices keeps the colours it finds, so the vertices start out white and get
    // their real colours once the layout is done.
    m_vertices.resize(size_t(codePoints - whiteSpace) * 6, {0.0f, 0.0f, White, 0.0f, 0.0f});

    const float scale = m_font->GetPixelScale();
    // Beyond the unsigned range a wrap width wraps nothing, as 0 does.
    const uint32_t wrap =
        m_wrapWidth > 0.0f && m_wrapWidth < 4294967296.0f ? static_cast<uint32_t>(m_wrapWidth) : 0;
    const std::vector<STextLine> lines =
        LegacyFeatures::UseLegacyTextWrapping()
            ? split_into_lines_legacy(m_breakLongWords, *m_font, m_text, wrap, m_letterSpacing, m_lineSpacing,
                                      scale)
            : split_into_lines(*m_font, m_text, m_tabWidth, wrap, m_letterSpacing, m_lineSpacing, scale);

    const auto count = static_cast<float>(lines.size());
    float half = m_lineSpacing * (count - 1.0f) + m_font->GetLineHeight() * count * 0.5f;
    // Flooring happens before the alignment uses the value: 12.5 becomes 12, so a centred text
    // starts at -12 and a bottom-aligned one at -24.
    if (LegacyFeatures::FloorTextOffset())
        half = std::floor(half);
    float start = -half;
    switch (GetYAlignment())
    {
    case SPRITE_ALIGN_CENTRE:
        break;
    case SPRITE_ALIGN_TOP:
        start = 0.0f;
        break;
    case SPRITE_ALIGN_BOTTOM:
        start = -2.0f * half;
        break;
    default:
        SKY_LOG("Unhandled vertical alignment '%d'", static_cast<int32_t>(GetYAlignment()));
        start = half;
        break;
    }
    uint32_t written = 0;
    const uint32_t capacity = codePoints - whiteSpace;
    for (const STextLine& line : lines)
    {
        // generate_draw_vertices writes through a bare pointer, so the room left is checked before
        // each line. written never passes capacity, which keeps the unsigned subtraction from
        // wrapping around.
        if (GlyphCount(line.text) > capacity - written)
        {
            SKY_LOG("Text layout made more glyphs than the text \"%s\" holds; the rest is not drawn", m_text);
            break;
        }
        written += generate_draw_vertices(
            *m_font, {0.0f, start}, GetXAlignment(), line, {m_letterSpacing, m_lineSpacing}, m_tabWidth,
            scale, m_vertices.data() + size_t(written) * 6, true, m_glyphs, written * 6);
        m_lineWidths.push_back(static_cast<float>(line.width));
    }
    m_vertices.resize(size_t(written) * 6);

    SetTexture(m_font->GetTexture());
    SetShader(IsDistanceField() ? SdfShaderId() : DefaultShaderId());
    // Covers the whole text, so colours given earlier to single glyphs or substrings are gone
    // after a rebuild.
    if (m_topColour == m_bottomColour)
        SetColour(m_topColour, 0);
    else
        SetGradientColour(m_topColour, m_bottomColour, 0);
    if (m_vertices.empty())
        return;
    // The size spans the glyph quads and not the pen advances, so trailing spaces do not widen it.
    // A text of white space alone has returned above with size 0.
    float minX = m_vertices[0].x, maxX = minX, minY = m_vertices[0].y, maxY = minY;
    for (const STexturedVertex& vertex : m_vertices)
    {
        minX = std::min(minX, vertex.x);
        maxX = std::max(maxX, vertex.x);
        minY = std::min(minY, vertex.y);
        maxY = std::max(maxY, vertex.y);
    }
    SetWH(maxX - minX, maxY - minY);
}

// Shrinks in at most two passes. At scale 1, a width of 200 and a maxWidth of 100, the first pass
// gives scale 0.5. If minScale is 0.8 and the text has a space, the scale becomes 0.8 instead and
// the text wraps at 100 / 0.8 = 125 layout units. If it is still too wide, the second pass shrinks
// it without a lower limit. The wrap width set here stays in force afterwards.
void CTextObject::FitToWidth(float maxWidth, float minScale)
{
    RefreshVertices();
    float width = GetScaledW();
    while (maxWidth > 0.0f && maxWidth < width)
    {
        SetScale(GetScale().x * maxWidth / width, GetScale().y * maxWidth / width);
        if (GetScale().x >= minScale || minScale <= 0.0f || m_text.find(' ') == std::string::npos)
            break;
        SetScale(minScale, minScale);
        SetWrapWidth(true, maxWidth / minScale);
        RefreshVertices();
        width = GetScaledW();
        // A further pass only shrinks.
        minScale = 0.0f;
    }
}

// Colours as four floats times the multiplier. "ColourTop" carries the bottom colour and
// "ColourBottom" the top one, as the shaders expect.
void CTextObject::QueueShaderParameters(bool forShadow) const
{
    const uint64_t shader = GetShaderId();
    const float* multiplier = m_colourMultiplier;
    // The outline parameters are sent just for an outlined text. Without a texture, the low size
    // class supplies the scale that divides the thickness.
    if (m_outline)
    {
        const float sizeScale =
            CTextureManager::GetSpriteScale(GetTexture() ? GetTexture()->m_sizeClass : TEXTURE_SIZE_LOW);
        QueueFloat(shader, "OutlineWidth", m_outlineThickness / sizeScale);
        QueueColour(shader, "OutlineColour", forShadow ? m_shadowColour : m_outlineColour, multiplier);
    }
    // For the shadow, both gradient ends and the highlight take the shadow colour, which makes it
    // one flat colour whatever the vertex flags say.
    QueueColour(shader, "ColourTop", forShadow ? m_shadowColour : m_bottomColour, multiplier);
    QueueColour(shader, "ColourBottom", forShadow ? m_shadowColour : m_topColour, multiplier);
    QueueColour(shader, "HighlightColour", forShadow ? m_shadowColour : m_highlightColour, multiplier);
    QueueFloat(shader, "GradMarginTop", m_gradientMarginTop);
    QueueFloat(shader, "GradMarginBottom", m_gradientMarginBottom);
}

// The shadow, when there is one, goes first: the vertices appended become it and a copy of them,
// the text, follows.
void CTextObject::AppendToBatch()
{
    const bool field = IsDistanceField();
    if (field)
    {
        // Chosen at each draw, because CopyOutline can change the outline without a rebuild, and
        // RefreshVertices sets the shader without an outline.
        SetShader(m_outline ? SdfOutlineShaderId() : SdfShaderId());
        QueueShaderParameters(m_dropShadow);
    }
    const auto count = static_cast<uint32_t>(m_vertices.size());
    IRenderBatch* batch = CRenderManager::GetInstance()->GetBatch(*this);
    STexturedVertex* out = batch->AddVertices(m_vertices.data(), count);
    if (!out)
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        GetMatrix().TransformPoint(out[i].x, out[i].y, out[i].x, out[i].y);
        // A distance-field text's multiplier goes to its shader; its vertices are flags.
        if (m_multiplierActive && !field)
            out[i].colour = Multiplied(out[i].colour, m_colourMultiplier);
    }
    if (!m_dropShadow)
        return;
    // Copied before the loop below moves and recolours these vertices into the shadow.
    const std::vector<STexturedVertex> text(out, out + count);
    const CRGBA shadow = Multiplied(m_shadowColour, m_colourMultiplier);
    for (uint32_t i = 0; i < count; ++i)
    {
        // The offset is added after the transform, so the object's scale and rotation do not
        // affect it.
        out[i].x += m_shadowOffset.x;
        out[i].y += m_shadowOffset.y;
        out[i].colour = shadow;
    }
    // Shadow and text share a shader but need different colour parameters, so they go into
    // separate batches with a flush between them. Other fonts carry their colours in the vertices
    // and use one batch for both.
    if (field)
    {
        QueueShaderParameters(false);
        CRenderManager::GetInstance()->Flush();
        batch = CRenderManager::GetInstance()->GetBatch(*this);
    }
    batch->AddVertices(text.data(), count);
}

void CTextObject::Draw(bool drawChildren)
{
    // The matrix is updated even for a hidden object, while its layout waits until it is visible.
    // Hiding the object also hides its children; an empty text still draws them.
    UpdateMatrix(false);
    if (!IsVisible())
        return;
    if (m_textDirty)
        RefreshVertices();
    if (!m_vertices.empty())
        AppendToBatch();
    if (drawChildren)
        DrawChildren();
}
