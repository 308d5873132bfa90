#include "Support/PngImage.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

// The shipped game needs nothing but its data archive: the text demo, started on an asset root
// holding only the archive, draws its labels from the archive's fonts. On the synthetic clock the
// frames spent loading are not counted, so an early capture shows the screen however slowly the
// machine loads it.
TEST(Launcher, ShowsTextFromTheDataArchiveAlone)
{
    TempFolder root;
    std::filesystem::create_directories(root / "Assets");
    const std::filesystem::path archive = std::filesystem::path(SKYRALLY_ASSET_ROOT) / "Assets/ZLT5.jet";
    std::filesystem::copy_file(archive, root / "Assets/ZLT5.jet");
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);

    const std::string capture = root / "text.png";
    ASSERT_EQ(
        RunProgram({SKYRALLY_LAUNCHER, "--headless", "--size", "568x320", "--asset-root", root.Path(),
                    "--demo", "text", "--fixed-dt", "0.02", "--frames", "4", "--capture", "3:" + capture},
                   root.Path()),
        0);
    PngImage image;
    ASSERT_TRUE(image.Load(capture));
    ASSERT_EQ(image.width, 568u);
    // The dark bitmap label in the top left corner, on pale paper.
    EXPECT_GT(image.CountDark(0, 0, 200, 40, 90), 100);
    EXPECT_EQ(image.CountDark(200, 290, 260, 320, 90), 0);
}

// A data archive of zero bytes is no archive: the launcher refuses to start and names it.
TEST(Launcher, RefusesAnEmptyDataArchiveByName)
{
    TempFolder root;
    root.Write("Assets/ZLT5.jet", "");
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);

    EXPECT_NE(RunProgram({SKYRALLY_LAUNCHER, "--headless", "--asset-root", root.Path(), "--frames", "2"},
                         root.Path()),
              0);
    const std::string log = root.Read("cache/skyrally/skyrally.log");
    const std::string archive = root / "Assets/ZLT5.jet";
    EXPECT_NE(log.find("Couldn't load zip file at " + archive), std::string::npos) << log;
    EXPECT_NE(log.find("Cannot open the data archive '" + archive + "'"), std::string::npos) << log;
}

// A link given on the command line reaches the game as the opened link, and the log names it
// without its query; the launch leaves the cache folder's log and no crash log.
TEST(Launcher, TakesTheLinkItWasOpenedWith)
{
    TempFolder root;
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    setenv("ALSOFT_DRIVERS", "null", 1);
    ASSERT_EQ(RunProgram({SKYRALLY_LAUNCHER, "--headless", "--size", "568x320", "--frames", "2",
                          "skyrally://open/shop?token=hidden"},
                         root.Path()),
              0);
    const std::string log = root.Read("cache/skyrally/skyrally.log");
    EXPECT_NE(log.find("url: skyrally://open/shop\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("hidden"), std::string::npos) << log;
    EXPECT_FALSE(root.Exists("cache/skyrally/crash.log"));
}
