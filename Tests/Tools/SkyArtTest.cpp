/*
 * Tests the art tool from the colour palette up to the finished files. Recipes are JSON text that
 * ParseRecipe turns into shapes with the help of a palette and shared parts; PackSheet paints a
 * sheet's recipes onto one page, and SheetXml describes where each sprite landed. BuildArt does
 * this for a whole folder and every size class, and WritePicture draws a single recipe at several
 * sizes. The early tests work in memory and look at single pixels, the later ones write to
 * temporary folders, and the last two compare fresh drawings with the published pictures byte by
 * byte.
 */
#include "skyart/SkyArt.h"

#include "BuildPaths.h"
#include "Support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <tuple>

namespace
{
const char* PaletteJson = R"({"ink": "#2B2233", "ui_red": "#E5483D", "white": "#FFFFFF", "grey": "#808080",
                              "ui_grey": "#AFAFAF"})";

CPalette TestPalette()
{
    return CPalette::Parse(PaletteJson);
}

// Returns the exception's text, or an empty string when nothing was thrown, so a test can ask in
// one line whether and why a call failed. An exception not derived from std::exception passes
// through and fails the test.
std::string ErrorOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "";
}

// Pixels lie row by row with four bytes each, in the order red, green, blue, alpha: (2, 2) in an
// image 10 wide starts at byte (2 * 10 + 2) * 4 = 88. The cast keeps the product out of 32 bits.
// Coordinates are not checked, and the pointer lasts as long as the image's buffer.
const uint8_t* PixelAt(const SImage& image, uint32_t x, uint32_t y)
{
    return &image.rgba[(size_t(y) * image.width + x) * 4];
}
} // namespace

TEST(SkyArt, PaletteResolvesNamesWithLightnessAndOpacity)
{
    const CPalette palette = TestPalette();
    const SColour red = palette.Resolve("ui_red");
    EXPECT_NEAR(red.r, 0xE5 / 255.0, 1e-9);
    EXPECT_EQ(red.a, 1.0);

    // The percentage is added to the channel, not taken of it: grey is 128 / 255, about 0.502, and
    // +10% gives 0.602 where a relative step would give 0.552.
    const SColour grey = palette.Resolve("grey"), lighter = palette.Resolve("grey+10%");
    EXPECT_NEAR(lighter.r - grey.r, 0.10, 1e-9);
    EXPECT_NEAR(palette.Resolve("grey-20%").g, grey.g - 0.20, 1e-9);
    EXPECT_NEAR(palette.Resolve("ink@0.22").a, 0.22, 1e-12);
    // Both suffixes may be used together, lightness first and then opacity.
    EXPECT_NEAR(palette.Resolve("grey+10%@0.5").r, lighter.r, 1e-12);

    // In order: an unknown name, an opacity above 1, an opacity that is no number, a step without
    // its percent sign, a percent sign without a number, and a raw colour where a palette name is
    // required.
    for (const char* bad : {"magenta", "ink@2", "ink@x", "ink+10", "ink+%", "#FF0000"})
        EXPECT_FALSE(ErrorOf([&] { palette.Resolve(bad); }).empty()) << bad;
    EXPECT_FALSE(ErrorOf([] { CPalette::Parse(R"({"ink": "2B2233"})"); }).empty());
}

