/*
 * Keeps each track's medals and best result, and the missions completed. Records are found by
 * progress key, and co-op and mastery results have keys of their own, which the medal count leaves
 * out. Only recording a result compares it with the stored one; medals are just read here.
 */
#include "Game/Profile/PlayerProfileV1.h"

#include "Game/Profile/IdList.h"
#include "Game/Profile/TrackKeys.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <string_view>

namespace
{
// Co-op and mastery results are kept under the map name with these endings.
bool IsSoloTrackKey(std::string_view key)
{
    return !key.ends_with(CoopTrackSuffix) && !key.ends_with(MasteryTrackSuffix);
}
} // namespace

// Returns the stored record, so changes through the pointer change the profile. Null means the
// track has no record; GetOrCreateMapProgress adds one instead.
SMapProgress* CPlayerProfileV1::GetMapProgress(const std::string& key)
{
    auto found = MapProgress.find(key);
    return found == MapProgress.end() ? nullptr : &found->second;
}

SMapProgress& CPlayerProfileV1::GetOrCreateMapProgress(const std::string& key)
{
    return MapProgress[key];
}

uint32_t CPlayerProfileV1::GetMapMedals(const std::string& key) const
{
    auto found = MapProgress.find(key);
    return found == MapProgress.end() ? 0 : found->second.GetMedals();
}

int32_t CPlayerProfileV1::GetMedalCount(uint32_t medal) const
{
    // Every record would match an empty mask in the test below, so 0 is answered first.
    if (medal == 0)
        return 0;
    return static_cast<int32_t>(std::count_if(MapProgress.begin(), MapProgress.end(),
                                              [&](const auto& entry) {
                                                  // All bits of the mask must be present: 12 counts
                                                  // the solo tracks that have both the Medium (4) and
                                                  // the Hard (8) medal.
                                                  return IsSoloTrackKey(entry.first) &&
                                                         (entry.second.GetMedals() & medal) == medal;
                                              }));
}

void CPlayerProfileV1::RecordTrackResult(const std::string& key, int32_t difficulty, int32_t round,
                                         int32_t targetRound)
{
    if (key.empty())
    {
        SKY_LOG("RecordTrackResult: no track");
        return;
    }
    difficulty = std::max(difficulty, 0);
    round = std::max(round, 0);
    SMapProgress& record = GetOrCreateMapProgress(key);
    const bool finished = round >= targetRound;
    // The stored round is measured against this call's target, not the one it was played for.
    const bool storedFinished = record.HighestRound >= targetRound;
    bool better;
    // A finished game beats an unfinished one at any difficulty. Between two finished games
    // difficulty decides, then the round.
    if (finished != storedFinished)
        better = finished;
    else if (finished)
        better = difficulty > record.DifficultyLevel ||
                 (difficulty == record.DifficultyLevel && round > record.HighestRound);
    else
        // Every round end records the game so far: an unfinished game replaces an unfinished
        // result only when it is no lower in difficulty nor in round.
        better = difficulty >= record.DifficultyLevel && round >= record.HighestRound &&
                 (difficulty > record.DifficultyLevel || round > record.HighestRound);
    // Both values are replaced together, so the round belongs to the stored difficulty.
    // Unfinished, with difficulty 1 and round 20 stored, difficulty 2 at round 15 changes nothing,
    // while difficulty 2 at round 20 replaces both.
    if (better)
    {
        record.DifficultyLevel = difficulty;
        record.HighestRound = round;
    }
}

bool CPlayerProfileV1::IsRandomMissionCompleted(int32_t number) const
{
    return IdList::Contains(Missions.Random, number);
}

void CPlayerProfileV1::AddRandomMissionCompleted(int32_t number)
{
    IdList::Add(Missions.Random, number);
}

bool CPlayerProfileV1::IsSpecialMissionCompleted(const std::string& id) const
{
    return IdList::Contains(Missions.Special, id);
}

void CPlayerProfileV1::AddSpecialMissionCompleted(const std::string& id)
{
    if (id.empty())
        SKY_LOG("AddSpecialMissionCompleted: no mission id");
    else
        IdList::Add(Missions.Special, id);
}
