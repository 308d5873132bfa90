/*
 * Keeps the profile's records for timed events, daily challenges and quests, and answers what is
 * available or already completed. Several records carry the id of the event they belong to, some
 * with a cycle number, and lookups compare these before using the stored values. Availability
 * checks find the running event by server time and then test the player's own record against it,
 * while the daily challenge follows the device clock. Counters that step up saturate, and negative
 * indexes or durations are raised to zero before use.
 */
#include "Game/Profile/PlayerProfileV1.h"

#include "Game/Profile/IdList.h"
#include "Game/Profile/ProfileClock.h"
#include "Math/Saturating.h"
#include "Utilities/Logger.h"

#include <algorithm>

namespace
{
constexpr int32_t DaysPerWeek = 7;

// Gives null when no event of this kind is running, and also when the one found is not of the
// requested type, because dynamic_cast then fails. A negative time is refused first, since as an
// unsigned value it would become a moment far in the future.
template <typename Event> const Event* ActiveEvent(size_t kind, int64_t serverTimeMs)
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    if (!events || serverTimeMs < 0)
        return nullptr;
    return dynamic_cast<const Event*>(
        events->FindActiveEvent(SpecialEventType::Keys[kind], static_cast<uint64_t>(serverTimeMs)));
}

bool IsCycleCompleted(const std::string& id, int32_t cycle, const std::string& storedId, int32_t storedCycle)
{
    // The first two tests keep a cleared record, with its empty id and cycle -1, from matching a
    // query that happens to carry those same values.
    return cycle >= 0 && !id.empty() && id == storedId && cycle == storedCycle;
}
} // namespace

void CPlayerProfileV1::ResetBossRecord()
{
    Bosses = SBossRecord();
}

void CPlayerProfileV1::ResetPuffetvasionEvent()
{
    Puffetvasion.EventID.clear();
    Puffetvasion.AttemptDayIndex = 0;
    ResetPuffetvasionDay();
}

void CPlayerProfileV1::ResetPuffetvasionDay()
{
    Puffetvasion.PrizeIndexSeen = -1;
    Puffetvasion.PrevHighestRound = 0;
    Puffetvasion.HighestRound = 0;
    Puffetvasion.LastAttempt = 0;
}

bool CPlayerProfileV1::HasOdysseyInProgress() const
{
    return Odyssey.InProgress && Odyssey.PathIndex != -1;
}

// Progress is zeroed on every call, even when the id stays the same; only the expiry warning flag
// depends on the id changing. InProgress and PathIndex are left as they were.
void CPlayerProfileV1::SetOdysseyID(const std::string& id, int32_t pathCount)
{
    if (id != Odyssey.CurrentID)
        Odyssey.ExpiryWarningSeen = false;
    Odyssey.CurrentID = id;
    // Clamped before the cast, so a negative count gives an empty list rather than a huge
    // allocation.
    Odyssey.Progress.assign(static_cast<size_t>(std::clamp<int32_t>(pathCount, 0, SOdysseyRecord::PathCount)),
                            0);
}

void CPlayerProfileV1::SetOdysseyPathIndex(int32_t pathIndex)
{
    // -1 is kept as a legal value meaning no path is chosen, and HasOdysseyInProgress is false for
    // it even when InProgress is set.
    Odyssey.PathIndex = std::clamp<int32_t>(pathIndex, -1, SOdysseyRecord::PathCount - 1);
}

int32_t CPlayerProfileV1::GetOdysseyProgress(int32_t path) const
{
    if (!HasOdysseyInProgress() || path < 0 || static_cast<size_t>(path) >= Odyssey.Progress.size())
        return 0;
    return Odyssey.Progress[static_cast<size_t>(path)];
}

// Writes only to slots that SetOdysseyID has already made; an index outside them is logged and
// dropped, and the list does not grow.
void CPlayerProfileV1::SetOdysseyProgress(int32_t path, int32_t value)
{
    if (path >= 0 && static_cast<size_t>(path) < Odyssey.Progress.size())
        Odyssey.Progress[static_cast<size_t>(path)] = value;
    else
        SKY_LOG("SetOdysseyProgress: the odyssey has no path %d", path);
}

