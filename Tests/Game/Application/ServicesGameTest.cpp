#include "IO/File/BaseFileIO.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Support/TempFolder.h"
#include "TestPaths.h"
#include "Utilities/JSON/JSONWrapper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// The game, headless on the shipped content, with its documents and cache in a temporary folder.
struct HeadlessServicesRun
{
    HeadlessServicesRun()
    {
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
    }
    int Run(std::vector<std::string> extra)
    {
        std::vector<std::string> arguments = {SKYRALLY_LAUNCHER, "--headless", "--size", "568x320"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return RunProgram(arguments, root.Path());
    }
    std::string Log() { return root.Read("cache/skyrally/skyrally.log"); }
    json_spirit::mObject Document(const std::string& name)
    {
        CLinuxFileIO io;
        return CJSONWrapper(&io).ReadObject(name, true);
    }

    TempFolder root;
};
} // namespace

TEST(ServicesGameTest, AStorePurchaseAtStartUpIsGrantedAndSaved)
{
    HeadlessServicesRun run;
    ASSERT_EQ(run.Run({"--frames", "30", "--store-buy", "zlt5stashozedezomoney"}), 0);
    const std::string log = run.Log();
    EXPECT_NE(log.find("Store: granting zlt5stashozedezomoney"), std::string::npos) << log;
    const json_spirit::mObject profile = run.Document("Profile.save");
    auto money = profile.find("ZedezoMoney");
    ASSERT_NE(money, profile.end());
    EXPECT_EQ(money->second.get_int64(), 1500);
    EXPECT_FALSE(std::filesystem::exists(run.root / "data/skyrally/Documents/StoreTransactions.json") &&
                 run.root.Read("data/skyrally/Documents/StoreTransactions.json").find("zlt5") !=
                     std::string::npos);
}

TEST(ServicesGameTest, ASettingsFileCachesItsEventList)
{
    HeadlessServicesRun run;
    ASSERT_EQ(run.Run({"--frames", "120", "--settings-file",
                       std::string(SKYRALLY_TEST_DATA_DIR) + "/Settings/events.json"}),
              0);
    const std::string log = run.Log();
    EXPECT_TRUE(std::filesystem::exists(run.root / "data/skyrally/Documents/events.data")) << log;
    // A first start has no store queue, subscriptions or settings cache yet, which is no fault.
    for (const char* file : {"StoreTransactions.json", "StoreSubscriptions.json", "skusettings.json"})
        EXPECT_EQ(log.find(std::string("Error loading file (") + file), std::string::npos) << log;
}
