/*
 * Checks how font definitions are found for a device quality, parsed, shared between fonts and
 * tied to their atlas textures. Tests write small XML definitions into a test asset folder,
 * register them with AddFont or SetLocalisedFonts, then look at the resulting fonts, the log and
 * the recorded texture commands. Bad input is tested at two levels: a definition that is refused
 * yields no font, while a bad page, glyph or kerning is dropped and the rest stays usable. Later
 * tests cover atlas reference counts and re-importing fonts that callers already hold.
 */
#include "Graphics/Font/FontManager.h"

#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Support/LogCapture.h"
#include "Support/RenderRecording.h"
#include "Support/SheetFixture.h"
#include "Support/TestFont.h"

#include <gtest/gtest.h>

namespace
{
// The name is the key for lookups and the file is the definition behind it, so two names may share
// one file.
SLocalisedFontInfo Info(const std::string& name, const std::string& file, bool gray = false)
{
    SLocalisedFontInfo info;
    info.name = name;
    info.file = file;
    info.gray = gray;
    return info;
}

// A ".fnt" with one page "page.png" and the given glyphs and kernings.
std::string Fnt(const std::string& info, const std::string& chars, const std::string& kernings = "")
{
    // The atlas size of 64 by 32 given here is the divisor in the texture coordinates checked
    // below.
    return "<font><info face=\"f\" size=\"10\" " + info +
           "/><common lineHeight=\"12\" scaleW=\"64\" scaleH=\"32\"/><pages><page id=\"0\" "
           "file=\"page.png\"/>"
           "</pages><chars>" +
           chars + "</chars>" + kernings + "</font>";
}

// Places the glyph at x 8 to 24 and y 4 to 12, inside the 64 by 32 atlas. Only the id and the
// advance vary, so tests tell glyphs apart by their advance.
std::string Char(int id, int advance = 7)
{
    return "<char id=\"" + std::to_string(id) +
           "\" x=\"8\" y=\"4\" width=\"16\" height=\"8\" xoffset=\"1\" yoffset=\"2\" xadvance=\"" +
           std::to_string(advance) + "\"/>";
}

class FontManagerTest : public RenderRecording
{
protected:
    void SetUp() override
    {
        RenderRecording::SetUp();
        STestFont::Write(t, "boxes");
        STestFont::WritePage(t, "Low", "page", 64, 32);
    }
    void WriteFnt(const std::string& file, const std::string& text, const std::string& folder = "Low")
    {
        t.folder.Write(TestFileIO::AssetFolder() + "Assets/Fonts/" + folder + "/" + file + ".fnt", text);
    }

    // Comes first so that the managers below are built under Low, the folder the fixture writes
    // to.
    ScopedQuality quality{QUALITY_LOW};
    TestFileIO t;
    CTextureLoader loader{t.io.get()};
    CTextureManager textures{&loader, t.io.get()};
    CFontManager fonts{&textures, t.io.get()};
};
} // namespace

TEST_F(FontManagerTest, QueuesTheDistanceFieldShaders)
{
    Reset();
    // The fixture's manager was built before the reset, so a second one is needed to record what
    // construction queues.
    CFontManager manager(&textures, t.io.get());
    std::vector<std::string> shaders;
    // The payload may be read as SAddShaderCommand just for this command type, so the type is
    // tested before the cast. The name is copied into a string.
    for (const SRenderCommand& command : Recorded())
        if (command.type == RC_ADD_SHADER)
            shaders.emplace_back(static_cast<const SAddShaderCommand*>(command.payload)->name);
    EXPECT_EQ(shaders, (std::vector<std::string>{"sdf_font", "sdf_font_outline"}));
}

