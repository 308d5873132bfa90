/*
 * Checks how a profile cleans up the lists it reads from JSON. Each row of the table gives a small
 * file and a check of the loaded fields. The loop applies the file to a new profile, runs the
 * check, then writes the profile out and loads it into a second one, which must hold the same
 * data.
 */
#include "Game/Profile/PlayerProfileV1.h"

#include <gtest/gtest.h>

#include <functional>

using namespace json_spirit;

// Loading keeps each id of a list once (the first copy, in order), drops inventory entries that
// own nothing and keeps one saver plan per kind.
TEST(ProfileLoadRules, ListsInventoryAndPlansAreNormalised)
{
    struct Row
    {
        const char* name;
        mObject file;
        std::function<void(const SPlayerProfileData&)> check;
    };
    using Texts = std::vector<std::string>;
    const Row rows[] = {
        {"repeated texts keep their first copy",
         {{"ViewedScreenHelp", mArray{"b", "a", "b", "c", "a"}}},
         [](const SPlayerProfileData& p) {
             EXPECT_EQ(p.ViewedScreenHelp, (Texts{"b", "a", "c"}));
         }},
        {"repeated texts in a nested record",
         {{"CollectibleEvent", mObject{{"collectedMaps", mArray{"m1", "m1", "m2"}}}}},
         [](const SPlayerProfileData& p) {
             EXPECT_EQ(p.CollectibleEvent.collectedMaps, (Texts{"m1", "m2"}));
         }},
        {"repeated mission numbers",
         {{"Missions", mObject{{"Random", mArray{3, 1, 3, 2, 1}}, {"Special", mArray{"s", "s"}}}}},
         [](const SPlayerProfileData& p)
         {
             // The rule covers lists of numbers as well as texts; the first copies keep their
             // order, 3 then 1 then 2.
             EXPECT_EQ(p.Missions.Random, (std::vector<int32_t>{3, 1, 2}));
             EXPECT_EQ(p.Missions.Special, (Texts{"s"}));
         }},
        {"numbers a power of two apart stay apart, and a number is known by its value as read",
         {{"Missions", mObject{{"Random", mArray{0, 1 << 18, 1 << 20, 0, 3.7, 1 << 18, 3, 1 << 20}}}}},
         [](const SPlayerProfileData& p) {
             // 0, 262,144 and 1,048,576 agree in their low 18 bits, so comparing only those would
             // merge them. 3.7 is read as 3, which makes the later 3 a repeat.
             EXPECT_EQ(p.Missions.Random, (std::vector<int32_t>{0, 1 << 18, 1 << 20, 3}));
         }},
        {"a wrong entry among the ids is skipped, the rest read",
         {{"PremiumProducts", mArray{"x", 5, "y", "x"}}},
         [](const SPlayerProfileData& p) {
             EXPECT_EQ(p.PremiumProducts, (Texts{"x", "y"}));
         }},
        {"inventory amounts of 0 or below are dropped",
         {{"TowerInventory",
           mArray{mObject{{"Type", "Agent_A"}, {"Amount", 2}}, mObject{{"Type", "Agent_B"}, {"Amount", 0}},
                  mObject{{"Type", "Agent_C"}, {"Amount", -4}},
                  mObject{{"Type", "Agent_D"}, {"Amount", 0.5}}}}},
         [](const SPlayerProfileData& p) {
             // The amounts are unsigned in memory, so -4 must be dropped before it is stored. 0.5
             // is read as 0 and goes too.
             EXPECT_EQ(p.TowerInventory, (std::map<std::string, uint32_t>{{"Agent_A", 2}}));
         }},
        {"one saver plan per kind, the first",
         {{"FakeSubscriptionArray", mArray{mObject{{"FakeSubKind", 1}, {"FakeSubAwardsRemaining", 12}},
                                           mObject{{"FakeSubKind", 0}, {"FakeSubAwardsRemaining", 30}},
                                           mObject{{"FakeSubKind", 1}, {"FakeSubAwardsRemaining", 30}}}}},
         [](const SPlayerProfileData& p)
         {
             // A failed ASSERT leaves the lambda here, before the entries are indexed.
             ASSERT_EQ(p.FakeSubscriptionArray.size(), 2u);
             EXPECT_EQ(p.FakeSubscriptionArray[0].FakeSubKind, 1);
             EXPECT_EQ(p.FakeSubscriptionArray[0].FakeSubAwardsRemaining, 12);
             EXPECT_EQ(p.FakeSubscriptionArray[1].FakeSubKind, 0);
         }},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        CPlayerProfileV1 profile;
        profile.ApplyJSON(row.file);
        row.check(profile);
        // Written back, the normalised lists read as themselves.
        CPlayerProfileV1 again;
        again.ApplyJSON(profile.ToJSON());
        // The casts compare the saved data through the base class.
        EXPECT_TRUE(static_cast<const SPlayerProfileData&>(again) ==
                    static_cast<const SPlayerProfileData&>(profile));
    }
}
