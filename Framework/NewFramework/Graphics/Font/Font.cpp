/*
 * Looks up glyphs and computes layout sizes from a shared font definition and the settings of a
 * language. Update replaces both together, and the constructor goes through it too, so the getters
 * read a matching pair.
 */
#include "Graphics/Font/Font.h"

#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureManager.h"

namespace
{
// GetCharInfo returns references to this record, so it must outlive every call.
const SCharInfo MissingGlyph;
}

CFont::CFont(const std::string& name, std::shared_ptr<const SFontDefinition> definition,
             const SLocalisedFontInfo& settings, uint32_t replacementCodePoint)
    : m_name(name), m_replacementCodePoint(replacementCodePoint)
{
    Update(std::move(definition), settings);
}

CFont::~CFont() = default;

void CFont::Update(std::shared_ptr<const SFontDefinition> definition, const SLocalisedFontInfo& settings)
{
    m_definition = std::move(definition);
    m_scale = settings.scale;
    m_outline = settings.outline;
    m_outlineColour = settings.outlineColour;
    m_outlineThickness = settings.outlineThickness;
}

const SCharInfo& CFont::GetCharInfo(uint32_t codePoint, bool useReplacement) const
{
    if (!m_definition)
        return MissingGlyph;
    auto found = m_definition->characters.find(codePoint);
    if (found != m_definition->characters.end())
        return found->second;
    // The second lookup passes false, so it goes one level deep at most: a font lacking the
    // replacement glyph too ends at MissingGlyph. A replacement of 0 means none.
    if (useReplacement && m_replacementCodePoint != 0 && m_replacementCodePoint != codePoint)
        return GetCharInfo(m_replacementCodePoint, false);
    return MissingGlyph;
}

bool CFont::HasChar(uint32_t codePoint) const
{
    return m_definition && m_definition->characters.count(codePoint) != 0;
}

CTexture* CFont::GetTexture() const
{
    return m_definition && !m_definition->pages.empty() ? m_definition->pages.front() : nullptr;
}

float CFont::GetPixelScale() const
{
    const CTexture* texture = GetTexture();
    return m_scale * (texture ? CTextureManager::GetSpriteScale(texture->m_sizeClass) : 1.0f);
}

float CFont::GetLineHeight() const
{
    // With scale 0.5, sprite scale 2 and a definition line height of 40, the result is 0.5 * 2 *
    // 40 = 40.
    return GetTexture() ? GetPixelScale() * m_definition->lineHeight : 0.0f;
}
