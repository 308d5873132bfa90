/*
 * Bakes a real font into plain and distance-field atlases for two size classes, then checks the
 * written definitions against the PNG pages and against the configuration. The second test feeds
 * in configurations and a font file that must be refused. Both go through ReadFontConfig first and
 * BakeFonts second, where an empty list of errors means success.
 */
#include "skyfont/FontBaker.h"
#include "TestPaths.h"

#include "Support/TempFolder.h"
#include "Utilities/XML/Ticpp.h"

#include <gtest/gtest.h>

namespace
{
// PNG stores its numbers with the highest byte first: 00 00 02 00 reads as 512. The cast keeps
// bytes from 0x80 up from being extended with sign bits.
uint32_t BigEndian32(const std::string& bytes, size_t offset)
{
    uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<uint8_t>(bytes[offset + i]);
    return value;
}
} // namespace

TEST(FontBaker, RendersPlainAndDistanceFieldAtlasesPerClass)
{
    TempFolder folder;
    folder.Write("fonts.json", R"({"glyphs": [[32, 32], [65, 65], [86, 86], [57344, 57344]],
        "classes": {"Low": 1, "High": 2},
        "fonts": [{"name": "plain", "em": 20}, {"name": "field", "em": 24, "sdf": true, "spread": 4}]})");
    SFontConfig config;
    std::string error;
    ASSERT_TRUE(ReadFontConfig(folder / "fonts.json", config, error)) << error;
    ASSERT_EQ(BakeFonts(config, SKYRALLY_FONT_FILE, folder / "Fonts"), std::vector<std::string>());

    for (const char* file : {"Low/plain", "High/plain", "Low/field", "High/field"})
    {
        SCOPED_TRACE(file);
        ticpp::Document document;
        document.Parse(folder.Read(std::string("Fonts/") + file + ".fnt"));
        const ticpp::Element font = document.FirstChildElement("font");
        const bool high = std::string(file).starts_with("High");
        const bool sdf = std::string(file).ends_with("field");
        // The class multiplies the em size: the distance-field font has 24 in Low and 48 in High,
        // the plain one 20 and 40.
        const int em = (sdf ? 24 : 20) * (high ? 2 : 1);
        EXPECT_EQ(font.FirstChildElement("info").GetAttribute<int>("size"), em);
        EXPECT_EQ(font.FirstChildElement("info").GetAttribute<int>("sdf"), sdf ? 1 : 0);
        EXPECT_GT(font.FirstChildElement("common").GetAttribute<int>("lineHeight"), em);

        // The page is a PNG of the size the definition gives.
        const std::string page =
            font.FirstChildElement("pages").FirstChildElement("page").GetAttribute("file");
        EXPECT_EQ(page, sdf ? "field.png" : "plain.png");
        const std::string png = folder.Read("Fonts/" + std::string(high ? "High/" : "Low/") + page);
        // Width and height sit at offsets 16 and 20 of a PNG, so 24 bytes must be there before
        // they are read. The letters of the signature start at byte 1.
        ASSERT_GT(png.size(), 24u);
        EXPECT_EQ(png.substr(1, 3), "PNG");
        EXPECT_EQ(BigEndian32(png, 16), font.FirstChildElement("common").GetAttribute<uint32_t>("scaleW"));
        EXPECT_EQ(BigEndian32(png, 20), font.FirstChildElement("common").GetAttribute<uint32_t>("scaleH"));

        // A code point the font lacks (private use) is left out; the space has no pixels.
        std::map<int, ticpp::Element> chars;
        for (const ticpp::Element& c : font.FirstChildElement("chars").ChildElements("char"))
            chars.emplace(c.GetAttribute<int>("id"), c);
        // Four code points were asked for, and three remain.
        ASSERT_EQ(chars.size(), 3u);
        EXPECT_EQ(chars.at(32).GetAttribute<int>("width"), 0);
        EXPECT_GT(chars.at(32).GetAttribute<int>("xadvance"), 0);
        // A spread of 4 on both sides is already 8 pixels, so a distance-field glyph with a shape
        // must be wider than that.
        EXPECT_GT(chars.at(65).GetAttribute<int>("width"), sdf ? 8 : 0);

        // "AV" is kerned closer.
        bool kerned = false;
        for (const ticpp::Element& k : font.FirstChildElement("kernings").ChildElements("kerning"))
            kerned = kerned || (k.GetAttribute<int>("first") == 65 && k.GetAttribute<int>("second") == 86 &&
                                k.GetAttribute<int>("amount") < 0);
        EXPECT_TRUE(kerned);
    }
}

TEST(FontBaker, RefusesBadConfigsAndFonts)
{
    TempFolder folder;
    SFontConfig config;
    std::string error;
    // In order: a range that runs backwards, an em size of 0, a distance field without a spread,
    // missing classes and fonts, and text that is not JSON.
    for (const char* text :
         {R"({"glyphs": [[66, 65]], "classes": {}, "fonts": []})",
          R"({"glyphs": [], "classes": {}, "fonts": [{"name": "x", "em": 0}]})",
          R"({"glyphs": [], "classes": {}, "fonts": [{"name": "x", "em": 9, "sdf": true}]})",
          R"({"glyphs": []})", "not json"})
    {
        folder.Write("fonts.json", text);
        EXPECT_FALSE(ReadFontConfig(folder / "fonts.json", config, error)) << text;
    }
    folder.Write("fake.ttf", "not a font");
    // An existing file with the wrong content must yield at least one error.
    EXPECT_FALSE(BakeFonts(config, folder / "fake.ttf", folder / "out").empty());
}
