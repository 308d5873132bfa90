#pragma once

#include "Graphics/Objects/RenderableTextureObject.h"
#include "Graphics/Objects/TextLayout.h"
#include "Math/RGBA.h"

#include <memory>
#include <string>
#include <vector>

class CFont;

// A UTF-8 text in a font: split into lines at line feeds and at a wrap width, placed by the
// alignment around the object's position, six vertices per visible glyph. Colours are one
// colour, a top-to-bottom gradient, or per substring; distance-field fonts draw through the
// "sdf_font" shaders (with an outline when the font has one) and take their colours as shader
// parameters. Layout is lazy: changes mark the text dirty and RefreshVertices (run by Draw, or
// by callers that need the size) rebuilds it. Main thread only.
class CTextObject : public CRenderableTextureObject
{
public:
    static constexpr CRGBA White{255, 255, 255, 255};

    CTextObject(const CVec2& position, const std::shared_ptr<CFont>& font, const std::string& text);
    CTextObject(const std::shared_ptr<CFont>& font, const std::string& text);
    CTextObject();
    ~CTextObject() override;

    void Draw(bool drawChildren) override;
    void SetXAlignment(SPRITE_ALIGNMENT alignment) override;
    void SetYAlignment(SPRITE_ALIGNMENT alignment) override;
    void SetAlignment(SPRITE_ALIGNMENT x, SPRITE_ALIGNMENT y) override;
    // A text's bounds reach one full scaled width and height to each side of its position.
    float GetMinX() const override;
    float GetMinY() const override;
    float GetMaxX() const override;
    float GetMaxY() const override;

    virtual void SetAlpha(float alpha);
    // From the glyph firstGlyph on.
    virtual void SetColour(const CRGBA& colour, int32_t firstGlyph);
    virtual void SetColourMultiplier(float r, float g, float b, float a);
    // Every occurrence, until the next refresh; an empty substring colours nothing. A
    // distance-field text has one such colour: the last one set.
    virtual void SetSubstringColour(const CRGBA& colour, const std::string& substring);
    const CRGBA& GetHighlightColour() const { return m_highlightColour; }
    // Removes the markers from the text and colours what they enclosed; an open marker with no
    // close marker after it colours nothing.
    virtual void SetTextWithHighlights(const CRGBA& colour, const std::string& openMarker,
                                       std::string closeMarker);
    virtual void SetGradientColour(const CRGBA& top, const CRGBA& bottom, int32_t firstGlyph);
    virtual void SetText(const std::string& text);
    virtual void RefreshVertices();
    virtual uint32_t GetLineCount() const { return static_cast<uint32_t>(m_lineWidths.size()); }
    // Scaled by the x scale; -1 for a line that does not exist.
    virtual float GetLineWidth(int32_t index) const;

    // A null font is refused (logged); the outline settings come from the font.
    void SetFont(const std::shared_ptr<CFont>& font);
    // 0 means no wrapping; breakLongWords is read by the legacy splitting only.
    void SetWrapWidth(bool breakLongWords, float width);
    // Shrinks to fit maxWidth; below minScale a text with spaces wraps instead, at minScale.
    void FitToWidth(float maxWidth, float minScale);
    // The text, or "-" (with an assertion report) when it is not valid UTF-8.
    static std::string ErrorAndFixIfInvalidText(const std::string& text);

    void SetLetterSpacing(float spacing);
    void SetLineSpacing(float spacing);
    void SetTabWidth(int32_t spaces);
    void SetDropShadow(bool shadow, const CVec2& offset, const CRGBA& colour);
    // Distance-field fonts: bands of pure top and bottom colour, as fractions of a glyph's height.
    void SetGradientMargins(float top, float bottom);

    const std::string& GetText() const { return m_text; }
    const std::shared_ptr<CFont>& GetFont() const { return m_font; }
    const CRGBA& GetTopColour() const { return m_topColour; }
    const CRGBA& GetBottomColour() const { return m_bottomColour; }
    const std::vector<SCharRenderInfo>& GetGlyphs() const { return m_glyphs; }
    bool IsTextDirty() const { return m_textDirty; }
    bool HasOutline() const { return m_outline; }
    const CRGBA& GetOutlineColour() const { return m_outlineColour; }
    float GetOutlineThickness() const { return m_outlineThickness; }

    static uint64_t SdfShaderId();
    static uint64_t SdfOutlineShaderId();

    void SetOutline(bool outline, const CRGBA& colour)
    {
        m_outline = outline;
        m_outlineColour = colour;
    }
    // Takes another text's outline settings.
    void CopyOutline(const CTextObject& other);

protected:
    void ClearTextDirty() { m_textDirty = false; }
    bool IsDistanceField() const;
    // Colours vertices [first, last) of the array.
    void ColourVertices(size_t first, size_t last, const CRGBA& colour);

private:
    // False (logged) for a text to look for in the object's text that is not valid UTF-8.
    static bool IsUsableArgument(const char* what, const std::string& argument);
    void QueueShaderParameters(bool forShadow) const;
    void AppendToBatch();

    std::string m_text;
    std::shared_ptr<CFont> m_font;

protected:
    CRGBA m_topColour = White;
    CRGBA m_bottomColour = White;

private:
    float m_gradientMarginTop = 0.0f;
    float m_gradientMarginBottom = 0.0f;
    bool m_outline = false;
    float m_outlineThickness = 0.1f;
    CRGBA m_outlineColour = White;
    bool m_dropShadow = false;
    CVec2 m_shadowOffset{1.0f, 1.0f};
    CRGBA m_shadowColour{0, 0, 0, 128};
    CRGBA m_highlightColour = White; // of a distance-field text's substrings
    float m_colourMultiplier[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float m_letterSpacing = 0.0f;
    float m_lineSpacing = 0.0f;
    int32_t m_tabWidth = 8;
    float m_wrapWidth = 0.0f;
    bool m_textDirty = true;
    bool m_multiplierActive = false;
    bool m_breakLongWords = true;
    std::vector<float> m_lineWidths;
    std::vector<SCharRenderInfo> m_glyphs;
};
