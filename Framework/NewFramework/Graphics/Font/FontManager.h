#pragma once

#include "Graphics/Font/Font.h"
#include "Graphics/Font/FontImporter.h"
#include "Loc/LocalisedFontInfo.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CBaseFileIO;
class CTextureManager;

// The fonts of the current language by name. Definitions are read from
// "Assets/Fonts/<size>/<file>.fnt", the device's size class first; a font's atlas is loaded
// while an asset bag uses the font and unloaded when none does. Main thread only.
class CFontManager
{
public:
    CFontManager(CTextureManager* textureManager, CBaseFileIO* fileIO);
    ~CFontManager();
    CFontManager(const CFontManager&) = delete;
    CFontManager& operator=(const CFontManager&) = delete;

    void AddImporter(const std::shared_ptr<IFontImporter>& importer);
    // Null (logged) when no font has the name.
    std::shared_ptr<CFont> GetFont(const std::string& name);

    // The fonts of a language: each file is read again, existing fonts take the new definition
    // and settings in place, new names become fonts. A file that fails leaves its font as it was.
    void SetLocalisedFonts(const std::vector<SLocalisedFontInfo>& fonts);
    std::shared_ptr<CFont> AddFont(const SLocalisedFontInfo& info);
    std::shared_ptr<CFont> UpdateFont(const SLocalisedFontInfo& info);
    // Cached per file: the gray flag of a file's first import holds for every font sharing it.
    std::shared_ptr<const SFontDefinition> ImportFontDefinition(const std::string& file, bool gray);

    // Use counts of the asset bags; -1 for an unknown font. The first use queues the atlas load,
    // the last release unloads atlases no used font needs.
    int32_t AddFontReference(const std::string& name);
    int32_t RemoveFontReference(const std::string& name);
    // The name the texture manager knows the font's atlas by; empty without a font or page.
    std::string GetFontTextureName(const std::string& name);
    static std::string GetFontTextureName(const CFont& font);
    void UnloadUnusedFontTextures();

    // Fonts created from now on show a white square for missing glyphs.
    void SetSubstituteMissingGlyphs(bool substitute) { m_substituteMissingGlyphs = substitute; }

private:
    std::shared_ptr<CFont> CreateFont(const SLocalisedFontInfo& info,
                                      std::shared_ptr<const SFontDefinition> definition);

    std::vector<std::shared_ptr<IFontImporter>> m_importers;
    std::map<std::string, std::shared_ptr<const SFontDefinition>> m_definitions;
    std::map<std::string, std::shared_ptr<CFont>> m_fonts;
    CTextureManager* m_pTextureManager;
    CBaseFileIO* m_pFileIO;
    bool m_substituteMissingGlyphs = false;
};
