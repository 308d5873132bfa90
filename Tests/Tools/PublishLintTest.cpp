/*
 * Checks CheckPublishFolder, which reads the calendar.json of a publish folder and reports entries
 * that the event readers would not understand. One test runs it on the calendar in the source
 * tree. The other writes a calendar with a single entry per case into a temporary folder, so a
 * message can come from that entry alone.
 */
#include "skylint/PublishLint.h"

#include "BuildPaths.h"
#include "Support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Drops the issue paths and keeps the messages in the order found; the table test relies on that
// order.
std::vector<std::string> PublishMessages(const std::filesystem::path& folder)
{
    std::vector<SLintIssue> issues;
    CheckPublishFolder(folder, issues);
    std::vector<std::string> messages;
    for (const SLintIssue& issue : issues)
        messages.push_back(issue.message);
    return messages;
}
} // namespace

TEST(PublishLintTest, TheShippedCalendarPasses)
{
    EXPECT_EQ(PublishMessages(std::string(SKYRALLY_SOURCE_DIR) + "/Tools/TestServers/published"),
              std::vector<std::string>{});
}

// One entry per case; the one message expected, or none.
TEST(PublishLintTest, KeySpellingsFlagsUnsignedNumbersAndInvasionDays)
{
    struct SCase
    {
        const char* entry;
        const char* problem;
    };
    // Key spelling is strict and depends on the kind: a puffet hunt reads "rankUnlock" but not
    // "rankunlock", and a negative amount fails as a whole number just as 10.5 does. Invasion days
    // count up from 1 without gaps, so with day 2 absent the keys of day 3 lie past the end.
    const SCase cases[] = {
        {R"({"type": "zlt5_puffethunt", "metadata": {"rankUnlock": 5, "rewardTiers": {"Easy": {"mmAvailable": 10}}}})",
         nullptr},
        {R"({"type": "zlt5_puffethunt", "metadata": {"rankunlock": 5}})", "\"rankunlock\" is no key this kind reads"},
        {R"({"type": "zlt5_puffethunt", "metadata": {"roundRangeMin": 10.5}})", "/roundRangeMin: a whole number"},
        {R"({"type": "zlt5_puffethunt", "metadata": {"rewardTiers": {"Hard": {"mmAvailable": -1}}}})",
         "rewardTiers/Hard/mmAvailable: a whole number"},
        {R"({"type": "zlt5_weeklyleaderboard", "metadata": {"Towers": {"IceTower": 1}}})", "/Towers: a flag object"},
        {R"({"type": "zlt5_zedezoteam", "metadata": {"RankUnlock": 5}})", "\"RankUnlock\" is no key"},
        {R"({"type": "zlt5_collectible", "metadata": {"value": {"rewarddata": {"reward_levels": [5, 1.5]}}}})",
         "reward_levels: a list of whole numbers"},
        {R"({"type": "zlt5_collectible", "metadata": {"value": {"displayData": {"titleStringId": "T"}}}})",
         "\"titleStringId\" is no key"},
        {R"({"type": "zlt5_boss", "variants": [{"newsData": {"NewsID": 1}}, {"newsdata": {}}]})",
         "variant 1: \"newsdata\" is no key"},
        {R"({"type": "zlt5_puffetvasion", "metadata": {"rewards_data_1": [], "allowed_towers_1": [],
             "rewards_data_3": [], "allowed_towers_3": []}})",
         "\"allowed_towers_3\" is past the days"},
        {R"({"type": "zlt5_puffetvasion", "metadata": {"rewards_data_1": [], "allowed_towers_2": []}})",
         "needs \"rewards_data_1\" and \"allowed_towers_1\""},
        {R"({"type": "zlt5_bonanza", "metadata": {}})", "\"zlt5_bonanza\" is no event type"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.entry);
        TempFolder folder;
        folder.Write("calendar.json", std::string(R"({"entries": [)") + c.entry + "]}");
        const std::vector<std::string> messages = PublishMessages(folder.Path());
        if (!c.problem)
        {
            // An empty list is expected here, so a valid entry must not draw even a minor message.
            EXPECT_EQ(messages, std::vector<std::string>{});
            continue;
        }
        // A case may give more than one message, but the expected text has to be in the first. For
        // the gap in the invasion days that is the one about "allowed_towers_3", although
        // "rewards_data_3" stands there too.
        ASSERT_GE(messages.size(), 1u);
        EXPECT_NE(messages[0].find(c.problem), std::string::npos) << messages[0];
    }
    TempFolder none;
    // A folder without a calendar gets the same message as a calendar of the wrong shape.
    EXPECT_EQ(PublishMessages(none.Path()), std::vector<std::string>{"not an object with an \"entries\" list"});
}
