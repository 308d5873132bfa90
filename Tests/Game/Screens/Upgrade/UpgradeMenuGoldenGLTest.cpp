#include "Support/ScriptedGameRun.h"

#include <gtest/gtest.h>

// The upgrade menu on the right of the default window, open on a ZodaZuzeve at levels (2, 0)
// just set to Strong: A3 locked by rank, B1 for sale, the sell value and the pop count, the
// target message slid out beside the panel.
TEST(UpgradeMenuGolden, AZodaZuzeveAtTwoZeroSetToStrong)
{
    EXPECT_TRUE(ScriptedCaptureMatchesGolden("upgrade_sell.json", "menu.png", "upgrade_menu_zodazuzeve_2_0"));
}
