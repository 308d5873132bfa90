#include "Support/ProfileFixtures.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
const std::string LocalCloudCopy = "data/skyrally/Documents/CloudSave";
} // namespace

// Two runs with documents of their own on one container act as two machines: the first one's
// profile, handed to the cloud once its first search has ended, reaches the container at the next
// update (the hand-over at its start only kept a copy); the second one, started afterwards, opens
// it into its own local copy.
TEST(CloudSaveGameTest, TwoRunsOnOneContainerActAsTwoMachines)
{
    TempFolder container;
    TempFolder first;
    const std::string options = "--headless --fixed-dt 0.05 --cloud-folder " + container.Path();
    const SCommandRun upload = RunLauncher(first, options + " --script " + ScriptPath("cloud_save.json"));
    ASSERT_EQ(upload.status, 0) << ResultLine(upload);
    const std::vector<std::string> handed = LinesStartingWith(upload.lines, "CLOUD ");
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed.back(), "CLOUD handed over");
    ASSERT_TRUE(container.Exists("Documents/CloudSave")) << first.Read("cache/skyrally/skyrally.log");
    const std::string document = container.Read("Documents/CloudSave");
    EXPECT_EQ(document, first.Read(LocalCloudCopy));
    EXPECT_FALSE(document.empty());

    TempFolder second;
    ASSERT_FALSE(second.Exists(LocalCloudCopy));
    const SCommandRun download = RunLauncher(second, options + " --frames 150");
    ASSERT_EQ(download.status, 0);
    EXPECT_EQ(second.Read(LocalCloudCopy), document) << second.Read("cache/skyrally/skyrally.log");
}

// The cloud-save screen from the settings popup, on the mid profile with an empty cloud folder:
// the profile goes up to the cloud behind the loading screen, the wipe of this device leaves no
// zedezo money, and the download brings the 2,350 back.
TEST(CloudSaveGameTest, TheCloudSaveScreenCopiesUpWipesAndCopiesDown)
{
    TempFolder folder;
    SPlayerProfileData player;
    MakeMidProfile(player);
    WriteLaunchProfile(folder, player);
    folder.Write("cloud/.keep", "");
    const SCommandRun run = RunLauncher(folder,
                                        std::string("--headless --seed 1") + NarrowScriptedView + " --script " +
                                            ScriptPath("cloud_roundtrip.json"),
                                        "SKYRALLY_CLOUD_FOLDER=" + folder / "cloud");
    EXPECT_EQ(run.status, 0) << ResultLine(run) << "\n" << folder.Read("cache/skyrally/skyrally.log");
    const std::vector<std::string> failed = LinesStartingWith(run.lines, "FAILED");
    EXPECT_TRUE(failed.empty()) << failed.front();
    EXPECT_TRUE(folder.Exists("cloud/Documents/CloudSave"));
    EXPECT_FALSE(folder.Exists(LocalCloudCopy.substr(0, LocalCloudCopy.rfind('/') + 1) + "TestProfile"));
}
