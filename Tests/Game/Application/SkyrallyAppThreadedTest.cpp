#include "BaseApplication/LegacyFeatures.h"
#include "Game/Application/GameSystemPointers.h"
#include "Game/Application/SkyrallyGame.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "IO/File/BaseFileIO.h"
#include "Platform/Core.h"
#include "Support/LogCapture.h"
#include "Support/ProfileFixtures.h"
#include "Support/TempFolder.h"
#include "Support/TestFileIO.h"
#include "Utilities/JSON/JSONWrapper.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

TEST(SkyrallyGame, SetsTheEngineSwitchesItNeeds)
{
    LegacyFeatures::ResetAll();
    {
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
        std::ofstream(cached) << "{}";
    }
    EXPECT_TRUE(game.m_pFileIO->FileExists("Assets/JSON/override-test.json", game.m_pFileIO->AssetPolicy));
    LegacyFeatures::ResetAll();
}

TEST(SkyrallyGame, StartUpOpensTheProfileAndTheFramesSaveIt)
{
    TestFileIO t; // the game's documents folder, inside a temporary folder
    CSyntheticClock clock(100.0);
    auto tokensInFile = [&]
    { return CJSONWrapper(t.io.get()).ReadObject("Profile.save", true).at("Tokens").get_uint64(); };
    {
        CSkyrallyGame game;
        game.m_version.SetNumber(10203);
        game.SetAssetRoot(TestPackFolder());
        game.PreInit();
        ASSERT_TRUE(game.Initialise());
        CPlayerProfileV1* profile = game.GetSystemPointers()->m_pPlayerProfile;
        EXPECT_EQ(profile->m_pSystemPointers, game.GetSystemPointers());
        EXPECT_EQ(profile->m_fileName, "Profile.save");
        EXPECT_TRUE(profile->m_bFreshProfile);
        EXPECT_EQ(profile->VersionMajor * 10000 + profile->VersionMinor * 100 + profile->VersionPatch, 10203);
        EXPECT_EQ(profile->RankProgress.levelEnd, 100.0); // the test pack's rank table

        // Start-up saved the language it took from the device: the next save waits for its second.
        clock.Advance(1.5);
        profile->Tokens = 1;
        game.m_bSaveProfile = true;
        game.Process();
        EXPECT_FALSE(game.m_bSaveProfile);
        EXPECT_EQ(tokensInFile(), 1u);
        // A second save in the same second waits for a frame past it.
        profile->Tokens = 2;
        game.m_bSaveProfile = true;
        game.Process();
        EXPECT_EQ(tokensInFile(), 1u);
        clock.Advance(1.5);
        game.Process();
        EXPECT_EQ(tokensInFile(), 2u);
        // Going to the background writes at once.
        profile->Tokens = 3;
        game.EnterBackground();
        EXPECT_EQ(tokensInFile(), 3u);
        // So does quitting with a save still waiting.
        profile->Tokens = 4;
        game.m_bSaveProfile = true;
        game.Process();
        EXPECT_EQ(tokensInFile(), 3u);
    }
    EXPECT_EQ(tokensInFile(), 4u);

    CSkyrallyGame next;
    next.SetAssetRoot(TestPackFolder());
    next.PreInit();
    ASSERT_TRUE(next.Initialise());
    EXPECT_FALSE(next.GetSystemPointers()->m_pPlayerProfile->m_bFreshProfile);
    EXPECT_EQ(next.GetSystemPointers()->m_pPlayerProfile->Tokens, 4u);
    LegacyFeatures::ResetAll();
}
