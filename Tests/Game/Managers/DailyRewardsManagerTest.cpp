/*
 * Checks how the daily rewards manager loads its chest list from JSON and picks an entry for a
 * claim index. ChestWorld writes the list into the test's folder and hands the manager the world's
 * registry; LoadData has to run after the write, and lookups then work on the loaded list.
 * Numbered lists pay a different sum per entry, so a test can tell from the money alone which
 * entry came back. The later tests feed in damaged files and the shipped list, and count log lines
 * as well as rewards.
 */
#include "Game/Managers/DailyRewardsManager.h"

#include "BuildPaths.h"

#include "Support/LogCapture.h"
#include "Support/ProfileRegistry.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace
{
// A chest list whose entry k pays k + 1 zedezo money, so that a reward names its entry.
std::string NumberedChestJson(int32_t count)
{
    // Entries are joined with commas before all but the first, so a count of 0 gives a valid empty
    // list and 2 gives payouts 1 and 2.
    std::string data;
    for (int32_t k = 0; k < count; ++k)
        data += (k ? "," : "") + std::string(R"({"Reward": {"ZedezoMoney": )") + std::to_string(k + 1) + "}}";
    return R"({"Data": [)" + data + "]}";
}

struct ChestWorld
{
    ChestWorld() { manager.SetSystemPointers(&world.registry); }

    void WriteChestFile(const std::string& json)
    {
        world.t.folder.Write(TestFileIO::AssetFolder() + CDailyRewardsManager::RewardFile, json);
    }
    CDailyRewardsManager& Load(int32_t count)
    {
        WriteChestFile(NumberedChestJson(count));
        manager.LoadData();
        return manager;
    }
    // The entry a reward of the numbered list comes from; -1 for an empty reward.
    static int32_t EntryOf(const CGameRewardData& reward) { return reward.ZedezoMoney - 1; }

    // Declared before the manager, so it is built first and destroyed last, and the registry
    // pointer handed over in the constructor outlives its user.
    ProfileRegistry world;
    CDailyRewardsManager manager;
};
} // namespace

TEST(DailyRewardsManager, MapsClaimIndicesToEntries)
{
    // The expected entries past the end of a list longer than 31 follow 31 + (index % size) %
    // (size - 31). With 35 entries, index 69 gives 34 % 4 = 2 and so entry 33, while index 70
    // starts the list again with 0 and so entry 31, not 34. With 40 entries the repeated tail is
    // nine long: index 48 gives 31 + 8 = 39 and index 49 is back at 31.
    struct SCase
    {
        int32_t listSize;
        int32_t index;
        int32_t entry;
    } cases[] = {
        {35, 0, 0},   {35, 34, 34}, {35, 35, 31}, {35, 38, 34}, {35, 39, 31}, {35, 69, 33},
        {35, 70, 31}, {40, 39, 39}, {40, 40, 31}, {40, 48, 39}, {40, 49, 31},
        // Lists too short for the repeat rule wrap whole.
        {20, 25, 5},  {31, 31, 0},  {1, 7, 0},
        // Before any claim the last claimed reward is asked for with -1.
        {35, -1, -1}, {35, -40, -1},
    };
    for (const SCase& c : cases)
    {
        ChestWorld chest;
        const CDailyRewardsManager& manager = chest.Load(c.listSize);
        EXPECT_EQ(ChestWorld::EntryOf(manager.GetRewardForIndex(c.index)), c.entry)
            << c.listSize << " entries, index " << c.index;
    }
}

TEST(DailyRewardsManager, ShortListWrapsWithALogLineAndAnEmptyListGivesNothing)
{
    ChestWorld chest;
    chest.Load(20);
    LogCapture log;
    EXPECT_EQ(ChestWorld::EntryOf(chest.manager.GetRewardForIndex(25)), 5);
    EXPECT_EQ(log.Count("only 20 rewards"), 1u);

    // This second load replaces the 20 entries with none. There is no size to wrap by, so even
    // index 0 has to give an empty reward.
    chest.Load(0);
    EXPECT_TRUE(chest.manager.GetRewardForIndex(0).IsEmpty());
}

