/*
 * Builds a small asset folder with two sprite sheets and runs the application's sprite set-up over
 * it. The fixture writes the files and points the application at them; each test then adds or
 * omits a bundle list and calls SetupSprites. Results are read from the texture manager and from
 * the captured log.
 */
#include "BaseApplication/App.h"
#include "Graphics/Management/TextureManager.h"
#include "Support/LogCapture.h"
#include "Support/SheetFixture.h"

#include <gtest/gtest.h>

namespace
{
class SpritesApp : public CApp
{
public:
    std::string GetGameCode() const override { return "test"; }
};

// The application's sprite set-up over an asset root made at test time.
class AppSpritesTest : public testing::Test
{
protected:
    AppSpritesTest()
    {
        // Both sheets are written, but SpriteInfo.xml names only "main", so "extra" can be found
        // only through a bundle.
        for (const char* sheet : {"main", "extra"})
        {
            sheets.Image(std::string("Low/") + sheet + ".png", 8, 8, CRGBA(1, 2, 3, 255));
            sheets.Sheet("Low", sheet, "png", 8, 8, R"(<Cell name="dot" x="0" y="0" w="4" h="4"/>)");
        }
        sheets.Xml("SpriteInfo.xml",
                   R"(<SpriteInformation><SpriteInfoXml name="main"/></SpriteInformation>)");
        app.SetAssetRoot(files.folder / "assets");
        app.PreInit();
    }

    // Declaration order matters: sheets is built from files, and the application is destroyed
    // before files is.
    ScopedQuality quality{QUALITY_LOW};
    TestFileIO files;
    SheetWriter sheets{files};
    SpritesApp app;
    LogCapture log;
};
} // namespace

TEST_F(AppSpritesTest, BundlesBringTheirSheetsAndTheStartUpSheetsFollow)
{
    // A copied bundle (no archive) whose sheet lies loose still counts; a name that would leave
    // the bundle folder is refused.
    files.folder.Write("assets/AssetBundles/packages.json",
                       R"({"packages": ["extra.v2.zip", "../away.zip"]})");
    // The bundle "extra.v2.zip" is matched with this file, so ".v2.zip" plays no part in the
    // lookup.
    sheets.Xml("extra_SpriteInfo.xml",
               R"(<SpriteInformation><SpriteInfoXml name="extra"/></SpriteInformation>)");
    app.SetupSprites();
    EXPECT_TRUE(app.m_pTextureManager->SpriteExists("extra", "dot"));
    EXPECT_TRUE(app.m_pTextureManager->SpriteExists("main", "dot"));
    // The missing archive is logged, yet the sheet of that bundle was loaded all the same.
    EXPECT_TRUE(log.Contains("Failed to load AssetBundle archive at:"));
    EXPECT_TRUE(log.Contains("AssetBundle name '../away.zip' is not a plain file name; skipped"));
}

TEST_F(AppSpritesTest, WithoutABundleListTheStartUpSheetsStillLoad)
{
    // No packages.json has been written yet, so the log mentions it while "main" still loads.
    app.SetupSprites();
    EXPECT_TRUE(app.m_pTextureManager->SpriteExists("main", "dot"));
    EXPECT_TRUE(log.Contains("packages"));

    // The second set-up on the same application finds a list, but there is no sprite info file for
    // "lonely".
    files.folder.Write("assets/AssetBundles/packages.json", R"({"packages": ["lonely.zip"]})");
    app.SetupSprites();
    EXPECT_TRUE(log.Contains("has no sprite info file"));
}
