/*
 * Runs a builder thread that asks the factory for the task tree of each pair of upgrade counts,
 * while the main thread polls the same SWeaponInfo for published trees. The reader compares each
 * tree it finds with the shape of the JSON definition and stops once a single pass finds enough of
 * them.
 */
#include "Game/Factories/WeaponFactory.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Support/TestJson.h"

#include <gtest/gtest.h>

#include <thread>

// One thread builds every pair of a definition's trees (as the caching thread does) while
// another keeps reading whatever is published: a tree is seen whole or not at all.
TEST(UpgradedTaskTreesThreaded, PublishedTreesAreWholeWhileOthersAreBuilt)
{
    CWeaponFactory factory;
    SWeaponInfo* info = factory.GetInfo(ParseJsonObject(R"({"Type": "ZedezoBank", "TargetRange": 100,
        "CooldownTime": 1, "FireDelayTime": 0.5, "Tasks": [{"Type": "ResetCooldown"},
        {"Type": "ResetCooldown", "Tasks": [{"Type": "ResetCooldown"}]}]})"),
                                        "bank");
    ASSERT_NE(info, nullptr);
    const json_spirit::mObject upgrade = ParseJsonObject(R"({"TaskUpgrade": []})");
    std::unique_ptr<CWeapon> weapon = factory.Instantiate(info, 0);
    for (uint32_t path = 0; path < 2; ++path)
        for (int i = 0; i < 4; ++i)
            factory.ApplyUpgrade(weapon.get(), upgrade, path);

    std::thread builder(
        [&]
        {
            for (uint32_t a = 0; a <= CUpgradedTaskTrees::MaxCount; ++a)
                for (uint32_t b = 0; b <= CUpgradedTaskTrees::MaxCount; ++b)
                    factory.GetUpgradedTree(*info, {a, b});
        });
    size_t seen = 0;
    size_t broken = 0;
    // 25 is 5 x 5, counts 0 to 4 on both paths. With a MaxCount below 4 the loop would not end.
    while (seen < 25)
    {
        seen = 0;
        for (uint32_t a = 0; a <= CUpgradedTaskTrees::MaxCount; ++a)
            for (uint32_t b = 0; b <= CUpgradedTaskTrees::MaxCount; ++b)
                if (const SWeaponTaskNode* tree = info->UpgradedTrees.Find(a, b))
                {
                    ++seen;
                    // Sizes are tested before elements are indexed, so a tree that lacks children
                    // is counted as broken, not read past its end.
                    const bool whole = tree->Children.size() == 2 &&
                                       tree->Children[1]->Children.size() == 1 &&
                                       tree->Children[1]->Children[0]->Task;
                    broken += whole ? 0 : 1;
                }
        std::this_thread::yield();
    }
    // Joined before the locals go: the lambda refers to them, and destroying a joinable
    // std::thread ends the program.
    builder.join();
    EXPECT_EQ(broken, 0u);
}
