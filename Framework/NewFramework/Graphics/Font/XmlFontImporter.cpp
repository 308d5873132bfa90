/*
 * Builds a font definition from the XML text of a ".fnt" file. Import reads the whole file and
 * hands the text to Read, which takes the header values, then the pages, then the glyphs and last
 * the kernings; each stage relies on what the earlier ones stored. A damaged header or a missing
 * attribute throws and costs the whole font, while a page, glyph or kerning with bad values is
 * only left out and logged. Import ends by copying the plain space to two other space characters.
 */
#include "Graphics/Font/XmlFontImporter.h"

#include "Graphics/Management/TextureManager.h"
#include "IO/File/File.h"
#include "Utilities/Logger.h"
#include "Utilities/XML/Ticpp.h"

#include <set>

namespace
{
// Keys into definition.characters, which is indexed by the "id" attribute of each glyph.
constexpr uint32_t Space = 32;
constexpr uint32_t NoBreakSpace = 160;
constexpr uint32_t IdeographicSpace = 12288;
// Bounds of a sane font, in atlas pixels: beyond them a definition is damaged, and its numbers
// would turn into positions no text can hold.
constexpr float MaxLineHeight = 4096.0f;
constexpr float MaxAtlasSize = 16384.0f;
constexpr float MaxMetric = 4096.0f;

bool Within(float value, float low, float high)
{
    return value >= low && value <= high; // false for NaN
}

// A glyph inside the atlas whose offsets and advance stay within the bounds.
bool IsSaneGlyph(const SCharInfo& glyph, float atlasWidth, float atlasHeight)
{
    // The order matters: x and y are checked first, so the room left beside them cannot be
    // negative. In an atlas 512 wide, a glyph at x 500 may be up to 12 wide. An empty glyph of
    // size 0 passes.
    return Within(glyph.x, 0.0f, atlasWidth) && Within(glyph.y, 0.0f, atlasHeight) &&
           Within(glyph.width, 0.0f, atlasWidth - glyph.x) &&
           Within(glyph.height, 0.0f, atlasHeight - glyph.y) &&
           Within(glyph.xOffset, -MaxMetric, MaxMetric) && Within(glyph.yOffset, -MaxMetric, MaxMetric) &&
           Within(glyph.xAdvance, -MaxMetric, MaxMetric);
}

// An attribute that is missing or unreadable throws and ends the whole import; a value out of
// bounds drops this glyph alone.
void ReadChar(const ticpp::Element& element, float atlasWidth, float atlasHeight,
              const std::set<int32_t>& pages, SFontDefinition& definition)
{
    SCharInfo glyph;
    glyph.id = element.GetAttribute<uint32_t>("id");
    glyph.x = element.GetAttribute<float>("x");
    glyph.y = element.GetAttribute<float>("y");
    glyph.width = element.GetAttribute<float>("width");
    glyph.height = element.GetAttribute<float>("height");
    glyph.xOffset = element.GetAttribute<float>("xoffset");
    glyph.yOffset = element.GetAttribute<float>("yoffset");
    glyph.xAdvance = element.GetAttribute<float>("xadvance");
    const int32_t page = element.GetAttributeOrDefault<int32_t>("page", 0);
    // Only a page that is named must exist. A glyph without the attribute is kept, even in a font
    // whose page set is empty.
    if (element.HasAttribute("page") && pages.count(page) == 0)
    {
        SKY_LOG("Font glyph %u is on page %d, which the font does not have; left out", glyph.id, page);
        return;
    }
    if (!IsSaneGlyph(glyph, atlasWidth, atlasHeight))
    {
        SKY_LOG("Font glyph %u lies outside its %g x %g atlas or has absurd metrics; left out", glyph.id,
                atlasWidth, atlasHeight);
        return;
    }
    // Pixels become fractions of the atlas: x 64 and width 32 in an atlas 256 wide give 0.25 and
    // 0.375. Read has already refused sizes below 1, so the divisor is never 0.
    const float left = glyph.x / atlasWidth, right = (glyph.x + glyph.width) / atlasWidth;
    const float top = glyph.y / atlasHeight, bottom = (glyph.y + glyph.height) / atlasHeight;
    // Four (u, v) pairs in the order top left, bottom left, top right, bottom right.
    const float coords[8] = {left, top, left, bottom, right, top, right, bottom};
    std::copy(std::begin(coords), std::end(coords), glyph.texCoords);
    // A repeated id replaces the earlier glyph. No kerning is lost by it, as kernings are read
    // after the last glyph.
    definition.characters[glyph.id] = glyph;
}

// A kerning whose second glyph is missing has nothing to attach to.
void ReadKerning(const ticpp::Element& element, SFontDefinition& definition)
{
    const uint32_t first = element.GetAttribute<uint32_t>("first");
    const uint32_t second = element.GetAttribute<uint32_t>("second");
    const float amount = element.GetAttribute<float>("amount");
    // Also refuses NaN, for which Within is false.
    if (!Within(amount, -MaxMetric, MaxMetric))
    {
        SKY_LOG("Font kerning %u-%u of %g is absurd; left out", first, second, amount);
        return;
    }
    // The amount is stored with the second glyph under the id of the first: first 65, second 86,
    // amount -2 becomes characters[86].kernings[65] = -2. A repeated pair keeps the last amount.
    // Using find instead of [] avoids creating an empty glyph for an unknown id.
    auto glyph = definition.characters.find(second);
    if (glyph != definition.characters.end())
        glyph->second.kernings[first] = amount;
}
} // namespace

