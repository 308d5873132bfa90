#include "Support/GoldenImage.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <string>

// The premium shop of the default window (568 x 320 points, two pixels a point) opened from the
// village while a sale of the pile of zedezo money runs: the sale card comes first and stands in
// the centre with its banner and its struck normal price, the restore card beside it.
TEST(PremiumShopGolden, TheShopOpensCentredOnItsSaleCard)
{
    TempFolder folder;
    const SCommandRun run = RunLauncher(
        folder, std::string("--headless --seed 1 --fixed-dt 0.05 --asset-root ") + SKYRALLY_ASSET_ROOT +
                    " --settings-file " + SKYRALLY_TEST_DATA_DIR + "/Settings/premium_sale.json --script " +
                    ScriptPath("premium_sale.json"));
    ASSERT_EQ(run.status, 0) << ResultLine(run);
    EXPECT_TRUE(MatchesGolden(folder / "premium_shop.png", "premium_shop_sale_568x320"));
}
