/*
 * Makes font files for text tests. Write runs the real font baker on a configuration of box
 * glyphs, giving definitions and pages whose measures a test can work out by hand; WritePage
 * encodes just a blank page, for a definition the test supplies.
 */
#include "Support/TestFont.h"
#include "TestPaths.h"

#include "Graphics/PngWriter.h"
#include "skyfont/FontBaker.h"

#include <stdexcept>
#include <vector>

void STestFont::Write(TestFileIO& files, const std::string& name, bool sdf)
{
    SFontConfig config;
    // The first range runs from 32 to 125, stopping one short of the missing glyph; the second is
    // "é" alone.
    config.glyphRanges = {{32, MissingGlyph - 1}, {0xE9, 0xE9}};
    config.classes = {{"Low", 1.0}, {"High", 2.0}};
    SAtlasFontSpec font;
    font.name = name;
    font.em = LineHeight;
    font.sdf = sdf;
    font.boxes = SBoxGlyphs{8, 16, 1, 2, Advance, LineHeight, {{'A', 'V', Kerning}}};
    config.fonts.push_back(font);
    // Appended in place: GCC 12 warns falsely on a temporary string's `+` at -O1.
    std::string fonts = TestFileIO::AssetFolder();
    fonts.append("Assets/Fonts");
    const std::vector<std::string> errors = BakeFonts(config, SKYRALLY_FONT_FILE, files.folder / fonts);
    // Only the first error is passed on.
    if (!errors.empty())
        throw std::runtime_error("cannot write the test font: " + errors.front());
}

void STestFont::WritePage(TestFileIO& files, const std::string& folder, const std::string& name,
                          uint32_t width, uint32_t height)
{
    // 255 in all four channels is what makes the page both white and opaque.
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 255);
    std::vector<uint8_t> png;
    if (!EncodePNG(width, height, rgba.data(), 4, png))
        throw std::runtime_error("cannot encode a test font page");
    std::string page = TestFileIO::AssetFolder();
    page.append("Assets/Fonts/").append(folder).append("/").append(name).append(".png");
    files.folder.Write(page, std::string(png.begin(), png.end()));
}
