/*
 * Builds fonts from definition files and ties the loading of their atlases to use counts.
 * SetLocalisedFonts sends each entry to AddFont or UpdateFont, and both get their definition from
 * ImportFontDefinition, which caches it by file name. Separately, AddFontReference and
 * RemoveFontReference count users and ask RenderSystem to load or unload atlases. The maps have no
 * lock.
 */
#include "Graphics/Font/FontManager.h"

#include "Graphics/Font/XmlFontImporter.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Render/RenderSystem.h"
#include "IO/File/BaseFileIO.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <set>

CFontManager::CFontManager(CTextureManager* textureManager, CBaseFileIO* fileIO)
    : m_pTextureManager(textureManager), m_pFileIO(fileIO)
{
    AddImporter(std::make_shared<CXmlFontImporter>(textureManager));
    RenderSystem::AddShader("sdf_font");
    RenderSystem::AddShader("sdf_font_outline");
}

CFontManager::~CFontManager() = default;

void CFontManager::AddImporter(const std::shared_ptr<IFontImporter>& importer)
{
    if (std::find(m_importers.begin(), m_importers.end(), importer) == m_importers.end())
        m_importers.push_back(importer);
}

std::shared_ptr<CFont> CFontManager::GetFont(const std::string& name)
{
    auto found = m_fonts.find(name);
    if (found == m_fonts.end())
    {
        SKY_LOG("Couldn't find font '%s' in map", name);
        return nullptr;
    }
    return found->second;
}

void CFontManager::SetLocalisedFonts(const std::vector<SLocalisedFontInfo>& fonts)
{
    // All the files are dropped from the cache before any is imported. In a single loop, two fonts
    // naming the same file would read it twice and end up with separate definitions.
    for (const SLocalisedFontInfo& info : fonts)
        m_definitions.erase(info.file);
    for (const SLocalisedFontInfo& info : fonts)
    {
        if (m_fonts.count(info.name))
            UpdateFont(info);
        else
            AddFont(info);
    }
}

std::shared_ptr<CFont> CFontManager::CreateFont(const SLocalisedFontInfo& info,
                                                std::shared_ptr<const SFontDefinition> definition)
{
    // The replacement glyph is fixed here for the life of the font; a later Update does not change
    // it.
    auto font = std::make_shared<CFont>(info.name, std::move(definition), info,
                                        m_substituteMissingGlyphs ? CFont::WhiteSquare : 0);
    m_fonts.emplace(info.name, font);
    return font;
}

std::shared_ptr<CFont> CFontManager::AddFont(const SLocalisedFontInfo& info)
{
    std::shared_ptr<const SFontDefinition> definition = ImportFontDefinition(info.file, info.gray);
    if (!definition)
    {
        SKY_LOG("Failed to import font definition '%s' for font '%s'", info.file, info.name);
        return nullptr;
    }
    return CreateFont(info, std::move(definition));
}

// Returns the existing font unchanged when the import fails, or null if there was none. An unknown
// name with a good definition creates the font.
std::shared_ptr<CFont> CFontManager::UpdateFont(const SLocalisedFontInfo& info)
{
    std::shared_ptr<CFont> font = GetFont(info.name);
    std::shared_ptr<const SFontDefinition> definition = ImportFontDefinition(info.file, info.gray);
    if (!definition)
    {
        SKY_LOG("Failed to import font definition '%s' for font '%s'", info.file, info.name);
        return font;
    }
    if (!font)
        return CreateFont(info, std::move(definition));
    // Changing the object in place keeps pointers to it good and leaves its use count alone.
    font->Update(std::move(definition), info);
    return font;
}

