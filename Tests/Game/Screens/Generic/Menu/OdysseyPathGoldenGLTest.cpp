#include "Support/GoldenImage.h"
#include "Support/ProfileFixtures.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <string>

// The odyssey path screen of the default window (568 x 320 points) with the first path under way:
// a rank-26 player opens the odyssey from the play menu, reads the help, sets out on the bronze
// path, leaves its first game from the pause popup and comes back through the play menu. The
// strip stands at the first map with the ship on it, the lives and progress above, the reward
// icons in the border and the reset button in place of the arrows.
TEST(OdysseyPathGolden, APathUnderWay)
{
    TempFolder folder;
    SPlayerProfileData player;
    MakeLiveProfile(player);
    WriteLaunchProfile(folder, player);
    const SCommandRun run = RunLauncher(
        folder, std::string("--headless --seed 1 --fixed-dt 0.05 --clock 2026-01-08T10:00:00Z --asset-root ") +
                    SKYRALLY_ASSET_ROOT + " --settings-file " + SKYRALLY_TEST_DATA_DIR +
                    "/Settings/odyssey_sprint.json --script " + ScriptPath("odyssey_path.json"));
    ASSERT_EQ(run.status, 0) << ResultLine(run);
    EXPECT_EQ(LinesStartingWith(run.lines, "FAILED").size(), 0u);
    EXPECT_EQ(LinesStartingWith(run.lines, "EXPECT step 21 held").size(), 1u);
    EXPECT_TRUE(MatchesGolden(folder / "odyssey_path.png", "odyssey_path_568x320"));
}