TEST(DailyRewardsManager, ReadsTheProfilesClaimCount)
{
    ChestWorld chest;
    chest.Load(35);
    // The last claimed reward is looked up at claimed - 1, the next at claimed and the upcoming
    // one at claimed + 3. With 34 claimed, the upcoming index is 37, which wraps to 2 and lands on
    // entry 33.
    struct SCase
    {
        uint32_t claimed;
        int32_t last;
        int32_t next;
        int32_t upcoming3;
    } cases[] = {{0, -1, 0, 3}, {1, 0, 1, 4}, {34, 33, 34, 33}, {36, 31, 32, 31}};
    for (const SCase& c : cases)
    {
        // The count is changed without loading again, so the lookups must read the profile at the
        // time of the call.
        chest.world.Profile().Chest.ChestRewardIndex = c.claimed;
        EXPECT_EQ(ChestWorld::EntryOf(chest.manager.GetLastClaimedReward()), c.last) << c.claimed;
        EXPECT_EQ(ChestWorld::EntryOf(chest.manager.GetNextReward()), c.next) << c.claimed;
        EXPECT_EQ(ChestWorld::EntryOf(chest.manager.GetUpcomingReward(3)), c.upcoming3) << c.claimed;
    }
}

// A second load starts from an empty list; appending would leave 70 entries.
TEST(DailyRewardsManager, LoadingTwiceKeepsOneList)
{
    ChestWorld chest;
    chest.Load(35);
    chest.manager.LoadData();
    EXPECT_EQ(chest.manager.GetRewards().size(), 35u);
}

TEST(DailyRewardsManager, BadFileKeepsTheRewardsReadBeforeItWithOneLogLine)
{
    // Reading stops at the first bad element. In the first case the sixth element is well formed
    // but comes after the fault, so four rewards are kept, not five.
    struct SCase
    {
        const char* name;
        std::string json;
        size_t kept;
    } cases[] = {
        {"fifth element without a reward",
         R"({"Data": [{"Reward": {"ZedezoMoney": 1}}, {"Reward": {"ZedezoMoney": 2}}, {"Reward": {"ZedezoMoney": 3}},
                      {"Reward": {"ZedezoMoney": 4}}, {"Tokens": 5}, {"Reward": {"ZedezoMoney": 6}}]})",
         4},
        {"element not an object", R"({"Data": [{"Reward": {"ZedezoMoney": 1}}, 7]})", 1},
        {"reward not an object", R"({"Data": [{"Reward": 3}]})", 0},
        {"no list", R"({"Days": []})", 0},
        {"not JSON", "{\"Data\": [", 0},
    };
    for (const SCase& c : cases)
    {
        ChestWorld chest;
        chest.WriteChestFile(c.json);
        LogCapture log;
        chest.manager.LoadData();
        EXPECT_EQ(chest.manager.GetRewards().size(), c.kept) << c.name;
        EXPECT_EQ(log.Count("CDailyRewardsManager::LoadData"), 1u) << c.name;
    }
    // Here no chest file is written at all, and the load must still end with an empty list and a
    // single log line.
    ChestWorld missing;
    LogCapture log;
    missing.manager.LoadData();
    EXPECT_TRUE(missing.manager.GetRewards().empty());
    EXPECT_EQ(log.Count("CDailyRewardsManager::LoadData"), 1u);
}

TEST(DailyRewardsManager, ShippedListHasThirtyFiveDaysWithTokensWeeklyAndAgentsFortnightly)
{
    ChestWorld chest;
    chest.world.DefineTower({.name = "AngrySquirrel", .agent = true});
    chest.world.DefineTower({.name = "BeeKeeper", .agent = true});
    std::ifstream shipped(std::string(SKYRALLY_SOURCE_DIR) + "/Content/JSON/Challenges/chestRewards.json");
    chest.WriteChestFile(std::string(std::istreambuf_iterator<char>(shipped), {}));
    LogCapture log;
    chest.manager.LoadData();
    EXPECT_TRUE(log.Lines().empty());
    const std::vector<CGameRewardData>& rewards = chest.manager.GetRewards();
    // Fatal on purpose, since the loop below indexes up to entry 34 and would run past a shorter
    // list.
    ASSERT_EQ(rewards.size(), 35u);
    for (int32_t day = 1; day <= 35; ++day)
    {
        const CGameRewardData& reward = rewards[static_cast<size_t>(day - 1)];
        // Money climbs through the week and drops on its last day: day 1 pays 20, day 6 pays 45
        // and day 7 pays 15. Days 7, 14, 21 and 28 add one token, day 35 adds ten, and an agent
        // comes on days 14 and 28.
        EXPECT_EQ(reward.ZedezoMoney, 15 + 5 * (day % 7)) << day;
        EXPECT_EQ(reward.Tokens, day == 35 ? 10 : day % 7 == 0 ? 1 : 0) << day;
        EXPECT_EQ(reward.Agents.size(), day % 14 == 0 ? 1u : 0u) << day;
    }
}