TEST_F(FontManagerTest, PicksTheLargestSizeFolderTheDeviceAllows)
{
    fonts.SetLocalisedFonts({Info("label", "boxes")});
    const std::shared_ptr<CFont> label = fonts.GetFont("label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetDefinition()->lineHeight, 20.0f);
    EXPECT_EQ(label->GetLineHeight(), 20.0f);

    // A High device reads the High file: twice the pixels, the same layout units.
    ScopedQuality high(QUALITY_HIGH);
    STestFont::Write(t, "tall");
    const auto tall = fonts.AddFont(Info("tall", "tall"));
    ASSERT_NE(tall, nullptr);
    // The definition keeps the file's pixels, 40 for High, and the font scales them to layout
    // units: 40 / 2 = 20, the same as on Low.
    EXPECT_EQ(tall->GetDefinition()->lineHeight, 40.0f);
    EXPECT_EQ(tall->GetLineHeight(), 20.0f);

    // Ultra has no folder of its own: the next lower one serves, down to Low.
    WriteFnt("low_only", Fnt("", Char(65)));
    // The definition sits in Low alone, so the search from Ultra has to go past High as well
    // before it finds the file.
    ScopedQuality ultra(QUALITY_ULTRA);
    ASSERT_NE(fonts.AddFont(Info("low", "low_only")), nullptr);
    EXPECT_EQ(fonts.GetFontTextureName("low"), "page");
}

TEST_F(FontManagerTest, ReadsGlyphsKerningsAndSpaces)
{
    // Glyph 86 and the pair 65-86 are given twice to show which value wins. Two pairs name glyph
    // 999, which doesn't exist, once as the second glyph and once as the first.
    WriteFnt("spaced", Fnt("sdf=\"1\"", Char(32, 5) + Char(65) + Char(86, 9) + Char(86, 8),
                           "<kernings><kerning first=\"65\" second=\"86\" amount=\"-2\"/>"
                           "<kerning first=\"65\" second=\"86\" amount=\"-3\"/>"
                           "<kerning first=\"32\" second=\"999\" amount=\"-1\"/>"
                           "<kerning first=\"999\" second=\"65\" amount=\"4\"/>"
                           "<kerning first=\"86\" second=\"32\" amount=\"1.5\"/></kernings>"));
    WriteFnt("spaceless", Fnt("sdf=\"0\"", Char(65)));
    const auto spaced = fonts.AddFont(Info("spaced", "spaced"));
    const auto spaceless = fonts.AddFont(Info("spaceless", "spaceless"));
    ASSERT_TRUE(spaced && spaceless);
    EXPECT_TRUE(spaced->IsSignedDistanceField());
    EXPECT_FALSE(spaceless->IsSignedDistanceField());

    const SCharInfo& a = spaced->GetCharInfo(65, true);
    EXPECT_EQ(a.width, 16.0f);
    // Left is 8 / 64 = 0.125, bottom (4 + 8) / 32 = 0.375 and right (8 + 16) / 64 = 0.375. Even
    // indexes hold horizontal and odd ones vertical coordinates.
    EXPECT_FLOAT_EQ(a.texCoords[0], 8.0f / 64.0f);
    EXPECT_FLOAT_EQ(a.texCoords[3], 12.0f / 32.0f);
    EXPECT_FLOAT_EQ(a.texCoords[6], 24.0f / 64.0f);
    // Kerning is stored with the second glyph under the id of the first, so glyph 65 answers for
    // the pair 999-65.
    EXPECT_EQ(a.GetKerning(999), 4.0f); // the first glyph need not exist
    const SCharInfo& v = spaced->GetCharInfo(86, true);
    EXPECT_EQ(v.xAdvance, 8.0f); // a repeated glyph keeps the last values
    // The later of the two amounts for 65-86, -3, replaces -2.
    EXPECT_EQ(v.GetKerning(65), -3.0f);
    EXPECT_FALSE(spaced->HasChar(999));
    // The space, the no-break space and the ideographic space share the file's glyph 32, kerning
    // included. A file without glyph 32 still has the three characters, with zero advance.
    for (uint32_t space : {32u, 160u, 12288u})
    {
        EXPECT_EQ(spaced->GetCharInfo(space, true).xAdvance, 5.0f) << space;
        EXPECT_EQ(spaced->GetCharInfo(space, true).GetKerning(86), 1.5f) << space;
        EXPECT_TRUE(spaceless->HasChar(space));
        EXPECT_EQ(spaceless->GetCharInfo(space, true).xAdvance, 0.0f);
    }
    // A missing glyph is the all-zero record; nothing replaces it unless asked for.
    EXPECT_EQ(spaced->GetCharInfo(126, true).xAdvance, 0.0f);
    EXPECT_EQ(spaced->GetReplacementCodePoint(), 0u);
}

TEST_F(FontManagerTest, ReplacesMissingGlyphsWhenSwitchedOn)
{
    // The replacement is the white square, U+25A1; its advance of 11 distinguishes it from the
    // default 7.
    WriteFnt("squares", Fnt("", Char(65) + Char(0x25A1, 11)));
    fonts.SetSubstituteMissingGlyphs(true);
    const auto font = fonts.AddFont(Info("squares", "squares"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->GetCharInfo(126, true).xAdvance, 11.0f);
    // False asks for the glyph as it is, so even with replacement switched on the all-zero record
    // comes back.
    EXPECT_EQ(font->GetCharInfo(126, false).xAdvance, 0.0f);
}

TEST_F(FontManagerTest, RefusesBrokenDefinitions)
{
    struct Case
    {
        const char* file;
        std::string text;
        const char* message;
    } cases[] = {
        {"sdf_word", Fnt("sdf=\"yes\"", Char(65)), "Failed to parse font XML:"},
        {"no_advance",
         Fnt("", "<char id=\"65\" x=\"0\" y=\"0\" width=\"1\" height=\"1\" xoffset=\"0\" yoffset=\"0\"/>"),
         "xadvance"},
        {"no_common", "<font><info face=\"f\" size=\"1\"/><pages/><chars/></font>", "common"},
        {"not_xml", "<font", "Failed to parse font XML:"},
    };
    for (const Case& c : cases)
    {
        // A fresh capture for each case keeps a message from an earlier one from satisfying the
        // check.
        LogCapture log;
        WriteFnt(c.file, c.text);
        EXPECT_EQ(fonts.AddFont(Info(c.file, c.file)), nullptr) << c.file;
        EXPECT_TRUE(log.Contains(c.message)) << c.file;
        EXPECT_TRUE(log.Contains("Failed to import font definition '" + std::string(c.file) + "' for font '" +
                                 c.file + "'"));
    }
    LogCapture log;
    EXPECT_EQ(fonts.AddFont(Info("nowhere", "nowhere")), nullptr);
    EXPECT_TRUE(log.Contains("Unable to find font file nowhere"));
    // Lookups of a font that failed to load are harmless: null, -1 for reference counts and an
    // empty texture name.
    EXPECT_EQ(fonts.GetFont("nowhere"), nullptr);
    EXPECT_TRUE(log.Contains("Couldn't find font 'nowhere' in map"));
    EXPECT_EQ(fonts.AddFontReference("nowhere"), -1);
    EXPECT_EQ(fonts.RemoveFontReference("nowhere"), -1);
    EXPECT_EQ(fonts.GetFontTextureName("nowhere"), "");

    // A file without pages is accepted; its font has no atlas and no line height.
    WriteFnt("pageless",
             "<font><info face=\"f\" size=\"1\"/><common lineHeight=\"9\" scaleW=\"1\" scaleH=\"1\"/>"
             "<pages/><chars>" +
                 Char(65) + "</chars></font>");
    const auto pageless = fonts.AddFont(Info("pageless", "pageless"));
    ASSERT_NE(pageless, nullptr);
    // The definition's line height is 9, but without a page the font reports 0.
    EXPECT_EQ(pageless->GetLineHeight(), 0.0f);
    EXPECT_EQ(fonts.GetFontTextureName("pageless"), "");
}

TEST_F(FontManagerTest, AbsurdValuesRefuseTheFileOrTheEntry)
{
    // Varies the common element alone, so a refusal can be blamed on its values.
    auto withCommon = [](const std::string& common)
    {
        return "<font><info face=\"f\" size=\"10\"/><common " + common +
               "/><pages><page id=\"0\" file=\"page.png\"/></pages><chars>" + Char(65) + "</chars></font>";
    };
    // Covers a line height that is far too large or negative, an atlas width of zero, which
    // texture coordinates could not be divided by, and an immense atlas height.
    const struct
    {
        const char* file;
        std::string text;
    } refused[] = {
        {"tall", withCommon(R"(lineHeight="1e9" scaleW="64" scaleH="32")")},
        {"negative", withCommon(R"(lineHeight="-12" scaleW="64" scaleH="32")")},
        {"flat", withCommon(R"(lineHeight="12" scaleW="0" scaleH="32")")},
        {"vast", withCommon(R"(lineHeight="12" scaleW="64" scaleH="1e30")")},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.file);
        LogCapture log;
        WriteFnt(c.file, c.text);
        EXPECT_EQ(fonts.AddFont(Info(c.file, c.file)), nullptr);
        EXPECT_TRUE(log.Contains("is absurd"));
    }

    // Entries: each bad one is left out with a line, the rest of the file loads.
    const std::string glyph = R"( x="8" y="4" width="16" height="8" xoffset="1" yoffset="2" xadvance="7")";
    // Of three page entries just the first survives: id 7 is beyond the count and the second 0 is
    // a repeat. Glyphs 66 and 67 name pages that don't exist, 68 ends at x = 60 + 16 = 76 in an
    // atlas 64 wide, 69 starts above it, 70 has an absurd advance and 71 a negative width. Glyphs
    // 65 and 72 remain.
    const std::string text =
        "<font><info face=\"f\" size=\"10\"/><common lineHeight=\"12\" scaleW=\"64\" scaleH=\"32\"/><pages>"
        "<page id=\"0\" file=\"page.png\"/><page id=\"7\" file=\"page.png\"/><page id=\"0\" "
        "file=\"page.png\"/>"
        "</pages><chars>" +
        Char(65) + "<char id=\"66\" page=\"1\"" + glyph + "/><char id=\"67\" page=\"-1\"" + glyph + "/>" +
        R"(<char id="68" x="60" y="0" width="16" height="8" xoffset="0" yoffset="0" xadvance="7"/>)" +
        R"(<char id="69" x="0" y="-1" width="16" height="8" xoffset="0" yoffset="0" xadvance="7"/>)" +
        R"(<char id="70" x="0" y="0" width="16" height="8" xoffset="0" yoffset="0" xadvance="1e9"/>)" +
        R"(<char id="71" x="0" y="0" width="-2" height="8" xoffset="0" yoffset="0" xadvance="7"/>)" +
        "<char id=\"72\" page=\"0\"" + glyph +
        "/></chars><kernings><kerning first=\"65\" second=\"72\" amount=\"-1e9\"/>"
        "<kerning first=\"72\" second=\"65\" amount=\"-1\"/></kernings></font>";
    LogCapture log;
    WriteFnt("mixed", text);
    const auto font = fonts.AddFont(Info("mixed", "mixed"));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->HasChar(65));
    EXPECT_TRUE(font->HasChar(72));
    for (uint32_t left : {66u, 67u, 68u, 69u, 70u, 71u})
        EXPECT_FALSE(font->HasChar(left)) << left;
    // The absurd 65-72 pair is dropped and reads as 0, while the reverse pair 72-65 keeps its -1.
    EXPECT_EQ(font->GetCharInfo(72, false).GetKerning(65), 0.0f);
    EXPECT_EQ(font->GetCharInfo(65, false).GetKerning(72), -1.0f);
    EXPECT_TRUE(log.Contains("Font page id 7 is out of range or repeated for 3 pages; left out"));
    EXPECT_TRUE(log.Contains("Font page id 0 is out of range or repeated"));
    EXPECT_TRUE(log.Contains("Font glyph 66 is on page 1, which the font does not have; left out"));
    EXPECT_TRUE(log.Contains("Font glyph 68 lies outside its 64 x 32 atlas"));
    EXPECT_TRUE(log.Contains("Font kerning 65-72 of -1e+09 is absurd; left out"));
}

