#pragma once

#include <cstdint>
#include <string>

// The achievement a track or a special mission reports at the end of a game, as the platform's
// achievement service knows it.
struct SAchievementPair
{
    std::string Key;
    std::string AchievementId;
};

// Tracks by the game screen's progress key (co-op tracks have keys of their own): 172 rows in a
// fixed order, built once at start-up.
int32_t GetTrackAchievementCount();
const SAchievementPair* GetTrackAchievements();
// The id of the first row whose key is exactly the given one; empty when none is.
std::string GetTrackAchievement(const std::string& key);

// The ten special missions by their ids.
int32_t GetSpecialMissionAchievementCount();
const SAchievementPair* GetSpecialMissionAchievements();
