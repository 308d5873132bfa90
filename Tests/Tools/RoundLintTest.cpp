/*
 * Checks CheckRoundFiles in two ways: whether the round files named by the default mode cover
 * every designed round, and whether each round entry has the shape its reader needs. RoundsUpTo
 * generates complete files for the first; the second puts one faulty entry at a time into a file.
 * RoundMessages turns the issues into "path: message" strings, and the tests compare the whole
 * list, order included.
 */
#include "skylint/RoundLint.h"

#include "Support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
const std::string Modes = "Assets/JSON/GameModeDefinitions/";
// A wave without faults; a change that makes it invalid breaks each file RoundsUpTo builds.
const std::string Wave =
    R"({"Puffet":"Red","IsCamo":false,"IsRegen":false,"Count":3,"StartTime":0,"Duration":1.5})";

// Rounds 0 to last, each with one good wave.
std::string RoundsUpTo(int last)
{
    // The entries have no "Round" key, so an entry's place in the array is its round number. The
    // loop includes last: RoundsUpTo(88) gives 89 entries, for rounds 0 to 88.
    std::string rounds;
    for (int round = 0; round <= last; ++round)
        rounds += std::string(round ? "," : "") + R"({"Hint":"","Waves":[)" + Wave + "]}";
    return R"({"Rounds":[)" + rounds + "]}";
}

std::vector<std::string> RoundMessages(const TempFolder& root)
{
    std::vector<SLintIssue> issues;
    CheckRoundFiles(root.Path(), issues);
    std::vector<std::string> messages;
    for (const SLintIssue& issue : issues)
        messages.push_back(issue.path + ": " + issue.message);
    return messages;
}
} // namespace

TEST(RoundLintTest, TheDefaultRoundFilesDefineEveryDesignedRound)
{
    TempFolder root;
    root.Write(Modes + "Default/Default.mode",
               R"({"Rules":{},"Setup":{"RoundFiles":["Rounds/Standard.rounds"]}})");
    // DesignedRounds is the last round that must exist, not a count, which is why the file runs up
    // to and including it.
    root.Write(Modes + "Rounds/Standard.rounds", RoundsUpTo(DesignedRounds));
    EXPECT_TRUE(RoundMessages(root).empty());

    // A map's own file may define any rounds; the gaps of the fallback files are reported.
    root.Write(Modes + "Rounds/Standard.rounds", RoundsUpTo(88));
    // Defines round 40 alone, with no waves. Neither the missing rounds nor the empty list is
    // reported for a map's file.
    root.Write(Modes + "Maps/m.rounds", R"({"Rounds":[{"Round":40,"Hint":"","Waves":[]}]})");
    root.Write(Modes + "Maps/m.mode",
               R"({"Rules":{},"Setup":{"RoundFiles":["Maps/m.rounds","Maps/gone.rounds"]}})");
    // With the default file ending at 88, rounds 89 and 90 are left open. The gaps are gathered
    // into one message, which comes after the missing file of the map's mode.
    EXPECT_EQ(RoundMessages(root),
              (std::vector<std::string>{
                  Modes + "Maps/m.mode: names the round file \"Maps/gone.rounds\", which does not exist",
                  Modes + "Default/Default.mode: its round files leave rounds undefined: 89, 90"}));
}

TEST(RoundLintTest, ReportsWhatTheRoundReaderWouldMisread)
{
    struct Case
    {
        const char* round;
        const char* message;
    };
    // Types are taken strictly: 0 does not count as false and "3" does not count as a number. An
    // empty hint or an empty wave list is fine, but leaving the key out is not.
    const Case cases[] = {
        {R"({"Waves":[]})", "round entry 0: \"Hint\" must be a text (it may be empty)"},
        {R"({"Hint":""})", "round entry 0: \"Waves\" must be an array of waves"},
        {R"({"Round":"3","Hint":"","Waves":[]})", "round entry 0: \"Round\" must be an integer"},
        {R"({"Hint":"","Waves":[{"Puffet":"Redd","IsCamo":false,"IsRegen":false,"Count":1,"StartTime":0,"Duration":1}]})",
         "round entry 0: wave 0: \"Redd\" is not a known puffet type"},
        {R"({"Hint":"","Waves":[{"Puffet":"Red","IsCamo":false,"IsRegen":false,"Count":0,"StartTime":0,"Duration":1}]})",
         "round entry 0: wave 0: \"Count\" must be an integer above 0"},
        {R"({"Hint":"","Waves":[{"Puffet":"Red","IsCamo":0,"IsRegen":false,"Count":1,"StartTime":0,"Duration":1}]})",
         "round entry 0: wave 0: \"IsCamo\" must be true or false"},
        {R"({"Hint":"","Waves":[{"Puffet":"Red","IsCamo":false,"IsRegen":false,"Count":1,"StartTime":-1,"Duration":1}]})",
         "round entry 0: wave 0: \"StartTime\" must be a number of seconds, 0 or more"},
        {R"({"Hint":"","Waves":[{"Puffet":"Red","IsCamo":false,"IsRegen":false,"Count":1,"StartTime":0}]})",
         "round entry 0: wave 0: \"Duration\" must be a number of seconds"},
        {R"({"Hint":"","Waves":[3]})", "round entry 0: wave 0: a wave must be an object"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.round);
        TempFolder root;
        root.Write(Modes + "Extra.rounds", std::string(R"({"Rounds":[)") + c.round + "]}");
        // No mode file names Extra.rounds, and it is checked all the same. The missing
        // Default.mode adds no message here.
        EXPECT_EQ(RoundMessages(root), std::vector<std::string>{Modes + "Extra.rounds: " + c.message});
    }
    TempFolder root;
    // "Round" in place of "Rounds" leaves the file without its array, so the fault is reported for
    // the file and not for an entry.
    root.Write(Modes + "Extra.rounds", R"({"Round":[]})");
    EXPECT_EQ(RoundMessages(root),
              std::vector<std::string>{Modes + "Extra.rounds: \"Rounds\" must be an array of rounds"});
}
