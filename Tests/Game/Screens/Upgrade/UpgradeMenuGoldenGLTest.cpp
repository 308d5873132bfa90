#include "Support/GoldenImage.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

// The upgrade menu on the right of the default window, open on a ZodaZuzeve at levels (2, 0)
// just set to Strong: A3 locked by rank, B1 for sale, the sell value and the pop count, the
// target message slid out beside the panel.
TEST(UpgradeMenuGolden, AZodaZuzeveAtTwoZeroSetToStrong)
{
    TempFolder folder;
    const SCommandRun run = RunScriptedGame(folder, SKYRALLY_ASSET_ROOT, "zedezo_lane:Easy",
                                            ScriptPath("upgrade_sell.json"), " --fixed-dt 0.05");
    ASSERT_EQ(run.status, 0);
    EXPECT_TRUE(MatchesGolden(folder / "menu.png", "upgrade_menu_zodazuzeve_2_0"));
}