// The search is case-sensitive, so "a.FNT" is not accepted.
bool CXmlFontImporter::CanImport(const std::string& fileName)
{
    return fileName.find(".fnt") != std::string::npos;
}

// Gives null, after logging, for a null handle, a failed read or a definition that Read rejects.
// The file is not closed here.
std::shared_ptr<const SFontDefinition> CXmlFontImporter::Import(IFile* file, bool gray)
{
    if (!file)
    {
        SKY_LOG("Can't import font file, handle is NULL");
        return nullptr;
    }
    std::string text;
    if (file->ReadStringWithResult(text).status != FILEIO_SUCCESS)
    {
        SKY_LOG("Couldn't read contents of file '%s'", file->GetPath());
        return nullptr;
    }
    // Filled in place by Read; when that throws, the half-filled definition is dropped and the
    // caller never sees it.
    auto definition = std::make_shared<SFontDefinition>();
    try
    {
        Read(text, gray, *definition);
    }
    catch (const std::exception& error)
    {
        SKY_LOG("Failed to parse font XML:");
        SKY_LOG("%s", error.what());
        return nullptr;
    }
    // The other spaces of the game's texts look like the plain one.
    SCharInfo& space = definition->characters[Space];
    // Replaces whatever glyphs the font itself has for these ids. The copy comes after Read so
    // that it includes the kernings attached to the space.
    definition->characters[NoBreakSpace] = space;
    definition->characters[IdeographicSpace] = space;
    return definition;
}

void CXmlFontImporter::Read(const std::string& text, bool gray, SFontDefinition& definition)
{
    ticpp::Document document;
    document.Parse(text);
    const ticpp::Element font = document.FirstChildElement("font");
    const ticpp::Element info = font.FirstChildElement("info");
    // The value is not used; the call makes a font without a "face" fail.
    info.GetAttribute("face");
    definition.size = info.GetAttribute<uint32_t>("size");
    definition.signedDistanceField = info.GetAttributeOrDefault<bool>("sdf", false);
    const ticpp::Element common = font.FirstChildElement("common");
    definition.lineHeight = common.GetAttribute<float>("lineHeight");
    const float atlasWidth = common.GetAttribute<float>("scaleW");
    const float atlasHeight = common.GetAttribute<float>("scaleH");
    if (!Within(definition.lineHeight, 0.0f, MaxLineHeight))
        throw ticpp::Exception("line height " + std::to_string(definition.lineHeight) + " is absurd");
    // The lower bound of 1 is what allows ReadChar to divide by these sizes.
    if (!Within(atlasWidth, 1.0f, MaxAtlasSize) || !Within(atlasHeight, 1.0f, MaxAtlasSize))
        throw ticpp::Exception("atlas size " + std::to_string(atlasWidth) + " x " +
                               std::to_string(atlasHeight) + " is absurd");
    // Pages come before glyphs because ReadChar checks its page against these ids.
    const std::set<int32_t> pages = ReadPages(font.FirstChildElement("pages"), gray, definition);
    for (const ticpp::Element& glyph : font.FirstChildElement("chars").ChildElements("char"))
        ReadChar(glyph, atlasWidth, atlasHeight, pages, definition);
    // The section is optional: with false, a missing one gives an empty element instead of
    // throwing. It must follow the glyphs, since ReadKerning looks up the second one.
    if (const ticpp::Element kernings = font.FirstChildElement("kernings", false))
        for (const ticpp::Element& kerning : kernings.ChildElements("kerning"))
            ReadKerning(kerning, definition);
}

// "file" is the texture's name and type: "atlas.png". A page whose image is missing is left out
// (the texture manager logs it).
std::set<int32_t> CXmlFontImporter::ReadPages(const ticpp::Element& pages, bool gray,
                                              SFontDefinition& definition)
{
    std::set<int32_t> ids;
    int32_t count = 0;
    // The total is needed before the first id can be judged, as valid ids run from 0 to count - 1.
    for (auto it = pages.ChildElements("page").begin(); it != pages.ChildElements("page").end(); ++it)
        ++count;
    for (const ticpp::Element& page : pages.ChildElements("page"))
    {
        const int32_t id = page.GetAttribute<int32_t>("id");
        // The insert comes last, so an id out of range never enters the set. With three pages of
        // ids 0, 1 and 3, the 3 is refused.
        if (id < 0 || id >= count || !ids.insert(id).second)
        {
            SKY_LOG("Font page id %d is out of range or repeated for %d pages; left out", id, count);
            continue;
        }
        const std::string file = page.GetAttribute("file");
        // Splits at the last dot: "atlas.v2.png" gives the name "atlas.v2" and the type "png".
        // Without a dot the whole text serves as both.
        const size_t dot = file.rfind('.');
        const std::string name = dot == std::string::npos ? file : file.substr(0, dot);
        const eTextureType type = ParseTextureType(dot == std::string::npos ? file : file.substr(dot + 1));
        CTexture* texture =
            m_pTextureManager ? m_pTextureManager->AddTexture(FontFolder, name, type, false) : nullptr;
        // The id stays in the set although no texture is stored, so the glyphs of this page are
        // still kept.
        if (!texture)
            continue;
        if (gray)
            texture->m_targetFormat = PIXEL_FORMAT_GA_88_PreMult;
        definition.pages.push_back(texture);
    }
    return ids;
}