std::vector<std::string> CPlayerProfileV1::GetOdysseyTracks(const std::string& id) const
{
    // Tracks saved for another odyssey are not handed out; the caller gets an empty list instead.
    return Odyssey.TracksId == id ? Odyssey.Tracks : std::vector<std::string>();
}

void CPlayerProfileV1::SetOdysseyTracks(const std::string& id, const std::vector<std::string>& tracks)
{
    Odyssey.TracksId = id;
    Odyssey.Tracks = tracks;
}

void CPlayerProfileV1::AddCompletedOdyssey(const std::string& id)
{
    if (id.empty())
        SKY_LOG("AddCompletedOdyssey: no odyssey id");
    else
        IdList::Add(OdysseysCompleted, id);
}

bool CPlayerProfileV1::IsOdysseyCompleted(const std::string& id) const
{
    return IdList::Contains(OdysseysCompleted, id);
}

void CPlayerProfileV1::ResetPuffetHuntRecord(const std::string& eventId)
{
    PuffetHunt = SPuffetHuntRecord();
    PuffetHunt.EventID = eventId;
}

void CPlayerProfileV1::RecordPuffetHuntSpawn(int32_t cooldownSeconds)
{
    // StartTime is when the cooldown ends, not when this call happens: at clock 1000 with a
    // cooldown of 60 it becomes 1060.
    PuffetHunt.StartTime = SaturatingAdd<int64_t>(GetGameClockSeconds(), std::max(cooldownSeconds, 0));
    PuffetHunt.Index = SaturatingAdd(PuffetHunt.Index, 1);
}

bool CPlayerProfileV1::IsPuffetHuntRewardAvailableOnMap(const std::string& map) const
{
    using Hunt = CZLT5SpecialEvents::PuffetHuntEvent;
    const Hunt* hunt = ActiveEvent<Hunt>(SpecialEventType::PuffetHunt, m_clock->GetServerTimeMs());
    // Both ranks are widened to int64_t so that differing signedness cannot distort the
    // comparison.
    return hunt && static_cast<int64_t>(Rank) >= static_cast<int64_t>(hunt->rankUnlock) &&
           hunt->IsRewardAvailableForMap(map, static_cast<uint32_t>(std::max(PuffetHunt.Index, 0)));
}

void CPlayerProfileV1::ResetCollectibleEventData()
{
    CollectibleEvent = SCollectibleRecord();
}

void CPlayerProfileV1::RecordCollectibleGameStart(const CZLT5SpecialEvents::CollectibleEvent& event)
{
    // A nonzero end time marks the current map as already started, so starting it again does not
    // extend the deadline.
    if (CollectibleEvent.currentMapEndTime != 0)
        return;
    // A start time still in the future, as set after a win, is kept. With a start of 1000, a clock
    // at 900 and an expiry of 600, the end becomes 1600.
    CollectibleEvent.currentMapStartTime =
        std::max(CollectibleEvent.currentMapStartTime, GetGameClockSeconds());
    CollectibleEvent.currentMapEndTime =
        SaturatingAdd<int64_t>(CollectibleEvent.currentMapStartTime, std::max(event.expiryTimer, 0));
}

void CPlayerProfileV1::RecordCollectibleWin(const CZLT5SpecialEvents::CollectibleEvent& event, uint32_t count,
                                            const std::string& map, int32_t difficulty)
{
    CollectibleEvent.currency = SaturatingAdd(CollectibleEvent.currency, SaturatingCast<int32_t>(count));
    if (event.usesDailyMaps)
    {
        const int32_t today =
            event.GetDayIndex(static_cast<uint64_t>(std::max<int64_t>(m_clock->GetServerTimeMs(), 0)));
        // collectedMaps holds one day's maps only, so the first win on a different day empties it
        // before the new map is added.
        if (CollectibleEvent.collectedDay != today)
        {
            CollectibleEvent.collectedMaps.clear();
            CollectibleEvent.collectedDay = today;
        }
        IdList::Add(CollectibleEvent.collectedMaps, map);
        // Daily events track wins by map and day, so the map index and the timers below are not
        // touched.
        return;
    }
    CollectibleEvent.currentMapIndex = SaturatingAdd(CollectibleEvent.currentMapIndex, 1);
    CollectibleEvent.currentMapStartTime =
        SaturatingAdd<int64_t>(GetGameClockSeconds(), event.GetRefreshTimeForDifficulty(difficulty));
    // Zero lets the next RecordCollectibleGameStart set a fresh deadline for the new map.
    CollectibleEvent.currentMapEndTime = 0;
}

