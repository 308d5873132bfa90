/*
 * Feeds small ability files to the lint and compares its complete list of messages with the
 * expected one. A row passes when path, text, order and number of messages agree, so an extra
 * issue fails it as much as a missing one.
 */
#include "skylint/AbilityLint.h"

#include "Support/LogCapture.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> AbilityMessages(const TempFolder& root)
{
    std::vector<SLintIssue> issues;
    CheckPuffetAbilityFiles(root.Path(), issues);
    std::vector<std::string> messages;
    for (const SLintIssue& issue : issues)
        messages.push_back(issue.path + ": " + issue.message);
    return messages;
}
} // namespace

TEST(AbilityLintTest, ReportsStopsUnknownSpawnsAndShortPercentages)
{
    // The first row is the valid one and expects no message. The third has two percentages for
    // four sections; the fourth has a string inside the Cooldown array.
    const struct
    {
        const char* text;
        std::vector<std::string> expected;
    } cases[] = {
        {R"({"NumSections": 4, "PuffetSpawns": [["Red"], ["VAZI", "Ceramic"]], "RegenPercentages": [0.2, 0.2, 0.25, 0.25]})",
         {}},
        {R"({"PuffetSpawns": [["Red", "Purple"]]})", {"\"PuffetSpawns\": \"Purple\" is not a puffet type"}},
        {R"({"NumSections": 4, "RegenPercentages": [0.2, 0.2]})",
         {"\"RegenPercentages\" needs at least \"NumSections\" (4) entries"}},
        {R"({"NumSections": 1, "Cooldown": [12, "fast"]})",
         {"the reader stops at \"Cooldown\" (a value of the wrong kind)"}},
    };
    LogCapture log;
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.text);
        // A new folder per row keeps one row's file out of the next row's check.
        TempFolder root;
        root.Write("Assets/JSON/PuffetAbilities/ShieldAbility.json", test.text);
        std::vector<std::string> expected;
        for (const std::string& message : test.expected)
            expected.push_back("Assets/JSON/PuffetAbilities/ShieldAbility.json: " + message);
        EXPECT_EQ(AbilityMessages(root), expected);
    }
}