TEST(SkyArt, RecipeErrorsNameTheRecipeAndTheProblem)
{
    const CPalette palette = TestPalette();
    struct Case
    {
        const char* json;
        const char* expected;
    };
    // Covers a missing size, an unknown shape, a circle without radius, an unknown colour, an
    // unknown path command, missing shapes, a frame count of 0 and an "extrude" that is a number
    // instead of a flag.
    const Case cases[] = {
        {R"({"shapes": []})", "\"size\""},
        {R"({"size": [10, 10], "shapes": [{"blob": 1}]})", "a shape needs"},
        {R"({"size": [10, 10], "shapes": [{"circle": [5, 5]}]})", "\"circle\""},
        {R"({"size": [10, 10], "shapes": [{"circle": [5, 5, 4], "fill": "teal"}]})", "teal"},
        {R"({"size": [10, 10], "shapes": [{"path": [["Q", 1, 2]]}]})", "\"Q\""},
        {R"({"size": [10, 10]})", "needs \"shapes\""},
        {R"({"size": [10, 10], "shapes": [{"circle": [5, 5, 4]}], "frames": {"count": 0}})", "count"},
        {R"({"size": [10, 10], "shapes": [{"circle": [5, 5, 4]}], "extrude": 1})", "\"extrude\""},
    };
    for (const Case& c : cases)
    {
        // Both parts are needed in the message: the recipe's name finds the file among many, the
        // other text finds the fault inside it.
        const std::string error = ErrorOf([&] { ParseRecipe("thing", c.json, palette); });
        EXPECT_NE(error.find("recipe 'thing'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

// A part draws where it is used, with the colours "with" gives it, passed on to the parts it uses.
TEST(SkyArt, PartsDrawWithTheColoursTheirUseGives)
{
    const CPalette palette = TestPalette();
    // "pair" draws "dot" twice. The first use gives no colours, so the dot takes the tint that
    // "pair" itself was given; the second sets the tint from $edge at half opacity and moves the
    // dot 6 to the right. "loop" uses itself and serves the depth check below.
    const tPartLibrary parts = {
        {"dot", R"({"shapes": [{"rrect": [0, 0, 4, 4, 0], "fill": "$tint"}]})"},
        {"pair", R"({"shapes": [{"use": "dot"}, {"use": "dot", "with": {"tint": "$edge@0.5"},
                                  "transform": {"translate": [6, 0]}}]})"},
        {"loop", R"({"shapes": [{"use": "loop"}]})"},
    };
    const SRecipe recipe = ParseRecipe(
        "twins",
        R"({"size": [10, 4], "shapes": [{"use": "pair", "with": {"tint": "ui_red", "edge": "white"}}]})",
        palette, parts);
    // At scale 1.0 a pixel is one recipe unit: the left dot covers x 0 to 3, the right one x 6 to
    // 9, and x 5 lies in the gap between them.
    const SImage image = PaintRecipe(recipe, 0, 1.0);
    const uint8_t* left = PixelAt(image, 2, 2);
    EXPECT_EQ(left[0], 0xE5);
    EXPECT_EQ(left[3], 255);
    const uint8_t* right = PixelAt(image, 8, 2);
    // The colour stays at full 255 while the alpha is about half, 0.5 * 255 = 127.5, so the image
    // does not hold colours multiplied by their alpha.
    EXPECT_EQ(right[0], 255);
    EXPECT_NEAR(right[3], 128, 1);
    EXPECT_EQ(PixelAt(image, 5, 2)[3], 0);

    struct Case
    {
        const char* json;
        const char* expected;
    };
    // These faults come up in ParseRecipe, before anything is painted. A part that uses itself is
    // stopped by a limit on the depth.
    const Case cases[] = {
        {R"({"size": [4, 4], "shapes": [{"use": "none"}]})", "no part named \"none\""},
        {R"({"size": [4, 4], "shapes": [{"use": "dot"}]})", "no value for $tint"},
        {R"({"size": [4, 4], "shapes": [{"use": "dot", "with": {"tint": "teal"}}]})", "teal"},
        {R"({"size": [4, 4], "shapes": [{"use": "loop"}]})", "deeper than"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        const std::string error = ErrorOf([&] { ParseRecipe("user", c.json, palette, parts); });
        EXPECT_NE(error.find("recipe 'user'"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
}

TEST(SkyArt, PacksSheetsWithoutOverlapAndDrawsAtTheClassScale)
{
    const CPalette palette = TestPalette();
    SSheet sheet;
    sheet.name = "test";
    sheet.recipes.push_back(ParseRecipe(
        "block", R"({"size": [30, 20], "shapes": [{"rrect": [0, 0, 30, 20, 0], "fill": "ui_red"}]})",
        palette));
    // Three frames take three places on the page, so the sheet has 1 + 3 + 1 = 5 placements from
    // three recipes.
    sheet.recipes.push_back(
        ParseRecipe("spin", R"({"size": [16, 16], "frames": {"count": 3, "length": 0.25, "rotate": 90},
        "shapes": [{"rrect": [0, 0, 8, 8, 0], "fill": "white"}]})",
                    palette));
    sheet.recipes.push_back(ParseRecipe("todo", R"({"size": [40, 20], "placeholder": true})", palette));

    const SPackedPage page = PackSheet(sheet, HighClass);
    // n & (n - 1) clears the lowest set bit and leaves 0 for a power of two: 64 & 63 is 0, 96 & 95
    // is 64. Zero would pass as well, but the bounds checked below rule it out.
    EXPECT_EQ(page.image.width & (page.image.width - 1), 0u) << "power of two";
    EXPECT_EQ(page.image.height & (page.image.height - 1), 0u) << "power of two";
    ASSERT_EQ(page.placements.size(), 5u);
    for (size_t i = 0; i < page.placements.size(); ++i)
    {
        const SPlacement& a = page.placements[i];
        // Each sprite keeps a ring of 2 pixels around it, which must still lie on the page.
        EXPECT_LE(a.x + a.width + 2, page.image.width);
        EXPECT_LE(a.y + a.height + 2, page.image.height);
        for (size_t j = i + 1; j < page.placements.size(); ++j)
        {
            const SPlacement& b = page.placements[j];
            // Two neighbours each need their own ring, so 2 + 2 = 4 pixels must separate them in
            // at least one direction. The gap is added on one side and never subtracted, which
            // keeps the unsigned numbers from wrapping.
            const bool apart = a.x + a.width + 4 <= b.x || b.x + b.width + 4 <= a.x ||
                               a.y + a.height + 4 <= b.y || b.y + b.height + 4 <= a.y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }

    const SPlacement& block = page.placements[0];
    EXPECT_EQ(block.width, 60u);
    EXPECT_EQ(block.height, 40u);
    const uint8_t* inside = PixelAt(page.image, block.x + 30, block.y + 20);
    EXPECT_EQ(inside[0], 0xE5);
    EXPECT_EQ(inside[3], 255);
    // The ring around a sprite is transparent but carries its colour.
    const uint8_t* outside = PixelAt(page.image, block.x - 1, block.y + 20);
    // Texture filtering at a sprite's edge mixes in the neighbouring texels. With the sprite's own
    // colour there, the edge fades out without a dark fringe.
    EXPECT_EQ(outside[3], 0);
    EXPECT_EQ(outside[0], 0xE5);

    // Frames turn and move the picture: the second frame of "spin" differs from the first.
    const SPlacement& first = page.placements[1];
    const SPlacement& second = page.placements[2];
    // The point 2 pixels in from the corner is about 1 recipe unit, inside the white square of the
    // first frame; once turned, the square no longer covers it the same way.
    EXPECT_NE(PixelAt(page.image, first.x + 2, first.y + 2)[3],
              PixelAt(page.image, second.x + 2, second.y + 2)[3]);

    // Frame names count from 1, so the third is spin_frame_3. A placeholder has no shapes but
    // still gets a cell with a position, marked as a placeholder.
    const std::string xml = SheetXml(sheet, page);
    EXPECT_NE(xml.find("<FrameInformation name=\"test\" type=\"png\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("<Animation name=\"spin\" loop=\"1\">"), std::string::npos) << xml;
    EXPECT_NE(xml.find("name=\"spin_frame_3\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("length=\"0.25\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("name=\"todo\" x=\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("placeholder=\"1\""), std::string::npos) << xml;
}

TEST(SkyArt, ExtrudedSpritesRepeatTheirEdgesIntoTheRing)
{
    const CPalette palette = TestPalette();
    SSheet sheet;
    sheet.name = "test";
    // Red on top, white below; a neighbour that is not extruded.
    sheet.recipes.push_back(ParseRecipe("strip", R"({"size": [8, 4], "extrude": true, "shapes": [
        {"rrect": [0, 0, 8, 2, 0], "fill": "ui_red"}, {"rrect": [0, 2, 8, 2, 0], "fill": "white"}]})",
                                        palette));
    sheet.recipes.push_back(ParseRecipe(
        "plain", R"({"size": [8, 4], "shapes": [{"rrect": [0, 0, 8, 4, 0], "fill": "ui_red"}]})", palette));
    const SPackedPage page = PackSheet(sheet, LowClass);
    ASSERT_EQ(page.placements.size(), 2u);

    const SPlacement& strip = page.placements[0];
    // The first entry spells out std::tuple because the type of the list is taken from it; the
    // others are plain braces. The points lie diagonally off the top left corner, 2 pixels right
    // of the top row, left of the bottom row and 2 pixels below it, so they reach both pixels of
    // the ring and one corner.
    for (const auto& [x, y, red] : {std::tuple{strip.x - 2, strip.y - 2, true},
                                    {strip.x + 8 + 1, strip.y, true},
                                    {strip.x - 1, strip.y + 3, false},
                                    {strip.x + 4, strip.y + 4 + 1, false}})
    {
        const uint8_t* pixel = PixelAt(page.image, x, y);
        EXPECT_EQ(pixel[3], 255) << x << "," << y;
        // The green channel tells the two colours apart best: 0x48 in ui_red against 0xFF in
        // white.
        EXPECT_EQ(pixel[1], red ? 0x48 : 0xFF) << x << "," << y;
    }
    const SPlacement& plain = page.placements[1];
    // Extruding belongs to the recipe, not the sheet: the neighbour on the same page keeps a
    // transparent ring.
    EXPECT_EQ(PixelAt(page.image, plain.x - 1, plain.y)[3], 0);
}

// Each cell names its longest run of rows opaque across its whole width, the row past the run last.
TEST(SkyArt, CellsNameTheirLongestRunOfOpaqueRows)
{
    const CPalette palette = TestPalette();
    SSheet sheet;
    sheet.name = "test";
    // "band" fills rows 2, 3 and 4, and the row past them is 5, hence "2 5". "two" has a run of
    // one row and a run of three, and the longer wins: "4 7". Half opacity does not count as
    // opaque, and a cell without such a row gets no attribute.
    const struct
    {
        const char* name;
        const char* shapes;
        const char* opaque;
    } cells[] = {
        {"band", R"([{"rrect": [0, 2, 8, 3, 0], "fill": "ui_red"}])", R"( opaque="2 5")"},
        {"two", R"([{"rrect": [0, 0, 8, 1, 0], "fill": "ink"}, {"rrect": [0, 4, 8, 3, 0], "fill": "ink"}])",
         R"( opaque="4 7")"},
        {"whole", R"([{"rrect": [0, 0, 8, 8, 0], "fill": "white"}])", R"( opaque="0 8")"},
        // One column short of the width: no row is opaque across it.
        {"narrow", R"([{"rrect": [0, 0, 7, 8, 0], "fill": "white"}])", nullptr},
        {"faint", R"([{"rrect": [0, 0, 8, 8, 0], "fill": "white", "alpha": 0.5}])", nullptr},
    };
    for (const auto& cell : cells)
        sheet.recipes.push_back(ParseRecipe(
            cell.name, std::string(R"({"size": [8, 8], "shapes": )") + cell.shapes + "}", palette));
    const std::string xml = SheetXml(sheet, PackSheet(sheet, LowClass));
    for (const auto& cell : cells)
    {
        const size_t start = xml.find(std::string("<Cell name=\"") + cell.name + "\"");
        // Stops the test here, since substr would throw on a start that was not found.
        ASSERT_NE(start, std::string::npos) << cell.name;
        // Cut at the end of the tag, so an attribute of the next cell cannot be taken for this
        // one's.
        const std::string line = xml.substr(start, xml.find("/>", start) - start);
        if (cell.opaque)
            EXPECT_NE(line.find(cell.opaque), std::string::npos) << line;
        else
            EXPECT_EQ(line.find("opaque"), std::string::npos) << line;
    }
}

TEST(SkyArt, RefusesASheetThatDoesNotFitAPage)
{
    const CPalette palette = TestPalette();
    SSheet sheet;
    sheet.name = "huge";
    // Placeholders take up their full size on the page, so no shapes are needed to fill it. The
    // error must tell the reader what to do, which is to split the sheet.
    for (int i = 0; i < 5; ++i)
        sheet.recipes.push_back(
            ParseRecipe("big" + std::to_string(i), R"({"size": [600, 600], "placeholder": true})", palette));
    EXPECT_NE(ErrorOf([&] { PackSheet(sheet, LowClass); }).find("split it"), std::string::npos);
}

TEST(SkyArt, BuildWritesEveryClassAndBothSheetLists)
{
    TempFolder folder;
    folder.Write("Art/palette.json", PaletteJson);
    // The two lists decide which output list names a sheet. "other" has no art folder here and
    // must still appear in the full list.
    folder.Write("Art/spriteinfo.json", R"({"SpriteInfo": ["boot"], "FullSpriteInfo": ["later", "other"]})");
    // The parts folder is no sheet; its drawings reach every sheet's recipes.
    folder.Write("Art/parts/box.part.json", R"({"shapes": [{"rrect": [0, 0, 8, 8, 2], "fill": "$face"}]})");
    folder.Write("Art/boot/a.recipe.json",
                 R"({"size": [8, 8], "shapes": [{"use": "box", "with": {"face": "ink"}}]})");
    folder.Write("Art/later/sheet.json", R"({"type": "jpng", "wrap": true})");
    folder.Write("Art/later/b.recipe.json", R"({"size": [8, 8], "placeholder": true})");
    // The result counts sheets, not files: "boot" and "later" make 2, although each is written for
    // two classes.
    EXPECT_EQ(BuildArt(folder / "Art", folder / "out", {LowClass, HighClass}), 2u);
    for (const char* file : {"Low/boot.png", "Low/boot.xml", "High/later.jpng", "High/later.xml",
                             "SpriteInfo.xml", "FullSpriteInfo.xml"})
        EXPECT_TRUE(folder.Exists(std::string("out/Assets/Textures/") + file)) << file;
    const std::string full = folder.Read("out/Assets/Textures/FullSpriteInfo.xml");
    // The wrap flag from sheet.json is passed on to the list entry, and a sheet without the flag
    // gets no such attribute.
    EXPECT_NE(full.find("<SpriteInfoXml name=\"later\" wrap=\"true\"/>"), std::string::npos) << full;
    EXPECT_NE(full.find("<SpriteInfoXml name=\"other\"/>"), std::string::npos) << full;

    // Recipes in a folder that neither list names are an error, and the message gives the folder's
    // name, so a forgotten list entry cannot go unnoticed.
    folder.Write("Art/unlisted/c.recipe.json", R"({"size": [8, 8], "placeholder": true})");
    EXPECT_NE(ErrorOf([&] { BuildArt(folder / "Art", folder / "out", {LowClass}); }).find("'unlisted'"),
              std::string::npos);
}

TEST(SkyArt, SpritesCarryTheirRecipesMilestoneOrTheirSheets)
{
    TempFolder folder;
    folder.Write("Art/palette.json", PaletteJson);
    folder.Write("Art/spriteinfo.json", R"({"SpriteInfo": ["menu"], "FullSpriteInfo": ["plain"]})");
    folder.Write("Art/menu/sheet.json", R"({"mark": "M4"})");
    // The recipe's own mark wins over the sheet's M4. The recipe after it has none and takes the
    // sheet's, and "plain" has no mark at either level, so none is written.
    folder.Write("Art/menu/early.recipe.json", R"({"size": [8, 8], "mark": "M1", "placeholder": true})");
    folder.Write("Art/menu/late.recipe.json", R"({"size": [8, 8], "placeholder": true})");
    folder.Write("Art/plain/free.recipe.json", R"({"size": [8, 8], "placeholder": true})");
    BuildArt(folder / "Art", folder / "out", {LowClass});
    const std::string menu = folder.Read("out/Assets/Textures/Low/menu.xml");
    // Returns the tag's text from the name on, or an empty string when the cell is missing, which
    // then fails the comparison below.
    const auto cellOf = [&](const std::string& name)
    {
        const size_t at = menu.find("name=\"" + name + "\"");
        return at == std::string::npos ? std::string() : menu.substr(at, menu.find("/>", at) - at);
    };
    EXPECT_NE(cellOf("early").find(R"(placeholder="1" mark="M1")"), std::string::npos) << menu;
    EXPECT_NE(cellOf("late").find(R"(placeholder="1" mark="M4")"), std::string::npos) << menu;
    EXPECT_EQ(folder.Read("out/Assets/Textures/Low/plain.xml").find("mark="), std::string::npos);

    // A mark must be one of the known texts in the right case; M6, a small m and a bare number are
    // refused while parsing.
    for (const char* mark : {R"("M6")", R"("m1")", "1"})
    {
        SCOPED_TRACE(mark);
        const std::string recipe =
            std::string(R"({"size": [8, 8], "placeholder": true, "mark": )") + mark + "}";
        EXPECT_NE(ErrorOf([&] { ParseRecipe("odd", recipe, TestPalette()); }).find("\"mark\""),
                  std::string::npos);
    }
}

TEST(SkyArt, AHolidayTwinIsTheSameSheetUnderTheSeasonsNameInTheSameList)
{
    TempFolder folder;
    folder.Write("Art/palette.json", PaletteJson);
    folder.Write("Art/spriteinfo.json", R"({"SpriteInfo": ["menu", "boot"], "FullSpriteInfo": []})");
    folder.Write("Art/menu/sheet.json", R"({"holiday_twin": true})");
    folder.Write("Art/menu/a.recipe.json",
                 R"({"size": [8, 8], "shapes": [{"rrect": [0, 0, 8, 8, 0], "fill": "ink"}]})");
    folder.Write("Art/boot/b.recipe.json", R"({"size": [8, 8], "placeholder": true})");
    BuildArt(folder / "Art", folder / "out", {LowClass});
    // The twin's picture is the same byte for byte; in its description the sheet's name changes
    // and the cell names stay, so a sprite is found under the same name in both.
    EXPECT_EQ(folder.Read("out/Assets/Textures/Low/menu_christmas.png"),
              folder.Read("out/Assets/Textures/Low/menu.png"));
    const std::string twin = folder.Read("out/Assets/Textures/Low/menu_christmas.xml");
    EXPECT_NE(twin.find(R"(<FrameInformation name="menu_christmas")"), std::string::npos) << twin;
    EXPECT_NE(twin.find(R"(<Cell name="a")"), std::string::npos) << twin;
    const std::string boot = folder.Read("out/Assets/Textures/SpriteInfo.xml");
    // The twin stands directly behind its own sheet and before the next one. The newline and
    // indent are part of the expected text, so a change to the list's layout also fails here.
    EXPECT_NE(
        boot.find("\"menu\"/>\n  <SpriteInfoXml name=\"menu_christmas\"/>\n  <SpriteInfoXml name=\"boot\""),
        std::string::npos)
        << boot;
    // A sheet that does not ask for a twin gets none.
    EXPECT_FALSE(folder.Exists("out/Assets/Textures/Low/boot_christmas.xml"));
}

// The local web services publish the sibling app's promotion picture drawn from its recipe; a
// changed recipe (or painter) needs the pictures drawn again:
//   skyart --picture Tools/TestServers/art/zlt6_promo.recipe.json Content/Art
//   Tools/TestServers/published/files/xpromo
TEST(SkyArt, ThePublishedPromotionPicturesAreWhatTheirRecipeDraws)
{
    const std::string source = SKYRALLY_SOURCE_DIR;
    TempFolder out;
    const std::vector<std::filesystem::path> files =
        WritePicture(source + "/Tools/TestServers/art/zlt6_promo.recipe.json", source + "/Content/Art",
                     out.Path(), PictureClasses);
    std::vector<std::string> names;
    for (const std::filesystem::path& file : files)
        names.push_back(file.filename().string());
    // WritePicture returns the files in the order of PictureClasses, and the size ends up in the
    // file name.
    EXPECT_EQ(names, (std::vector<std::string>{"zlt6_promo_LOW.png", "zlt6_promo_HIGH.png",
                                               "zlt6_promo_TABLET.png", "zlt6_promo_ULTRA.png"}));
    for (const std::filesystem::path& file : files)
    {
        // Binary mode keeps the bytes as they are on platforms that would otherwise convert line
        // ends.
        std::ifstream drawn(file, std::ios::binary);
        std::ifstream published(source + "/Tools/TestServers/published/files/xpromo/" +
                                    file.filename().string(),
                                std::ios::binary);
        std::stringstream drawnBytes, publishedBytes;
        drawnBytes << drawn.rdbuf();
        publishedBytes << published.rdbuf();
        // A file that cannot be opened reads as empty, and two empty texts would compare equal, so
        // the drawing must first be shown to have content.
        EXPECT_FALSE(drawnBytes.str().empty());
        // Compared inside EXPECT_TRUE so that a mismatch prints the short message and not the raw
        // bytes of two pictures.
        EXPECT_TRUE(drawnBytes.str() == publishedBytes.str())
            << file.filename() << " is not the recipe's drawing";
    }
}

// The local web services publish the news pictures in size folders, as the event news names them
// ("{{RES}}/news_boss.png"); a changed recipe needs them drawn again, for each recipe:
//   skyart --picture Tools/TestServers/art/news/<name>.recipe.json Content/Art
//   Tools/TestServers/published/files/news --size-folders
TEST(SkyArt, ThePublishedNewsPicturesAreWhatTheirRecipesDraw)
{
    const std::string source = SKYRALLY_SOURCE_DIR;
    for (const char* name : {"news_boss", "news_towers", "news_events"})
    {
        SCOPED_TRACE(name);
        TempFolder out;
        // With this layout the size becomes a folder and the file name stays the same for each
        // size, as in HIGH/news_boss.png.
        const std::vector<std::filesystem::path> files =
            WritePicture(source + "/Tools/TestServers/art/news/" + name + ".recipe.json", source + "/Content/Art",
                         out.Path(), PictureClasses, ePictureLayout::CapitalFolders);
        // Must stop the test when it fails, because files[1] is read after the loop.
        ASSERT_EQ(files.size(), 4u);
        for (const std::filesystem::path& file : files)
        {
            // The path below the output folder, size folder included, is also the path below the
            // published folder. Forward slashes make the comparison work on each platform.
            const std::string relative = std::filesystem::relative(file, out.Path()).generic_string();
            EXPECT_EQ(relative, file.parent_path().filename().string() + "/" + name + ".png");
            std::ifstream drawn(file, std::ios::binary);
            std::ifstream published(source + "/Tools/TestServers/published/files/news/" + relative, std::ios::binary);
            std::stringstream drawnBytes, publishedBytes;
            drawnBytes << drawn.rdbuf();
            publishedBytes << published.rdbuf();
            EXPECT_FALSE(drawnBytes.str().empty());
            EXPECT_TRUE(drawnBytes.str() == publishedBytes.str()) << relative << " is not the recipe's drawing";
        }
        EXPECT_EQ(files[1].parent_path().filename(), "HIGH");
    }
}
