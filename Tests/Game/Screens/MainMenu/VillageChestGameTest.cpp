#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"
#include "Utilities/JSON/JSONWrapper.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
// The log's lines about the money chest.
std::vector<std::string> ChestLines(const TempFolder& folder)
{
    std::ifstream log(folder / "cache/skyrally/skyrally.log");
    std::vector<std::string> lines;
    for (std::string line; std::getline(log, line);)
        if (line.find("Money chest: ") != std::string::npos)
            lines.push_back(line.substr(line.find("Money chest: ")));
    return lines;
}

bool WelcomeShown(const TempFolder& folder)
{
    std::ifstream log(folder / "cache/skyrally/skyrally.log");
    for (std::string line; std::getline(log, line);)
        if (line.find("Start-up popups: the welcome of this version, for a new profile") != std::string::npos)
            return true;
    return false;
}

// The saved profile's money and chest record.
struct SSavedChest
{
    int64_t money = -1;
    int64_t daysInRow = -1;
    int64_t rewardIndex = -1;
};
SSavedChest ReadSavedChest(const TempFolder& folder)
{
    std::ifstream file(folder / "data/skyrally/Documents/Profile.save", std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    std::string text = bytes.str();
    json_spirit::mValue profile;
    SSavedChest saved;
    if (!CJSONWrapper(nullptr).ParseJSONData(reinterpret_cast<uint8_t*>(text.data()), text.size(), profile, false) ||
        profile.type() != json_spirit::obj_type)
        return saved;
    const json_spirit::mObject& object = profile.get_obj();
    saved.money = object.at("ZedezoMoney").get_int64();
    const json_spirit::mObject& chest = object.at("Chest").get_obj();
    saved.daysInRow = chest.at("DaysInRow").get_int64();
    saved.rewardIndex = chest.at("ChestRewardIndex").get_int64();
    return saved;
}
} // namespace

// From a fresh profile the player closes the welcome, glides to the chest and opens it: the
// day's reward is collected and saved with the first day in a row, and its popup shows. The same launch again finds the
// chest closed until the next midnight, and its popup shows the wait.
TEST(VillageChestGameTest, TheChestIsCollectedOnceADay)
{
    TempFolder folder;
    const std::string arguments = "--headless --fixed-dt 0.05 --clock 2026-03-02T09:00:00Z --script " +
                                  ScriptPath("village_chest.json");
    const SCommandRun first = RunLauncher(folder, arguments, "TZ=UTC");
    ASSERT_EQ(first.status, 0) << ResultLine(first);
    std::vector<std::string> chest = ChestLines(folder);
    ASSERT_EQ(chest.size(), 1u);
    EXPECT_EQ(chest[0].rfind("Money chest: collected, 20 zedezo money and 0 tokens", 0), 0u) << chest[0];
    EXPECT_TRUE(WelcomeShown(folder)) << "a new profile meets the welcome first";
    const SSavedChest collected = ReadSavedChest(folder);
    EXPECT_GE(collected.money, 20);
    EXPECT_EQ(collected.daysInRow, 1);
    EXPECT_EQ(collected.rewardIndex, 1);

    const SCommandRun second = RunLauncher(folder, arguments, "TZ=UTC");
    ASSERT_EQ(second.status, 0) << ResultLine(second);
    chest = ChestLines(folder);
    ASSERT_EQ(chest.size(), 1u) << "each launch keeps a log of its own";
    EXPECT_EQ(chest[0].rfind("Money chest: closed until ", 0), 0u) << chest[0];
    EXPECT_FALSE(WelcomeShown(folder)) << "the welcome shows once";
    const SSavedChest closed = ReadSavedChest(folder);
    EXPECT_EQ(closed.money, collected.money);
    EXPECT_EQ(closed.daysInRow, 1);
    EXPECT_EQ(closed.rewardIndex, 1);
}
