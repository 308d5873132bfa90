/*
 * Checks the two achievement tables in three ways: by looking ids up through their keys, by
 * reading rows at fixed positions, and by counting the distinct track keys.
 */
#include "Game/Screens/Hud/AchievementTables.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(AchievementTablesTest, KeysFindTheirRegisteredIdsExactly)
{
    // "maze" and "Maze" are expected to give different results, so a lookup that ignored case
    // would fail here.
    const struct
    {
        const char* key;
        const char* id;
    } cases[] = {
        {"maze", "ZLT5_ParkPathOlympian"},
        {"Maze", ""},
        {"mount_magma", "ZLT5_MountMagma"},
        {"snowman_coop", "ZLT5_CoopSnowman"},
        {"promontory", "ZLT5_LandsEndOlympian"},
        {"zedezo_lane", "ZLT5_ZedezoLaneOlympian"},
        {"dark_dungeon_coop", "ZLT5_DarkDungeonCoopOlympian"},
        {"no_such_track", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetTrackAchievement(c.key), c.id) << c.key;
}

TEST(AchievementTablesTest, TheTablesHoldTheirRowsInOrderWithoutRepeats)
{
    // ASSERT ends the test on a wrong count, so the reads of rows 21, 171 and 9 below stay inside
    // the tables.
    ASSERT_EQ(GetTrackAchievementCount(), 172);
    ASSERT_EQ(GetSpecialMissionAchievementCount(), 10);
    EXPECT_EQ(GetTrackAchievements()[0].Key, "zedezo_lane");
    EXPECT_EQ(GetTrackAchievements()[21].AchievementId, "ZLT5_ArtfulDodgersOlympian");
    EXPECT_EQ(GetTrackAchievements()[171].Key, "dark_dungeon_coop");
    EXPECT_EQ(GetSpecialMissionAchievements()[2].AchievementId, "ZLT_OnlyOne");
    EXPECT_EQ(GetSpecialMissionAchievements()[9].Key, "no_escape");
    // A set drops repeats, so two rows sharing a key would leave fewer than 172.
    std::set<std::string> keys;
    for (int32_t i = 0; i < GetTrackAchievementCount(); ++i)
        keys.insert(GetTrackAchievements()[i].Key);
    EXPECT_EQ(keys.size(), 172u);
}
