#pragma once

#include "Graphics/Font/FontDefinition.h"
#include "Graphics/Management/ReferenceCounted.h"
#include "Loc/LocalisedFontInfo.h"
#include "Math/RGBA.h"

#include <memory>
#include <string>

// A named font of the current language: a definition with the scale and outline the language
// gives it. The font manager keeps one object per name for the whole run and swaps its
// definition and settings when the language changes, so text objects may hold it. Its use
// count is the number of asset bags using it.
class CFont : public CReferenceCounted
{
public:
    // Shown for missing glyphs when the manager substitutes them.
    static constexpr uint32_t WhiteSquare = 0x25A1;

    CFont(const std::string& name, std::shared_ptr<const SFontDefinition> definition,
          const SLocalisedFontInfo& settings, uint32_t replacementCodePoint);
    ~CFont() override;

    // The glyph of the code point; else, when allowed, the replacement glyph; else the
    // all-zero record. Valid until the font's definition changes.
    const SCharInfo& GetCharInfo(uint32_t codePoint, bool useReplacement) const;
    bool HasChar(uint32_t codePoint) const;
    const std::shared_ptr<const SFontDefinition>& GetDefinition() const { return m_definition; }
    // The first page, which every glyph is drawn from; null when the definition has none.
    CTexture* GetTexture() const;
    bool IsSignedDistanceField() const { return m_definition && m_definition->signedDistanceField; }
    // Layout units per atlas pixel: the font's scale times the sprite scale of its atlas.
    float GetPixelScale() const;
    // One line of text in layout units; 0 without a page.
    float GetLineHeight() const;

    // Takes the definition and the language's settings, keeping the name and replacement.
    void Update(std::shared_ptr<const SFontDefinition> definition, const SLocalisedFontInfo& settings);

    const std::string& GetName() const { return m_name; }
    float GetScale() const { return m_scale; }
    bool HasOutline() const { return m_outline; }
    const CRGBA& GetOutlineColour() const { return m_outlineColour; }
    float GetOutlineThickness() const { return m_outlineThickness; }
    uint32_t GetReplacementCodePoint() const { return m_replacementCodePoint; }

private:
    // Held strongly, so a failed re-import of its file leaves the font as it was.
    std::shared_ptr<const SFontDefinition> m_definition;
    float m_scale = 1.0f;
    std::string m_name;
    bool m_outline = false;
    CRGBA m_outlineColour;
    float m_outlineThickness = 0.0f;
    uint32_t m_replacementCodePoint = 0;
};
