#include "Support/TestFont.h"

#include "Graphics/PngWriter.h"

#include <sstream>
#include <stdexcept>
#include <vector>

namespace
{
constexpr uint32_t AtlasSize = 256;
constexpr uint32_t Columns = 16;

void WriteClass(TestFileIO& files, const std::string& folder, const std::string& name, bool sdf, int pixels)
{
    std::vector<uint32_t> codePoints;
    for (uint32_t c = 32; c < STestFont::MissingGlyph; ++c)
        codePoints.push_back(c);
    codePoints.push_back(0xE9);

    std::ostringstream fnt;
    fnt << "<?xml version=\"1.0\"?>\n<font>\n  <info face=\"Boxes\" size=\"" << 20 * pixels << "\" sdf=\""
        << (sdf ? 1 : 0) << "\"/>\n  <common lineHeight=\"" << STestFont::LineHeight * pixels
        << "\" scaleW=\"" << AtlasSize << "\" scaleH=\"" << AtlasSize
        << "\"/>\n  <pages><page id=\"0\" file=\"" << name << ".png\"/></pages>\n  <chars count=\""
        << codePoints.size() << "\">\n";
    const int cell = 8 * pixels;
    for (size_t i = 0; i < codePoints.size(); ++i)
    {
        const bool space = codePoints[i] == 32;
        fnt << "    <char id=\"" << codePoints[i] << "\" x=\"" << (i % Columns) * cell << "\" y=\""
            << (i / Columns) * 2 * cell << "\" width=\"" << (space ? 0 : cell) << "\" height=\""
            << (space ? 0 : 2 * cell) << "\" xoffset=\"" << pixels << "\" yoffset=\"" << 2 * pixels
            << "\" xadvance=\"" << STestFont::Advance * pixels << "\" page=\"0\"/>\n";
    }
    fnt << "  </chars>\n  <kernings><kerning first=\"65\" second=\"86\" amount=\""
        << STestFont::Kerning * pixels << "\"/></kernings>\n</font>\n";
    files.folder.Write(TestFileIO::AssetFolder() + "Assets/Fonts/" + folder + "/" + name + ".fnt", fnt.str());

    STestFont::WritePage(files, folder, name, AtlasSize, AtlasSize);
}
} // namespace

// Opaque white everywhere: glyphs show as solid boxes, and a distance field reads as inside.
void STestFont::WritePage(TestFileIO& files, const std::string& folder, const std::string& name,
                          uint32_t width, uint32_t height)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 255);
    std::vector<uint8_t> png;
    if (!EncodePNG(width, height, rgba.data(), 4, png))
        throw std::runtime_error("cannot encode a test font page");
    files.folder.Write(TestFileIO::AssetFolder() + "Assets/Fonts/" + folder + "/" + name + ".png",
                       std::string(png.begin(), png.end()));
}

void STestFont::Write(TestFileIO& files, const std::string& name, bool sdf)
{
    WriteClass(files, "Low", name, sdf, 1);
    WriteClass(files, "High", name, sdf, 2);
}
