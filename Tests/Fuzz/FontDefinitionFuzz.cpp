// Font definitions (".fnt") from arbitrary bytes. What imports must be sane: texture
// coordinates inside the atlas, a bounded line height, and every glyph laid out through both
// splitters without more glyphs than the text holds.
#include "Graphics/Font/XmlFontImporter.h"
#include "IO/File/MemoryFile.h"
#include "LayoutCheck.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <utf8.h>

namespace
{
constexpr size_t MaxGlyphsLaidOut = 64;

void CheckDefinition(const SFontDefinition& definition)
{
    if (!(definition.lineHeight >= 0.0f && definition.lineHeight <= 4096.0f))
        std::abort();
    for (const auto& [id, glyph] : definition.characters)
        for (float coordinate : glyph.texCoords)
            if (!(coordinate >= 0.0f && coordinate <= 1.0f))
                std::abort();
}

// The definition's glyphs (valid code points only) as one text, spaces and line feeds between
// some of them, laid out narrow and wide.
void LayOut(const std::shared_ptr<const SFontDefinition>& definition)
{
    const CFont font("fuzz", definition, SLocalisedFontInfo{}, 0);
    std::string text;
    size_t count = 0;
    for (const auto& [id, glyph] : definition->characters)
    {
        if (++count > MaxGlyphsLaidOut)
            break;
        if (id > 0x10FFFF || (id >= 0xD800 && id <= 0xDFFF))
            continue;
        utf8::append(id, std::back_inserter(text));
        if (count % 3 == 0)
            text += count % 2 ? " " : " \n";
    }
    for (uint32_t wrap : {0u, 1u, 50u, 500u})
        CheckBothSplitters(font, text, wrap, 8, 0.0f, true);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CXmlFontImporter importer(nullptr);
    CMemoryFile file(data, size, "fuzz.fnt");
    const std::shared_ptr<const SFontDefinition> definition = importer.Import(&file, false);
    if (!definition)
        return 0;
    CheckDefinition(*definition);
    LayOut(definition);
    return 0;
}