std::shared_ptr<const SFontDefinition> CFontManager::ImportFontDefinition(const std::string& file, bool gray)
{
    auto cached = m_definitions.find(file);
    if (cached != m_definitions.end())
        return cached->second;
    if (!m_pFileIO)
        return nullptr;
    std::string path;
    // Goes down one size class at a time and stops at the first folder that has the file. With a
    // default two classes above TEXTURE_SIZE_LOW, at most three paths are tried.
    for (int32_t size = CTextureManager::GetDefaultTextureSize(); size >= TEXTURE_SIZE_LOW && path.empty();
         --size)
    {
        const std::string candidate = std::string(CXmlFontImporter::FontFolder) +
                                      TextureSizeToString(static_cast<eTextureSize>(size)) + "/" + file +
                                      ".fnt";
        if (m_pFileIO->FileExists(candidate, m_pFileIO->AssetPolicy))
            path = candidate;
    }
    if (path.empty())
    {
        SKY_LOG("Unable to find font file %s", file);
        return nullptr;
    }
    std::unique_ptr<IFile> opened(m_pFileIO->OpenFile(path, m_pFileIO->AssetPolicy, FILE_READ));
    std::shared_ptr<const SFontDefinition> definition;
    for (const std::shared_ptr<IFontImporter>& importer : m_importers)
    {
        // A file that did not open is refused for every importer in turn, so the loop ends without
        // a definition and the function returns null.
        if (!opened || !importer->CanImport(opened->GetPath()))
        {
            SKY_LOG("Could not import file at %s.", opened ? opened->GetPath() : path);
            continue;
        }
        // An importer that returns null leaves the next one its chance; the first definition ends
        // the search.
        if ((definition = importer->Import(opened.get(), gray)))
            break;
    }
    if (!definition)
    {
        SKY_LOG("No font definition for %s", file);
        return nullptr;
    }
    // Only successes are cached, so a file that failed is looked for again at the next request.
    m_definitions[file] = definition;
    return definition;
}

int32_t CFontManager::AddFontReference(const std::string& name)
{
    std::shared_ptr<CFont> font = GetFont(name);
    if (!font)
        return -1;
    font->AddUse();
    const std::string texture = GetFontTextureName(*font);
    // Only the step to a count of 1 asks for the load; later users share it. A font without a page
    // is still counted but loads nothing.
    if (font->GetUseCount() == 1 && !texture.empty())
        RenderSystem::LoadTexture(texture);
    return font->GetUseCount();
}

int32_t CFontManager::RemoveFontReference(const std::string& name)
{
    std::shared_ptr<CFont> font = GetFont(name);
    if (!font)
        return -1;
    font->ReleaseUse();
    // The atlas is not unloaded directly, since another font in use may draw from it; the sweep
    // over all fonts decides.
    if (font->GetUseCount() == 0)
        UnloadUnusedFontTextures();
    return font->GetUseCount();
}

std::string CFontManager::GetFontTextureName(const std::string& name)
{
    std::shared_ptr<CFont> font = GetFont(name);
    return font ? GetFontTextureName(*font) : std::string();
}

std::string CFontManager::GetFontTextureName(const CFont& font)
{
    const CTexture* texture = font.GetTexture();
    return texture ? texture->m_name : std::string();
}

// Atlases are compared by name: one shared by several fonts stays while any of them is used.
void CFontManager::UnloadUnusedFontTextures()
{
    std::set<std::string> all, used;
    for (const auto& [name, font] : m_fonts)
    {
        const std::string texture = GetFontTextureName(*font);
        if (texture.empty())
            continue;
        all.insert(texture);
        // The upper bound keeps a font whose count is still NeverUsed from passing as used and
        // holding its atlas.
        if (font->GetUseCount() >= 1 && font->GetUseCount() < CReferenceCounted::NeverUsed)
            used.insert(texture);
    }
    // If one font at count 0 and another at count 1 name the same atlas, it is in both sets and
    // stays. An atlas named only by unused fonts is unloaded, whichever font was released last.
    for (const std::string& texture : all)
        if (!used.count(texture))
            RenderSystem::UnloadTexture(texture);
}
