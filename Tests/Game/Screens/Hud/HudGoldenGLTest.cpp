#include "Support/GoldenImage.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

// The HUD of the default window (568 x 320 points, two pixels a point) with its tower column, a
// second into the first round: readouts, the fast-forward and pause buttons, the Abilities
// button at the bottom left and the column's first towers.
TEST(HudGolden, TheHudWithItsTowerColumnOnTheDefaultWindow)
{
    TempFolder folder;
    const SCommandRun run = RunScriptedGame(folder, SKYRALLY_ASSET_ROOT, "zedezo_lane:Easy",
                                            ScriptPath("hud_golden.json"), " --fixed-dt 0.05");
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(MatchesGolden(folder / "hud.png", "hud_column_568x320"));
}
