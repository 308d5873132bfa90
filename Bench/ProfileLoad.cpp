// Start-up cost of a hostile profile: 100,000 entries (and 10,000, to show the growth is linear)
// in each kind of list (id texts, mission numbers, inventory amounts, saver plans), half of them
// repeats that loading drops.
#include "Game/Profile/PlayerProfileV1.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Utilities/JSON/SaveFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// Builds a profile full of repeated entries, saves it once to a temporary folder, then times
// loading it into a fresh CPlayerProfileV1. Halving the index yields each value twice in a row:
// four entries with prefix "map" are map0, map0, map1, map1. HostileProfile uses the same halving
// for its numbers, inventory and plans.
json_spirit::mArray Texts(const std::string& prefix, int entries)
{
    json_spirit::mArray list;
    for (int i = 0; i < entries; ++i)
        list.push_back(prefix + std::to_string(i / 2));
    return list;
}

json_spirit::mObject HostileProfile(int entries)
{
    json_spirit::mObject profile;
    for (const char* key :
         {"UnlockedLevel4Upgrades", "ViewedAgents", "ViewedAchievementUnlocks", "PremiumUpgrades",
          "PremiumProducts", "ActiveSpecialties", "LabItems", "ViewedScreenHelp", "ViewedGenericUnlocks",
          "ViewedMapUnlocks", "ViewedTowerUnlocks", "ViewedEventInfo", "Odysseys_Completed"})
        profile[key] = Texts(key, entries);
    json_spirit::mArray random, special, inventory, plans;
    for (int i = 0; i < entries; ++i)
    {
        random.push_back(i / 2);
        // Repeats share a type but not an amount: tower0 comes with 0 and then 1, tower1 with 2
        // and then 0.
        inventory.push_back(
            json_spirit::mObject{{"Type", "tower" + std::to_string(i / 2)}, {"Amount", i % 3}});
        plans.push_back(json_spirit::mObject{{"FakeSubKind", i / 2}, {"FakeSubAwardsRemaining", 30}});
    }
    profile["Missions"] = json_spirit::mObject{{"Random", random}, {"Special", Texts("special", entries)}};
    profile["CollectibleEvent"] = json_spirit::mObject{{"collectedMaps", Texts("map", entries)}};
    profile["TowerInventory"] = inventory;
    profile["FakeSubscriptionArray"] = plans;
    return profile;
}

void BM_LoadProfileWithEntriesPerList(benchmark::State& state)
{
    // The process id keeps benchmark processes running at the same time out of each other's
    // folders.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("skyrally-bench-" + std::to_string(getpid()));
    // Points the user data folder at the temporary one, replacing a value already set.
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    CLinuxFileIO io;
    if (CSaveFile(&io, "Profile.save")
            .Write(json_spirit::mValue(HostileProfile(static_cast<int>(state.range(0)))))
            .status != FILEIO_SUCCESS)
    {
        state.SkipWithError("cannot write the profile");
        return;
    }
    for (auto _ : state)
    {
        // Made anew each time, so no load meets entries left by the one before; building and
        // freeing the profile is part of the time.
        CPlayerProfileV1 profile;
        profile.m_fileName = "Profile.save";
        benchmark::DoNotOptimize(profile.Load(&io, true));
    }
    std::filesystem::remove_all(folder);
}
// With linear growth the second size takes about ten times as long as the first; quadratic growth
// would make it about a hundred.
BENCHMARK(BM_LoadProfileWithEntriesPerList)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
} // namespace
