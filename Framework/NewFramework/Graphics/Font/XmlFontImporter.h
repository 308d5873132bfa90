#pragma once

#include "Graphics/Font/FontImporter.h"

#include <cstdint>
#include <set>

class CTextureManager;
namespace ticpp
{
class Element;
}

// Reads ".fnt" definitions, the XML form of the BMFont descriptor with an "sdf" flag on
// "info", and registers their pages with the texture manager ("Assets/Fonts/<size>/").
class CXmlFontImporter : public IFontImporter
{
public:
    static constexpr const char* FontFolder = "Assets/Fonts/";

    explicit CXmlFontImporter(CTextureManager* textureManager) : m_pTextureManager(textureManager) {}

    bool CanImport(const std::string& fileName) override;
    std::shared_ptr<const SFontDefinition> Import(IFile* file, bool gray) override;

private:
    // Throws ticpp::Exception for anything missing or malformed.
    void Read(const std::string& text, bool gray, SFontDefinition& definition);
    // The ids of the pages read; a page whose id is out of range or repeated is left out (logged).
    std::set<int32_t> ReadPages(const ticpp::Element& pages, bool gray, SFontDefinition& definition);

    CTextureManager* m_pTextureManager;
};
