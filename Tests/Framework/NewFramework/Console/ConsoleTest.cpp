/*
 * Tests the developer console from splitting a line into words up to running queued input.
 * Variables and commands register themselves when constructed, so the file-level objects here can
 * be found by name without further set-up. Input is first queued as text and takes effect when
 * ExecuteInput runs it line by line. Misuse is reported through the log, which the last test
 * captures.
 */
#include "Console/Console.h"
#include "Support/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
ConsoleVariable testVariable("test.value", "A variable for the tests", "0");
int testCommandRuns = 0;
std::vector<std::string> lastArgs;
ConsoleCommand testCommand("test_echo", "Records its arguments", [](const CommandArgs& args) {
    ++testCommandRuns;
    // The first argument is the command's own name, so "test_echo last" gives two entries.
    lastArgs.assign(args.argv, args.argv + args.argc);
});

std::vector<std::string> Parse(const std::string& line)
{
    CommandArgs args;
    args.Parse(line);
    // The words are copied into strings before args goes out of scope.
    return std::vector<std::string>(args.argv, args.argv + args.argc);
}
} // namespace

TEST(Console, ParsesWordsAndQuotedArguments)
{
    EXPECT_EQ(Parse("set x \"two words\""), (std::vector<std::string>{"set", "x", "two words"}));
    EXPECT_EQ(Parse("  a\t\tb  "), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(Parse("    ").empty());
    // A quote left open takes the rest of the line, while one in the middle of a word is an
    // ordinary character, as the next check shows.
    EXPECT_EQ(Parse("a \"open to the end"), (std::vector<std::string>{"a", "open to the end"}));
    EXPECT_EQ(Parse("a\"b c"), (std::vector<std::string>{"a\"b", "c"}));

    std::string many;
    for (int i = 0; i < 40; ++i)
        many += "t" + std::to_string(i) + " ";
    auto tokens = Parse(many);
    // A line yields at most 32 words: t0 to t31 are kept and the other eight dropped. A single
    // word of 3000 characters is cut to 2047.
    ASSERT_EQ(tokens.size(), 32u);
    EXPECT_EQ(tokens.back(), "t31");
    EXPECT_EQ(Parse(std::string(3000, 'x'))[0].size(), 2047u);
}

TEST(Console, SetsVariablesAndRunsCommandsLineByLine)
{
    // Both \n and \r end a line. The blank line does nothing, and the unknown command doesn't stop
    // the one after it, so test_echo runs twice.
    Console::QueueInput("set test.value 1\nprint test.value\rtest_echo a \"b c\"\n   \nunknown_command 1\ntest_echo last");
    Console::ExecuteInput();
    ConsoleVariable* variable = ConsoleVariable::Find("test.value");
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->valueText, "1");
    EXPECT_EQ(variable->valueFloat, 1.0f);
    EXPECT_EQ(variable->valueInt, 1);
    EXPECT_EQ(testCommandRuns, 2);
    EXPECT_EQ(lastArgs, (std::vector<std::string>{"test_echo", "last"}));
    EXPECT_EQ(ConsoleCommand::First(), ConsoleCommand::Find("test_echo")); // a used command moves first

    // The odd value 7 would be overwritten if SetValue parsed the text "1" again.
    variable->valueInt = 7; // same text: numbers are left alone
    variable->SetValue("1");
    EXPECT_EQ(variable->valueInt, 7);
    variable->SetValue("2.5");
    // The whole number drops the fraction of 2.5, while the float keeps it.
    EXPECT_EQ(variable->valueInt, 2);
    EXPECT_EQ(variable->valueFloat, 2.5f);
}

TEST(Console, EngineVariablesAreRegisteredAtStartUp)
{
    const struct
    {
        const char* name;
        const char* description;
    } variables[] = {
        {"render.no_batch", "Flag if we should force a broken batch at every draw call"},
        {"button.geometry_outlines", "Flag to display button geometry outlines"},
    };
    for (const auto& v : variables)
    {
        SCOPED_TRACE(v.name);
        const ConsoleVariable* variable = ConsoleVariable::Find(v.name);
        ASSERT_NE(variable, nullptr);
        EXPECT_STREQ(variable->variableDescription, v.description);
        // This is the starting value, so the check holds only while no earlier test in the same
        // run has set these variables.
        EXPECT_EQ(variable->valueText, "0");
    }
}

TEST(Console, BuiltInsReportMisuse)
{
    LogCapture capture;
    // Six lines give five different messages, because print and set share the one for a variable
    // that doesn't exist.
    Console::QueueInput("help\nhelp nothing_here\nprint\nprint nothing_here\nset a\nset nothing_here 1\n");
    Console::ExecuteInput();
    for (const char* text : {"usage: help <NAME>", "No command or variable found with name \"nothing_here\"",
                             "usage: print <VAR_NAME>", "variable \"nothing_here\" doesn't exist",
                             "usage: set <VAR_NAME> <VALUE>"})
        EXPECT_TRUE(capture.Contains(text)) << text;
}
