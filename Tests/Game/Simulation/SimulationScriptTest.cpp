/*
 * Feeds script text to ParseSimulationScript and checks what comes back: one SScriptLine per
 * command, or a false result with a message naming the line at fault. The first two tests read the
 * parsed fields for each kind of action, the third pairs malformed scripts with their exact
 * messages. Nothing is simulated here, so tower names and numbers are checked as parsed values and
 * not against a game.
 */
#include "Game/Simulation/SimulationScript.h"

#include <gtest/gtest.h>

TEST(SimulationScriptTest, ReadsTimedPlacementsAndRounds)
{
    std::string error;
    const auto lines = ParseSimulationScript("# opening\n"
                                             "at 0 place ZodaZuzeve 80 140\n"
                                             "\n"
                                             "  at 0   round 1   # the first round\n"
                                             "at 12.5 place TackTower 200.5 96\n"
                                             "at 12.5 round 2\n",
                                             error);
    ASSERT_TRUE(lines) << error;
    ASSERT_EQ(lines->size(), 4u);
    const SScriptLine& pins = (*lines)[0];
    EXPECT_EQ(pins.LineNumber, 2u);
    EXPECT_EQ(pins.Action, SScriptLine::eAction::Place);
    EXPECT_EQ(pins.TowerType, "ZodaZuzeve");
    EXPECT_EQ(pins.X, 80.0f);
    EXPECT_EQ(pins.Y, 140.0f);
    EXPECT_EQ((*lines)[1].LineNumber, 4u);
    EXPECT_EQ((*lines)[1].Action, SScriptLine::eAction::Round);
    EXPECT_EQ((*lines)[1].Round, 1);
    // Times may repeat, as the two commands at 12.5 do; only a step back in time is refused.
    EXPECT_EQ((*lines)[2].Time, 12.5);
    EXPECT_EQ((*lines)[2].X, 200.5f);
    EXPECT_EQ((*lines)[3].Round, 2);
    // A script with nothing but comments is an empty list and not a failure.
    EXPECT_TRUE(ParseSimulationScript("# nothing to do\n\n", error)->empty());
}

// Towers keep the 1-based numbers written in the script, while the path letters become indices: A
// is 0 and B is 1. Slots are kept as written too.
TEST(SimulationScriptTest, ReadsUpgradesAimsAndHandFiringOfBoughtTowers)
{
    std::string error;
    const auto lines = ParseSimulationScript("at 0 upgrade 2 A\n"
                                             "at 0 upgrade 1 B\n"
                                             "at 3 target 1 150.5 96\n"
                                             "at 4 fire 3 1\n"
                                             "at 5 collect\n"
                                             "at 6 choose 3 1\n",
                                             error);
    ASSERT_TRUE(lines) << error;
    ASSERT_EQ(lines->size(), 6u);
    EXPECT_EQ((*lines)[0].Action, SScriptLine::eAction::Upgrade);
    EXPECT_EQ((*lines)[0].Tower, 2u);
    EXPECT_EQ((*lines)[0].Path, 0u);
    EXPECT_EQ((*lines)[1].Tower, 1u);
    EXPECT_EQ((*lines)[1].Path, 1u);
    EXPECT_EQ((*lines)[2].Action, SScriptLine::eAction::Target);
    EXPECT_EQ((*lines)[2].X, 150.5f);
    EXPECT_EQ((*lines)[2].Y, 96.0f);
    EXPECT_EQ((*lines)[3].Action, SScriptLine::eAction::Fire);
    EXPECT_EQ((*lines)[3].Tower, 3u);
    EXPECT_EQ((*lines)[3].Slot, 1u);
    EXPECT_EQ((*lines)[4].Action, SScriptLine::eAction::Collect);
    EXPECT_EQ((*lines)[5].Action, SScriptLine::eAction::Choose);
    // "choose 3 1" fills two fields: Tower is the one that acts, 3, and Chosen the one it picks,
    // 1.
    EXPECT_EQ((*lines)[5].Tower, 3u);
    EXPECT_EQ((*lines)[5].Chosen, 1u);
}

TEST(SimulationScriptTest, NamesTheLineOfAMalformedOne)
{
    // Each script breaks one rule, and the whole message is compared. Numbers must be used up to
    // their last character, so "1e" is refused although it starts with a 1, and "nan" and "inf"
    // are refused although C's number readers accept them. In the case with times 5 and 4 the
    // comment between them is counted, which makes the late line number 3.
    const struct
    {
        const char* Text;
        const char* Error;
    } cases[] = {
        {"at 0 round 1\nround 2\n", "line 2: expected \"at TIME ACTION ...\""},
        {"at soon round 1", "line 1: bad time \"soon\""},
        {"at -1 round 1", "line 1: bad time \"-1\""},
        {"at nan round 1", "line 1: bad time \"nan\""},
        {"at 5 round 1\n# later\nat 4 round 2", "line 3: time 4 is before the previous line's 5"},
        {"at 0 round 0", "line 1: bad round \"0\""},
        {"at 0 round 1.5", "line 1: bad round \"1.5\""},
        {"at 0 round", "line 1: expected \"round N\""},
        {"at 0", "line 1: expected \"at TIME ACTION ...\""},
        {"at 0 round 1 2", "line 1: expected \"round N\""},
        {"at 0 place ZodaZuzeve 80", "line 1: expected \"place TYPE X Y\""},
        {"at 0 place ZodaZuzeve 80 1e", "line 1: bad position \"80 1e\""},
        {"at 0 sell ZodaZuzeve",
         "line 1: unknown action \"sell\" (place, round, upgrade, target, fire, collect or choose)"},
        {"at 0 upgrade 1", "line 1: expected \"upgrade N A|B\""},
        {"at 0 upgrade 0 A", "line 1: bad tower number \"0\""},
        {"at 0 upgrade first A", "line 1: bad tower number \"first\""},
        {"at 0 upgrade 1 C", "line 1: bad path \"C\" (A or B)"},
        {"at 0 upgrade 1 0", "line 1: bad path \"0\" (A or B)"},
        {"at 0 target 1 80", "line 1: expected \"target N X Y\""},
        {"at 0 target -2 80 90", "line 1: bad tower number \"-2\""},
        {"at 0 target 1 80 inf", "line 1: bad position \"80 inf\""},
        {"at 0 fire 1", "line 1: expected \"fire N SLOT\""},
        {"at 0 fire 1 -1", "line 1: bad slot \"-1\""},
        {"at 0 collect 1", "line 1: expected \"collect\""},
        {"at 0 choose 1", "line 1: expected \"choose N M\""},
        {"at 0 choose 1 0", "line 1: bad tower number \"0\""},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.Text);
        // A fresh string for each case, so a message left by the case before cannot satisfy the
        // comparison.
        std::string error;
        EXPECT_FALSE(ParseSimulationScript(test.Text, error));
        EXPECT_EQ(error, test.Error);
    }
}
