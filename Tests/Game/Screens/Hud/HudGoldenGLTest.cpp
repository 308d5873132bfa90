#include "Support/ScriptedGameRun.h"

#include <gtest/gtest.h>

// The HUD of the default window (568 x 320 points, two pixels a point) with its tower column, a
// second into the first round: readouts, the fast-forward and pause buttons, the Abilities
// button at the bottom left and the column's first towers.
TEST(HudGolden, TheHudWithItsTowerColumnOnTheDefaultWindow)
{
    EXPECT_TRUE(ScriptedCaptureMatchesGolden("hud_golden.json", "hud.png", "hud_column_568x320"));
}