// Moves on without a win: no currency is given, and the zero start time means the next game start
// uses the current clock with no refresh wait.
void CPlayerProfileV1::AdvanceCollectibleMap()
{
    CollectibleEvent.currentMapIndex = SaturatingAdd(CollectibleEvent.currentMapIndex, 1);
    CollectibleEvent.currentMapStartTime = 0;
    CollectibleEvent.currentMapEndTime = 0;
}

bool CPlayerProfileV1::IsCollectibleAvailableOnMap(const std::string& map) const
{
    using Collectible = CZLT5SpecialEvents::CollectibleEvent;
    const int64_t now = m_clock->GetServerTimeMs();
    const Collectible* event = ActiveEvent<Collectible>(SpecialEventType::Collectible, now);
    if (!event || CollectibleEvent.reward_idx < 0 ||
        static_cast<size_t>(CollectibleEvent.reward_idx) >= event->rewardLevels.size())
        return false;
    // Without daily maps, the player's own map index takes the place of the day number in the
    // lookup, so the map changes by progress and not by date.
    if (!event->usesDailyMaps)
        return event->IsMapOnDay(static_cast<uint32_t>(std::max(CollectibleEvent.currentMapIndex, 0)), map);
    // The cast cannot wrap, because ActiveEvent returns null for a negative time and that case has
    // already left the method.
    const int32_t today = event->GetDayIndex(static_cast<uint64_t>(now));
    const bool collectedToday =
        CollectibleEvent.collectedDay == today && IdList::Contains(CollectibleEvent.collectedMaps, map);
    return event->IsMapOnDay(static_cast<uint32_t>(today), map) && !collectedToday;
}

void CPlayerProfileV1::ClearTheCrucibleProgress()
{
    CurrentTheCrucibleEvent.clear();
    LastCompletedTheCrucibleEvent.clear();
    LastCompletedTheCrucibleEventCycle = -1;
}

void CPlayerProfileV1::ClearMixNMatchProgress()
{
    CurrentMixNMatchEvent.clear();
    LastCompletedMixNMatchEvent.clear();
    LastCompletedMixNMatchEventCycle = -1;
}

void CPlayerProfileV1::SetLastCompletedTheCrucible(const std::string& id, int32_t cycle)
{
    LastCompletedTheCrucibleEvent = id;
    LastCompletedTheCrucibleEventCycle = cycle;
}

void CPlayerProfileV1::SetLastCompletedMixNMatch(const std::string& id, int32_t cycle)
{
    LastCompletedMixNMatchEvent = id;
    LastCompletedMixNMatchEventCycle = cycle;
}

void CPlayerProfileV1::SetLastCompletedPreferredZedezo(const std::string& id, int32_t cycle)
{
    LastCompletedPreferredZedezoEvent = id;
    LastCompletedPreferredZedezoEventCycle = cycle;
}

void CPlayerProfileV1::SetLastCompletedZedezoTeam(const std::string& id, int32_t cycle)
{
    LastCompletedZedezoTeamEvent = id;
    LastCompletedZedezoTeamEventCycle = cycle;
}

bool CPlayerProfileV1::IsTheCrucibleCycleCompleted(const std::string& id, int32_t cycle) const
{
    return IsCycleCompleted(id, cycle, LastCompletedTheCrucibleEvent, LastCompletedTheCrucibleEventCycle);
}

bool CPlayerProfileV1::IsMixNMatchCycleCompleted(const std::string& id, int32_t cycle) const
{
    return IsCycleCompleted(id, cycle, LastCompletedMixNMatchEvent, LastCompletedMixNMatchEventCycle);
}

bool CPlayerProfileV1::IsPreferredZedezoCycleCompleted(const std::string& id, int32_t cycle) const
{
    return IsCycleCompleted(id, cycle, LastCompletedPreferredZedezoEvent,
                            LastCompletedPreferredZedezoEventCycle);
}

bool CPlayerProfileV1::IsZedezoTeamCycleCompleted(const std::string& id, int32_t cycle) const
{
    return IsCycleCompleted(id, cycle, LastCompletedZedezoTeamEvent, LastCompletedZedezoTeamEventCycle);
}

