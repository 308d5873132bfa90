/*
 * Runs whole launches of CSkyrallyGame and checks what they leave in the log, the analytics queue,
 * the saved profile and the game clock. Synthetic clocks replace real waiting, and a TestFileIO
 * fixture holds the documents folder, so a second game built while it lives finds the first one's
 * profile. Start-up happens inside the StartedGame constructor, so whatever should influence or
 * record it has to be declared earlier. The LegacyFeatures switches are global and are reset as
 * tests end.
 */
#include "BaseApplication/LegacyFeatures.h"
#include "Game/Application/SkyrallyGame.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "IO/File/BaseFileIO.h"
#include "Platform/Core.h"
#include "Support/AnalyticsRecorder.h"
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
    // The lock is released again before the check, since it is global too and would make later
    // changes fail. After ResetAll() the switch is false, so a false result shows that Set(true)
    // had no effect.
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
        EXPECT_EQ(game.GetSystemPointers(), nullptr);
        // A failed start leaves no system pointers, yet the frame functions may still be called.
        // They have to get through these frames without relying on anything Initialise() would
        // have built.
        for (int frame = 0; frame < 10; ++frame)
        {
            game.BeginFrame();
            game.Process();
            game.EndFrame();
        }
    }
    root.Write("Assets/JSON/hello.json", "{\"hello\":1}");
    CSkyrallyGame game;
    game.SetAssetRoot(root.Path());
    game.PreInit();
    ASSERT_EQ(RunProgram({"zip", "-q", "-r", "-P", game.m_pFileIO->GetArchivePassword(), "Assets/ZLT5.jet",
                          "Assets"},
                         root.Path()),
              0);
    // With the loose copy removed, the archive is the one place left under the asset root that can
    // satisfy the lookup.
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
    // Reads the count back from disk with a separate wrapper, so it shows what was written and not
    // what the profile holds in memory.
    auto tokensInFile = [&]
    { return CJSONWrapper(t.io.get()).ReadObject("Profile.save", true).at("Tokens").get_uint64(); };
    {
        CSkyrallyGame game;
        // Has to be set before Initialise(), which opens the profile that takes it over. The
        // number packs two digits per part: 10203 is 1 * 10000 + 2 * 100 + 3, so the profile
        // reports 1, 2 and 3.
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
        // The flag is a request: Process() clears it once it has written the file. The clock
        // stands at 101.5, past the second of the start-up save at 100.
        game.m_bSaveProfile = true;
        game.Process();
        EXPECT_FALSE(game.m_bSaveProfile);
        EXPECT_EQ(tokensInFile(), 1u);
        // A second save in the same second waits for a frame past it.
        profile->Tokens = 2;
        game.m_bSaveProfile = true;
        game.Process();
        EXPECT_EQ(tokensInFile(), 1u);
        // The clock moves from 101.5 to 103.0. The flag is not set again, so the write of 2 shows
        // that the postponed request was kept.
        clock.Advance(1.5);
        game.Process();
        EXPECT_EQ(tokensInFile(), 2u);
        // Going to the background writes at once.
        profile->Tokens = 3;
        game.EnterBackground();
        EXPECT_EQ(tokensInFile(), 3u);
        // So does quitting with a save still waiting.
        profile->Tokens = 4;
        // No time has passed since the write in EnterBackground(), so Process() holds this request
        // back and the file keeps 3 until the game's destructor writes 4.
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

namespace
{
// A game started on the test pack, with the documents folder of the fixture that holds it.
struct StartedGame
{
    // Keeps the result instead of asserting, because a fatal GoogleTest assertion cannot be used
    // in a constructor. Tests check started first.
    StartedGame()
    {
        game.SetAssetRoot(TestPackFolder());
        game.PreInit();
        started = game.Initialise();
    }
    ~StartedGame() { LegacyFeatures::ResetAll(); }
    // Valid after a successful start only: a failed one leaves GetSystemPointers() null.
    CPlayerProfileV1& Profile() { return *game.GetSystemPointers()->m_pPlayerProfile; }

    CSkyrallyGame game;
    bool started = false;
};

// The device's language, as the system reports it, for the life of the object.
struct DeviceLanguage
{
    // Must be created before the game, which reads the language during start-up. The destructor
    // removes the variable and does not bring back an earlier value.
    explicit DeviceLanguage(const char* code) { setenv("LANGUAGE", code, 1); }
    ~DeviceLanguage() { unsetenv("LANGUAGE"); }
};

std::vector<std::string> EventNames(const AnalyticsRecorder& recorder)
{
    std::vector<std::string> names;
    for (const SAnalyticsEvent& event : recorder.queuedEvents)
        names.push_back(event.name);
    return names;
}
} // namespace

TEST(SkyrallyGame, StartUpRunsItsStepsInOrderAndReportsTheRunLast)
{
    TestFileIO t;
    DeviceLanguage device("de");
    AnalyticsRecorder recorder;
    LogCapture log;
    // The language, recorder and log above have to exist by now, as this line performs the entire
    // start-up.
    StartedGame started;
    ASSERT_TRUE(started.started);
    std::vector<std::string> steps;
    // The prefix "Start-up: " has 10 characters, so at + 10 is where the step's name begins. Lines
    // that mention "seed" are left out. The comparison below is exact, so adding, renaming or
    // moving a logged step means changing the list.
    for (const std::string& line : log.Lines())
        if (const size_t at = line.find("Start-up: ");
            at != std::string::npos && line.find("seed") == std::string::npos)
            steps.push_back(line.substr(at + 10));
    EXPECT_EQ(steps,
              (std::vector<std::string>{"archive mounted", "engine services", "registry", "skins", "scripting",
                                        "sprites",
                                        "profile", "language and fonts", "news feed", "splash", "web API", "game service",
                                        "cloud save and special events", "store and settings", "Game Run"}));
    EXPECT_EQ(EventNames(recorder),
              (std::vector<std::string>{"gameLoad", "Initial Language Setup", "DeviceInfo", "Game Run"}));
    EXPECT_EQ(recorder.queuedEvents.back().parameters.at("Game Language"), "de");
    // Index 2 is DeviceInfo in the order checked above.
    const SAnalyticsEvent& deviceInfo = recorder.queuedEvents.at(2);
    EXPECT_EQ(deviceInfo.parameters.at("appID"), "9");
    EXPECT_EQ(deviceInfo.parameters.at("skuID"), "902");
    EXPECT_EQ(deviceInfo.parameters.at("lang"), "de");
}

// The device's language on the first launch, sent once and kept; the profile's from then on.
TEST(SkyrallyGame, TheFirstLaunchTakesTheDeviceLanguage)
{
    TestFileIO t;
    struct SCase
    {
        const char* device;
        const char* language;
        bool initialSetup;
    };
    // Both launches share one documents folder. The second reports "it" as the device language but
    // finds "de" in the profile, so it stays with "de" and sends no setup event.
    const SCase launches[] = {{"de", "de", true}, {"it", "de", false}};
    for (const SCase& launch : launches)
    {
        SCOPED_TRACE(launch.device);
        DeviceLanguage device(launch.device);
        // A new recorder for each launch keeps the first launch's setup event out of the second
        // one's count.
        AnalyticsRecorder recorder;
        {
            StartedGame started;
            ASSERT_TRUE(started.started);
            EXPECT_EQ(started.game.GetLanguage(), launch.language);
            EXPECT_EQ(started.Profile().LanguageCode, launch.language);
        }
        const std::vector<std::string> names = EventNames(recorder);
        EXPECT_EQ(std::count(names.begin(), names.end(), "Initial Language Setup"),
                  launch.initialSetup ? 1 : 0);
        EXPECT_EQ(CJSONWrapper(t.io.get()).ReadObject("Profile.save", true).at("LanguageCode").get_str(),
                  "de");
    }
}

// Play time from 0 for a new profile; at the first server time it carries on without a jump and
// then follows the server; the device's date moves nothing; an offline relaunch goes on from the
// saved "OfflineTimer".
TEST(SkyrallyGame, TheGameClockCountsPlayTimeAndThenServerTime)
{
    TestFileIO t;
    CSyntheticClock frames(100.0);
    FakeProfileClock server;
    // One frame's input and the clock expected after it. The step is in seconds and the clock in
    // milliseconds; deviceShift is added to the device's time, while serverMs replaces the
    // server's.
    struct SFrame
    {
        const char* what;
        double step;
        bool synced;
        int64_t serverMs;
        int64_t deviceShift;
        int64_t clockMs;
    };
    // Steps of 0.25 and 0.5 seconds give 250 and 750. The first server time, 5,000,000, becomes
    // the reference, so that frame stays at 750 despite its step of 0.125. The next is 400 ms
    // later on the server, which gives 1150; its own step of 125 ms is not counted.
    const SFrame launch[] = {
        {"a new profile starts at 0", 0.0, false, 0, 0, 0},
        {"play time", 0.25, false, 0, 0, 250},
        {"the device's date moves nothing", 0.5, false, 0, 86400, 750},
        {"no jump at the first server time", 0.125, true, 5'000'000, 0, 750},
        {"then the server's time", 0.125, true, 5'000'400, 0, 1150},
    };
    // Starts from the saved 1150 and, without a server time, adds 0.375 seconds to reach 1525.
    const SFrame relaunch[] = {
        {"an offline relaunch goes on from the saved clock", 0.0, false, 0, 0, 1150},
        {"and counts play time again", 0.375, false, 0, -86400, 1525},
    };
    for (const auto& frameList : {std::vector<SFrame>(std::begin(launch), std::end(launch)),
                                  std::vector<SFrame>(std::begin(relaunch), std::end(relaunch))})
    {
        StartedGame started;
        ASSERT_TRUE(started.started);
        // The profile exists only after start-up, so the fake clock is attached here, before the
        // first frame.
        started.Profile().SetClock(&server);
        for (const SFrame& frame : frameList)
        {
            SCOPED_TRACE(frame.what);
            frames.Advance(frame.step);
            server.serverTimeSynced = frame.synced;
            server.serverTimeMs = frame.serverMs;
            server.deviceUtcSeconds += frame.deviceShift;
            // The clocks are set first because BeginFrame() computes the game time from them. It
            // also copies the result to OfflineTimer, the value a relaunch resumes from.
            started.game.BeginFrame();
            EXPECT_EQ(CApp::GetGameTime().m_GameClockMS, frame.clockMs);
            EXPECT_EQ(started.Profile().Timers.OfflineTimer, frame.clockMs);
        }
        // Writes OfflineTimer to the shared folder for the next pass of the loop, which builds a
        // new game.
        started.Profile().Flush(started.game.m_pFileIO);
        started.Profile().SetClock(nullptr);
    }
}
