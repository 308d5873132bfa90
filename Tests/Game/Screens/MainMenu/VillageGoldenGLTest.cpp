#include "Support/GoldenImage.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

// The village of the default window (568 x 320 points, two pixels a point) as the launch opens it,
// caught twice where its scenery runs past both edges of the screen: gliding to the previous
// building (the last one's copy coming in from the left), and dragged across the wrap. What is
// culled off the screen must leave every pixel as it was.
TEST(VillageGolden, TheVillageGlidingAndDraggedAcrossItsWrap)
{
    TempFolder folder;
    const SCommandRun run =
        RunLauncher(folder, std::string("--headless --seed 1 --fixed-dt 0.05 --asset-root ") +
                                SKYRALLY_ASSET_ROOT + " --script " + ScriptPath("village_glide.json"));
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(MatchesGolden(folder / "glide.png", "village_glide_568x320"));
    EXPECT_TRUE(MatchesGolden(folder / "drag.png", "village_drag_568x320"));
}