TEST_F(FontManagerTest, AtlasesLoadWhileUsedAndUnloadWhenNoFontNeedsThem)
{
    fonts.SetLocalisedFonts({Info("a", "boxes"), Info("b", "boxes")});
    Reset();
    // Releasing a font that was not yet used reports so and must not unload the atlas.
    EXPECT_EQ(fonts.RemoveFontReference("a"), CReferenceCounted::NeverUsed);
    EXPECT_TRUE(TextureCommands().empty());

    EXPECT_EQ(fonts.AddFontReference("a"), 1);
    EXPECT_EQ(fonts.AddFontReference("a"), 2);
    EXPECT_EQ(fonts.AddFontReference("b"), 1);
    using Commands = std::vector<std::pair<int32_t, std::string>>;
    // Three references through two fonts cause a single load, as both fonts use one atlas.
    EXPECT_EQ(TextureCommands(), (Commands{{TC_LOAD_TEXTURE, "boxes"}}));
    Reset();
    EXPECT_EQ(fonts.RemoveFontReference("a"), 1);
    EXPECT_EQ(fonts.RemoveFontReference("a"), 0);
    EXPECT_TRUE(TextureCommands().empty()); // "b" still uses the shared atlas
    EXPECT_EQ(fonts.RemoveFontReference("b"), 0);
    EXPECT_EQ(TextureCommands(), (Commands{{TC_UNLOAD_TEXTURE, "boxes"}}));
    // One release too many stays at 0 instead of going negative.
    EXPECT_EQ(fonts.RemoveFontReference("b"), 0);
}

