// Text layout from arbitrary bytes: the first bytes choose the wrap width, tab width, letter
// spacing and splitter switches, the rest is the text. Both splitters lay out the text made
// valid UTF-8; a text object takes the raw bytes (it refuses invalid ones) and colours
// substrings and highlights with markers cut from the input, valid or not.
#include "BaseApplication/LegacyFeatures.h"
#include "Graphics/Objects/TextObject.h"
#include "LayoutCheck.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utf8.h>

namespace
{
constexpr size_t SettingsBytes = 5;

// Printable ASCII with advances from 0 to 18 (some glyphs draw nothing, some are wide), a few
// kernings that pull back further than the glyph advances, and a wide "W".
std::shared_ptr<CFont> MakeFont()
{
    auto definition = std::make_shared<SFontDefinition>();
    definition->lineHeight = 20.0f;
    for (uint32_t c = 32; c < 127; ++c)
    {
        SCharInfo& glyph = definition->characters[c];
        glyph.id = c;
        glyph.width = glyph.height = 8.0f;
        glyph.xAdvance = static_cast<float>((c * 7) % 19);
    }
    definition->characters['W'].xAdvance = 400.0f;
    definition->characters['A'].kernings['V'] = -30.0f;
    definition->characters['-'].kernings[' '] = -5.0f;
    definition->characters[0xE9] = definition->characters['e'];
    return std::make_shared<CFont>("fuzz", definition, SLocalisedFontInfo{}, 0);
}

void CheckTextObject(const std::shared_ptr<CFont>& font, const std::string& raw, float wrap,
                     bool breakLongWords, const std::string& marker)
{
    CTextObject text(font, raw);
    text.SetWrapWidth(breakLongWords, wrap);
    text.RefreshVertices();
    if (text.GetGlyphs().size() > FuzzGlyphCount(text.GetText()) ||
        text.GetVertices().size() != text.GetGlyphs().size() * 6)
        std::abort();
    text.SetSubstringColour(CRGBA(255, 0, 0, 255), marker);
    text.SetTextWithHighlights(CRGBA(0, 255, 0, 255), marker, marker.substr(0, marker.size() / 2));
    if (text.GetGlyphs().size() > FuzzGlyphCount(text.GetText()))
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::shared_ptr<CFont> font = MakeFont();
    if (size < SettingsBytes)
        return 0;
    const uint32_t wrap = data[0] | (data[1] & 0x03) << 8; // 0 to 1023: 0 wraps nothing
    const int32_t tabWidth = static_cast<int8_t>(data[2]) / 16;
    const float letterSpacing = static_cast<float>(static_cast<int8_t>(data[3])) / 4.0f;
    const bool breakLongWords = data[4] & 1, legacy = data[4] & 2;
    const std::string raw(reinterpret_cast<const char*>(data) + SettingsBytes, size - SettingsBytes);

    std::string valid;
    utf8::replace_invalid(raw.begin(), raw.end(), std::back_inserter(valid));
    CheckBothSplitters(*font, valid, wrap, tabWidth, letterSpacing, breakLongWords);

    LegacyFeatures::UseLegacyTextWrapping.Set(legacy);
    const size_t markerLength = data[4] >> 4;
    CheckTextObject(font, raw, static_cast<float>(wrap), breakLongWords, raw.substr(0, markerLength));
    return 0;
}