// Rounds a time up to the next Sunday midnight in local time; a time exactly on that boundary is
// returned unchanged.
int64_t CPlayerProfileV1::WeekEnd(int64_t time) const
{
    std::tm local = m_clock->ToLocalTime(time);
    const bool sundayMidnight =
        local.tm_wday == 0 && local.tm_hour == 0 && local.tm_min == 0 && local.tm_sec == 0;
    if (sundayMidnight)
        return time;
    // Wednesday is day 3, so 7 - 3 = 4 days are added. A Sunday after midnight belongs to the new
    // week and gets the full 7.
    const int32_t daysToSunday = local.tm_wday == 0 ? DaysPerWeek : DaysPerWeek - local.tm_wday;
    // The day may now run past the end of the month, so FromLocalTime has to accept such a date
    // and carry it over.
    local.tm_mday += daysToSunday;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    return m_clock->FromLocalTime(local);
}

void CPlayerProfileV1::UpdateDailyChallengeDay()
{
    const int64_t now = m_clock->GetDeviceUtcSeconds();
    // LastTime is only read here, so calls keep clearing the daily fields for as long as it lies
    // before the device clock.
    if (DailyChallenge.LastTime < now)
        for (SDailyChallengeRecord::SDifficulty& difficulty : DailyChallenge.Difficulties)
        {
            difficulty.Completed = false;
            difficulty.ChallengeLocked = false;
            difficulty.SpinsToday = 0;
            difficulty.ChallengeSeed = 0;
        }
    // The weekly count outlives the daily reset: with LastTime on a Wednesday, ThisWeek stays
    // until the clock is past the following Sunday midnight.
    if (WeekEnd(DailyChallenge.LastTime) < now)
        for (SDailyChallengeRecord::SDifficulty& difficulty : DailyChallenge.Difficulties)
            difficulty.ThisWeek = 0;
}

bool CPlayerProfileV1::RecordDailyChallengeWin(int32_t difficulty)
{
    if (difficulty < 0 || static_cast<size_t>(difficulty) >= SDailyChallengeRecord::DifficultyCount)
    {
        SKY_LOG("RecordDailyChallengeWin: %d is not a difficulty", difficulty);
        return false;
    }
    SDailyChallengeRecord::SDifficulty& record = DailyChallenge.Difficulties[static_cast<size_t>(difficulty)];
    // A difficulty counts once until UpdateDailyChallengeDay clears Completed, so repeated wins
    // raise neither total.
    if (record.Completed)
        return false;
    DailyChallenge.TotalEver = SaturatingAdd(DailyChallenge.TotalEver, 1);
    record.ThisWeek = SaturatingAdd(record.ThisWeek, 1);
    record.Completed = true;
    return true;
}

// The pointer leads into QuestProgress itself, so adding or removing a record can leave it
// dangling; use it at once and do not store it.
SQuestProgress* CPlayerProfileV1::GetQuestRecord(const std::string& id)
{
    auto found = std::find_if(QuestProgress.begin(), QuestProgress.end(),
                              [&](const SQuestProgress& quest) { return quest.Name == id; });
    return found == QuestProgress.end() ? nullptr : &*found;
}

// Inserts or overwrites the record for this id and returns true only when something changed, so a
// caller can tell a repeated write from a real one.
bool CPlayerProfileV1::SetQuestRecord(const std::string& id, bool claimed, int32_t day, int32_t progress)
{
    if (id.empty())
    {
        SKY_LOG("SetQuestRecord: no quest id");
        return false;
    }
    SQuestProgress* record = GetQuestRecord(id);
    const bool created = !record;
    if (created)
        record = &QuestProgress.emplace_back(SQuestProgress{.Name = id});
    const SQuestProgress updated{id, claimed, day, progress};
    // A new record counts as changed even if the values given equal its defaults, which the
    // comparison alone would miss.
    const bool changed = created || !(*record == updated);
    *record = updated;
    return changed;
}

void CPlayerProfileV1::RemoveQuestRecord(const std::string& id)
{
    // Subtracting the start of the array turns the record's pointer into its index, which gives
    // the iterator to erase. An unknown id does nothing.
    if (SQuestProgress* record = GetQuestRecord(id))
        QuestProgress.erase(QuestProgress.begin() + (record - QuestProgress.data()));
}
