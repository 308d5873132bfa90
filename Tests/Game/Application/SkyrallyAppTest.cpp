/*
 * Checks a CSkyrallyGame from construction to start-up: which LegacyFeatures switches it leaves
 * behind, how their lock refuses a change, and that Initialise() fails until the data archive can
 * be opened. The switches are global state that outlives a game, so the tests reset them before or
 * after their work. A start-up needs SetAssetRoot(), PreInit() and Initialise() in that order.
 */
#include "BaseApplication/LegacyFeatures.h"
#include "Game/Application/SkyrallyGame.h"
#include "IO/File/BaseFileIO.h"
#include "Support/LogCapture.h"
#include "Support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

TEST(SkyrallyGame, SetsTheEngineSwitchesItNeeds)
{
    LegacyFeatures::ResetAll();
    {
        // The inner block ends the game before the switches are read, so the values checked must
        // outlast the object.
        CSkyrallyGame game;
        EXPECT_EQ(game.GetGameCode(), "zlt5");
    }
    EXPECT_TRUE(LegacyFeatures::UseLegacyNetworking());
    EXPECT_FALSE(LegacyFeatures::UseTransitionalNetworkQueue());
    EXPECT_FALSE(LegacyFeatures::BackButtonInInputOrder());
    EXPECT_FALSE(LegacyFeatures::RecursiveScreenFlags());
    EXPECT_TRUE(LegacyFeatures::DrawOnlyIfAncestorsVisible());
    EXPECT_FALSE(LegacyFeatures::AnimationTimelineWarnings());
    EXPECT_TRUE(LegacyFeatures::UseLegacyTextWrapping());
    EXPECT_FALSE(LegacyFeatures::FloorTextOffset());
    EXPECT_EQ(LegacyFeatures::MatchmakingServerProfile(), 1);
    EXPECT_TRUE(LegacyFeatures::StripAnalyticsKeyUnderscores());
    LegacyFeatures::ResetAll();
}

TEST(SkyrallyGame, LockedSwitchesRefuseChanges)
{
    LegacyFeatures::ResetAll();
    LogCapture capture;
    LegacyFeatures::SetLocked(true);
    LegacyFeatures::UseLegacyNetworking.Set(true);
    LegacyFeatures::SetLocked(false);
    EXPECT_FALSE(LegacyFeatures::UseLegacyNetworking());
    EXPECT_TRUE(capture.Contains("Tried to change locked legacy features"));
}

TEST(SkyrallyGame, StartsOnlyWithItsDataArchive)
{
    TempFolder root;
    TempFolder home;
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    {
        LogCapture capture;
        CSkyrallyGame game;
        game.SetAssetRoot(root.Path());
        game.PreInit();
        EXPECT_FALSE(game.Initialise());
        EXPECT_TRUE(capture.Contains("Cannot open the data archive"));
    }
    root.Write("Assets/JSON/hello.json", "{\"hello\":1}");
    CSkyrallyGame game;
    game.SetAssetRoot(root.Path());
    game.PreInit();
    // The password comes from the game's own file layer, so the archive can be built after
    // PreInit() but must exist before Initialise(). Zipping from the root folder gives entries
    // that begin with "Assets/", the same paths the game asks for.
    ASSERT_EQ(RunProgram({"zip", "-q", "-r", "-P", game.m_pFileIO->GetArchivePassword(), "Assets/ZLT5.jet",
                          "Assets"},
                         root.Path()),
              0);
    std::filesystem::remove_all(root / "Assets/JSON");
    ASSERT_TRUE(game.Initialise());
    // The loose file is gone: it is read from the archive.
    EXPECT_TRUE(game.m_pFileIO->FileExists("Assets/JSON/hello.json", game.m_pFileIO->AssetPolicy));
    // A download in the cache folder overrides the shipped file.
    const std::string cached =
        game.m_pFileIO->GetFullPath(eFileLocation::Cache, "Assets/JSON/override-test.json");
    std::filesystem::create_directories(std::filesystem::path(cached).parent_path());
    {
        // The unnamed stream closes at the end of the statement, so the file is complete before
        // the check below.
        std::ofstream(cached) << "{}";
    }
    EXPECT_TRUE(game.m_pFileIO->FileExists("Assets/JSON/override-test.json", game.m_pFileIO->AssetPolicy));
    LegacyFeatures::ResetAll();
}
