#include "Graphics/Font/XmlFontImporter.h"

#include "Graphics/Management/TextureManager.h"
#include "IO/File/File.h"
#include "Utilities/Logger.h"
#include "Utilities/XML/Ticpp.h"

namespace
{
constexpr uint32_t Space = 32;
constexpr uint32_t NoBreakSpace = 160;
constexpr uint32_t IdeographicSpace = 12288;

void ReadChar(const ticpp::Element& element, float atlasWidth, float atlasHeight, SFontDefinition& definition)
{
    SCharInfo& glyph = definition.characters[element.GetAttribute<uint32_t>("id")];
    glyph.id = element.GetAttribute<uint32_t>("id");
    glyph.x = element.GetAttribute<float>("x");
    glyph.y = element.GetAttribute<float>("y");
    glyph.width = element.GetAttribute<float>("width");
    glyph.height = element.GetAttribute<float>("height");
    glyph.xOffset = element.GetAttribute<float>("xoffset");
    glyph.yOffset = element.GetAttribute<float>("yoffset");
    glyph.xAdvance = element.GetAttribute<float>("xadvance");
    const float left = glyph.x / atlasWidth, right = (glyph.x + glyph.width) / atlasWidth;
    const float top = glyph.y / atlasHeight, bottom = (glyph.y + glyph.height) / atlasHeight;
    const float coords[8] = {left, top, left, bottom, right, top, right, bottom};
    std::copy(std::begin(coords), std::end(coords), glyph.texCoords);
}

// A kerning whose second glyph is missing has nothing to attach to.
void ReadKerning(const ticpp::Element& element, SFontDefinition& definition)
{
    const uint32_t first = element.GetAttribute<uint32_t>("first");
    const uint32_t second = element.GetAttribute<uint32_t>("second");
    const float amount = element.GetAttribute<float>("amount");
    auto glyph = definition.characters.find(second);
    if (glyph != definition.characters.end())
        glyph->second.kernings[first] = amount;
}
} // namespace

bool CXmlFontImporter::CanImport(const std::string& fileName)
{
    return fileName.find(".fnt") != std::string::npos;
}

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
    info.GetAttribute("face");
    definition.size = info.GetAttribute<uint32_t>("size");
    definition.signedDistanceField = info.GetAttributeOrDefault<bool>("sdf", false);
    const ticpp::Element common = font.FirstChildElement("common");
    definition.lineHeight = common.GetAttribute<float>("lineHeight");
    const float atlasWidth = common.GetAttribute<float>("scaleW");
    const float atlasHeight = common.GetAttribute<float>("scaleH");
    ReadPages(font.FirstChildElement("pages"), gray, definition);
    for (const ticpp::Element& glyph : font.FirstChildElement("chars").ChildElements("char"))
        ReadChar(glyph, atlasWidth, atlasHeight, definition);
    if (const ticpp::Element kernings = font.FirstChildElement("kernings", false))
        for (const ticpp::Element& kerning : kernings.ChildElements("kerning"))
            ReadKerning(kerning, definition);
}

// "file" is the texture's name and type: "atlas.png". A page whose image is missing is left out
// (the texture manager logs it).
void CXmlFontImporter::ReadPages(const ticpp::Element& pages, bool gray, SFontDefinition& definition)
{
    for (const ticpp::Element& page : pages.ChildElements("page"))
    {
        page.GetAttribute<int32_t>("id");
        const std::string file = page.GetAttribute("file");
        const size_t dot = file.rfind('.');
        const std::string name = dot == std::string::npos ? file : file.substr(0, dot);
        const eTextureType type = ParseTextureType(dot == std::string::npos ? file : file.substr(dot + 1));
        CTexture* texture =
            m_pTextureManager ? m_pTextureManager->AddTexture(FontFolder, name, type, false) : nullptr;
        if (!texture)
            continue;
        if (gray)
            texture->m_targetFormat = PIXEL_FORMAT_GA_88_PreMult;
        definition.pages.push_back(texture);
    }
}
