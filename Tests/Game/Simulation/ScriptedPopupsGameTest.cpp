#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

// Over the village a script opens a note with its text, the settings over the note, and then a
// popup no one can make, which fails the script at that step.
TEST(ScriptedPopupsGameTest, PopupsOpenOverTheTopmostScreenAndAnUnknownOneFails)
{
    TempFolder folder;
    const SCommandRun run =
        RunLauncher(folder, "--headless --seed 1 --fixed-dt 0.05 --script " + ScriptPath("open_popup.json"));
    EXPECT_EQ(run.status, 1) << ResultLine(run);
    EXPECT_EQ(LinesStartingWith(run.lines, "OPENED AlertScreen").size(), 1u);
    EXPECT_EQ(LinesStartingWith(run.lines, "EXPECT step 8 held").size(), 1u);
    EXPECT_EQ(LinesStartingWith(run.lines, "OPENED SettingsScreen").size(), 1u);
    EXPECT_EQ(LinesStartingWith(run.lines, "OPENED NoSuchPopup").size(), 0u);
    const std::vector<std::string> failed = LinesStartingWith(run.lines, "FAILED");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed.front(), "FAILED step 11: no screen NoSuchPopup could be made");
}
