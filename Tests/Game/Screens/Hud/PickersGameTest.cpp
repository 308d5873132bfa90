#include "Support/PngImage.h"
#include "Support/ProfileRegistry.h"
#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A rank-30 player who has seen every tip, with the three towers of the script unlocked and the
// Rotor Pilot's XP at its third level's gateway (900 at rank 21, doubled for the third level).
void WritePickersProfile(const TempFolder& folder)
{
    ProfileRegistry player;
    player.Profile().Rank = 30;
    player.Profile().TipsSeen = ~0u;
    for (const char* tower : {"MortarTower", "HeliPilot", "ZodaZuzeve"})
        player.Profile().UnlockedTowers[tower] = true;
    player.Profile().TowerXP["HeliPilot"] = 1800.0f;
    EXPECT_TRUE(player.Profile().InternalSave(player.t.io.get(), true, true));
    folder.Write("data/skyrally/Documents/Profile.save",
                 player.t.folder.Read(TestFileIO::DocumentFolder() + "Profile.save"));
}

// The mean blue of the picture's columns from left to right, every pixel of them.
double MeanBlue(const PngImage& image, uint32_t left, uint32_t right)
{
    double sum = 0.0;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = left; x < right; ++x)
            sum += image.At(x, y).b;
    return sum / (static_cast<double>(right - left) * image.height);
}

} // namespace

// The host of a co-op game with no partner link, the partner's gifts paying for the towers: the
// hint covers the host's half until the first tower; the Lobber's reticule is moved by hand; the
// Rotor Pilot's patrol is drawn in two taps and the partner hears the mode and the points only
// once it is committed; its Redeploy, fired by a firm press, moves a Pin Tosser.
TEST(PickersGameTest, TheInGamePickersCommitWhatThePlayerChose)
{
    TempFolder folder;
    WritePickersProfile(folder);
    const SCommandRun run =
        RunScriptedGame(folder, SKYRALLY_ASSET_ROOT, "zedezo_lane:Medium:coop=0", ScriptPath("pickers.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    EXPECT_EQ(LinesStartingWith(run.lines, "FAILED").size(), 0u);
    EXPECT_EQ(LinesStartingWith(run.lines, "SENT"),
              (std::vector<std::string>{"SENT 28", "SENT 32", "SENT 29", "SENT 33"}));

    // The hint's green takes half the blue out of the host's (left) half only.
    PngImage hint;
    ASSERT_TRUE(hint.Load(folder / "coop_hint.png"));
    const double left = MeanBlue(hint, 0, hint.width / 2);
    const double right = MeanBlue(hint, hint.width / 2, hint.width);
    EXPECT_LT(left, 0.7 * right) << "left " << left << ", right " << right;
}
