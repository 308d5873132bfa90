#include "Support/PngImage.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

// Over the village a script opens the chest's popup with the reward a claim passes it, sees its
// title and the first box's label once the reveal ends and captures it.
TEST(DailyChestGameTest, TheChestPopupOpensOverTheVillageWithAClaimsReward)
{
    TempFolder folder;
    const SCommandRun run =
        RunLauncher(folder, "--headless --seed 1 --fixed-dt 0.05 --script " + ScriptPath("chest_popup.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    EXPECT_EQ(LinesStartingWith(run.lines, "OPENED DailyRewardPopup").size(), 1u);
    EXPECT_EQ(LinesStartingWith(run.lines, "EXPECT step 9 held").size(), 1u);
    EXPECT_EQ(LinesStartingWith(run.lines, "CAPTURED chest_popup.png").size(), 1u);
    PngImage capture;
    EXPECT_TRUE(capture.Load(folder / "chest_popup.png"));
}