TEST_F(FontManagerTest, FontsSharingAFileShareItsDefinitionAndFirstGrayFlag)
{
    fonts.SetLocalisedFonts({Info("grey", "boxes", true), Info("colour", "boxes", false)});
    EXPECT_EQ(fonts.GetFont("grey")->GetDefinition(), fonts.GetFont("colour")->GetDefinition());
    // The grey font came first and settled the atlas format; the colour font found the definition
    // already there, so its own flag had no effect.
    EXPECT_EQ(textures.GetTexture("boxes")->m_targetFormat, PIXEL_FORMAT_GA_88_PreMult);
}

TEST_F(FontManagerTest, ALanguageChangeUpdatesFontsInPlaceAndAFailedReimportKeepsThem)
{
    SLocalisedFontInfo info = Info("title", "boxes");
    fonts.SetLocalisedFonts({info});
    const std::shared_ptr<CFont> title = fonts.GetFont("title");
    ASSERT_NE(title, nullptr);

    info.scale = 2.0f;
    info.outline = true;
    info.outlineColour = CRGBA(1, 2, 3, 4);
    fonts.SetLocalisedFonts({info});
    // The same object is updated, so code that holds the pointer sees the new language's settings
    // without asking again.
    EXPECT_EQ(fonts.GetFont("title"), title);
    EXPECT_EQ(title->GetScale(), 2.0f);
    EXPECT_TRUE(title->HasOutline());
    EXPECT_EQ(title->GetOutlineColour(), CRGBA(1, 2, 3, 4));
    // The layout height follows the new scale: 20 * 2 = 40.
    EXPECT_EQ(title->GetLineHeight(), 40.0f);

    // The file breaks: the font keeps its glyphs and settings.
    LogCapture log;
    WriteFnt("boxes", "<font>");
    info.scale = 3.0f;
    // The definition is read again although the font exists, which is how the broken file comes to
    // light. The scale of 3 is discarded along with it.
    fonts.SetLocalisedFonts({info});
    EXPECT_TRUE(log.Contains("Failed to import font definition 'boxes' for font 'title'"));
    EXPECT_EQ(title->GetScale(), 2.0f);
    EXPECT_EQ(title->GetCharInfo(65, true).xAdvance, STestFont::Advance);
}
