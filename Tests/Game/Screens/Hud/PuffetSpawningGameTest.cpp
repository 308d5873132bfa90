#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// A Sandbox game as the launcher starts it: the HUD's Puffets panel sends three camo blues onto
// the path and stays up for the capture.
TEST(PuffetSpawningGameTest, TheSandboxPanelSendsThePuffetsItsButtonsName)
{
    TempFolder folder;
    const SCommandRun run = RunScriptedGame(folder, SKYRALLY_ASSET_ROOT, "zedezo_lane:Medium:mode=Sandbox",
                                            ScriptPath("sandbox_spawn.json"));
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    EXPECT_EQ(LinesStartingWith(run.lines, "FAILED").size(), 0u);
    EXPECT_TRUE(std::filesystem::exists(folder / "sandbox_panel.png"));
}
