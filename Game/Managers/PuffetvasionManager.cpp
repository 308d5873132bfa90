/*
 * Follows the active invasion event and pays out its round prizes, with the player profile as the
 * lasting store. SetupSKUData must find reward selectors before Update starts an event. Update
 * compares the active id with the profile's, resets progress on a change, has StartEvent build the
 * prizes and day length, then sets dayIndex from the clock. A finished game is paid through
 * AwardPendingPrizes; an interrupted one leaves prize ids in the profile, which LoadPendingPrizes
 * hands to a later Update. Both ways meet in AwardPrizesBetweenRounds, which moves the granted
 * mark.
 */
#include "Game/Managers/PuffetvasionManager.h"

#include "Events/EventManager.h"
#include "Game/Factories/GameRuleFactory.h"
#include "Game/Managers/EventManagerClock.h"
#include "Game/Managers/EventManagerSettings.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileClock.h"
#include "Game/Registry/GameSystemPointers.h"
#include "IO/File/BaseFileIO.h"
#include "Loc/Loc.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Utilities/Assert.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>

namespace
{
const char* const EventType = SpecialEventType::Keys[SpecialEventType::Puffetvasion];

// Localisation ids of the time texts: days and hours, hours and minutes, minutes, seconds.
constexpr uint32_t DaysHoursText = 22;
constexpr uint32_t HoursMinutesText = 23;
constexpr uint32_t MinutesText = 14;
constexpr uint32_t SecondsText = 12;

// Default-built prizes, as many as there are default prize rounds, so callers get a list of the
// usual length even when there is nothing to win.
std::vector<CGameRewardData> EmptyPrizes()
{
    return std::vector<CGameRewardData>(CPuffetvasionManager::EmptyPrizeCount);
}
} // namespace

uint64_t CPuffetvasionManager::Now() const
{
    return EventManagerClock::NowMs(m_pGamePointers);
}

// The test looks at the game screen alone: as long as that exists, Update holds back event and day
// changes.
bool CPuffetvasionManager::IsGameRunning() const
{
    return m_pGamePointers && m_pGamePointers->m_pGameScreen;
}

void CPuffetvasionManager::SetupSKUData()
{
    // Cleared first, so that selectorsLoaded below tells of this read and not of an earlier one.
    // The cooldown and prize rounds are not cleared and keep their values when the settings lack
    // them.
    globalRewardSelectors.clear();
    EventManagerSettings::Read("CPuffetvasionManager",
                               [this](JSON_PropertyReader& reader)
                               {
                                   reader.Read(globalRewardSelectors, "globalRewardSelectors");
                                   json_spirit::mObject data;
                                   reader.Read(data, "puffetvasionData");
                                   JSON_PropertyReader invasion = EventManagerSettings::OptionalReader(data);
                                   invasion.Read(cooldownMs, "cooldown_ms");
                                   std::vector<int32_t> rounds;
                                   invasion.Read(rounds, "prize_rounds");
                                   // An empty list would leave no round with a prize, so the
                                   // rounds set before stay.
                                   if (rounds.empty())
                                       return;
                                   // Prize indices count the rounds at or below a round: the list must rise.
                                   std::sort(rounds.begin(), rounds.end());
                                   prizeRounds = std::move(rounds);
                               });
    // The cooldown is later cast to unsigned: with a last attempt of 0, a negative value would
    // become a huge wait.
    if (cooldownMs < 0)
    {
        SKY_LOG("Puffetvasion cooldown %lld ms is below 0: no cooldown", static_cast<long long>(cooldownMs));
        cooldownMs = 0;
    }
    selectorsLoaded = !globalRewardSelectors.empty();
    if (!selectorsLoaded)
        SKY_LOG("PUFFETVASION MANAGER : One of the selectors is empty... events aint gonna work!!!");
}

// Restores the day before Update may compare it with the clock. Until this has run,
// loadedFromProfile keeps Update from changing the day, which would otherwise look new at each
// start and reset the day's progress.
void CPuffetvasionManager::LoadFromProfile()
{
    const CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    dayIndex = profile ? std::max(profile->Puffetvasion.AttemptDayIndex, 0) : 0;
    loadedFromProfile = true;
}

// Copies the ids and both round marks into the manager, because granting has to wait until the
// selectors are there to turn ids into rewards. A highest round of 0 leaves nothing for Update to
// grant.
void CPuffetvasionManager::LoadPendingPrizes()
{
    const CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    if (!profile || profile->Puffetvasion.Rewards.empty())
        return;
    pendingPrizeIds = profile->Puffetvasion.Rewards;
    pendingFromRound = profile->Puffetvasion.PrevHighestRound;
    pendingToRound = profile->Puffetvasion.HighestRound;
}

void CPuffetvasionManager::Update()
{
    CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    if (selectorsLoaded && !pendingPrizeIds.empty() && pendingToRound != 0)
    {
        // The ids leave the profile before the award, since the award ends with a save: the saved
        // profile then no longer lists prizes that were already granted.
        profile->Puffetvasion.Rewards.clear();
        AwardPrizesBetweenRounds(GetRewardDataFromIds(pendingPrizeIds), static_cast<int32_t>(pendingFromRound),
                                 static_cast<int32_t>(pendingToRound));
        pendingPrizeIds.clear();
        pendingFromRound = pendingToRound = 0;
    }
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    const std::string activeID = events ? events->GetActiveEventID(EventType, Now()) : std::string();
    const std::string previousID = profile->Puffetvasion.EventID;
    const bool gameRunning = IsGameRunning();
    // While a game runs the profile keeps the old id, so the difference is still there, and
    // handled, on the first Update after the game.
    const bool eventChanged = activeID != previousID && !gameRunning;
    if (eventChanged)
        ResetEventProgress(activeID);
    // currentEventID and dayPrizes stay as they are, so prizes of the ended event can still be
    // looked up while the event list holds it.
    if (activeID.empty())
    {
        eventStarted = false;
        if (eventChanged && m_pGamePointers->m_pEventManager)
            m_pGamePointers->m_pEventManager->SendEvent(CPuffetvasionEventChangedEvent(previousID, activeID));
        return;
    }
    // Runs once per start, as the prizes are built from the selectors here. If the id is no
    // invasion event, the cast gives null and StartEvent empties currentEventID; eventStarted is
    // set all the same, so this is not tried again each frame.
    if (selectorsLoaded && !eventStarted && events)
    {
        StartEvent(dynamic_cast<const PuffetvasionEvent*>(events->FindEventByID(activeID)));
        eventStarted = true;
    }
    const int32_t previousDay = dayIndex;
    // Has to follow StartEvent, because DayFromClock needs the new event's id and day length.
    if (eventStarted && loadedFromProfile && !gameRunning)
    {
        const int32_t day = DayFromClock();
        // A new event resets the day even when the index is the same, as when both events stand on
        // day 0.
        if (day != dayIndex || eventChanged)
        {
            profile->ResetPuffetvasionDay();
            dayIndex = day;
        }
    }
    if (!m_pGamePointers->m_pEventManager)
        return;
    // Sent last, when the id, prizes and day are all up to date for listeners. An event change
    // takes the place of a day change, so one Update never sends both.
    if (eventChanged)
        m_pGamePointers->m_pEventManager->SendEvent(CPuffetvasionEventChangedEvent(previousID, activeID));
    else if (dayIndex != previousDay)
        m_pGamePointers->m_pEventManager->SendEvent(CPuffetvasionDayChangedEvent(previousDay, dayIndex));
}

// Update has already checked the pointers used here. The id is written after the reset, so it
// holds whatever the reset does to the record, and the save keeps the next start from resetting
// the same event again.
void CPuffetvasionManager::ResetEventProgress(const std::string& activeID)
{
    CPlayerProfileV1& profile = *m_pGamePointers->m_pPlayerProfile;
    profile.ResetPuffetvasionEvent();
    profile.Puffetvasion.EventID = activeID;
    eventStarted = false;
    SaveProfile();
}

int32_t CPuffetvasionManager::DayFromClock() const
{
    const PuffetvasionEvent* event = GetCurrentEvent();
    // The day length is 0 when an event has less than one second per day; the division below must
    // not see it.
    if (!event || event->days.empty() || dayLengthSecs == 0)
        return 0;
    // With days of 86,400 s, 100,000 s into the event gives day 1. The length is rounded down, so
    // the quotient can pass the last day: 10 s over 3 days makes 3 s a day, and second 9 gives 3,
    // which is cut to 2.
    const uint64_t day = GetTimeIntoCurrentEventSeconds() / dayLengthSecs;
    // The event's very last moment is still its last day.
    return static_cast<int32_t>(std::min<uint64_t>(day, event->days.size() - 1));
}

// Looks the event up by id on each call instead of keeping a pointer, so a changed event list
// leaves nothing dangling here.
const CPuffetvasionManager::PuffetvasionEvent* CPuffetvasionManager::GetCurrentEvent() const
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    if (currentEventID.empty() || !events)
        return nullptr;
    return dynamic_cast<const PuffetvasionEvent*>(events->FindEventByID(currentEventID));
}

std::string CPuffetvasionManager::GetCurrentEventTrack() const
{
    const PuffetvasionEvent* event = GetCurrentEvent();
    const std::string track = event ? event->track : std::string();
    CBaseFileIO* fileIO = m_pGamePointers ? m_pGamePointers->m_pFileIO : nullptr;
    // The name is tested before it becomes part of a path; keep this order, so that the file check
    // sees plain names only.
    if (CBaseFileIO::IsPlainName(track) && fileIO &&
        fileIO->FileExists(std::string(CGameRuleFactory::FolderName) + "Maps/" + track + ".mode", fileIO->AssetPolicy))
        return track;
    SKY_LOG("Puffetvasion track \"%s\" is no map of the game: %s is played instead", track.c_str(), FallbackTrack);
    return FallbackTrack;
}

void CPuffetvasionManager::StartEvent(const PuffetvasionEvent* event)
{
    currentEventID = event ? event->id : std::string();
    if (!event)
        return;
    SetupRewards(*event);
    // Event times are in milliseconds: 259,200,000 ms over 3 days gives 86,400 s a day. An event
    // without days leaves the former length.
    if (!event->days.empty())
        dayLengthSecs = ((event->end - event->start) / event->days.size()) / 1000;
}

// Builds the prizes once per event start, at the same day and prize positions as in the event.
// Selectors read later do not change them until the next StartEvent.
void CPuffetvasionManager::SetupRewards(const PuffetvasionEvent& event)
{
    dayPrizes.clear();
    for (size_t day = 0; day < event.days.size(); ++day)
    {
        std::vector<CGameRewardData> prizes;
        for (size_t index = 0; index < event.days[day].rewards.size(); ++index)
            prizes.push_back(CGameRewardData::ReadFromJSON(
                GetRewardDataJSONForEvent(&event, static_cast<int32_t>(day), static_cast<int32_t>(index)),
                m_pGamePointers, false));
        dayPrizes.push_back(std::move(prizes));
    }
}

json_spirit::mObject CPuffetvasionManager::GetRewardDataJSONForEvent(const PuffetvasionEvent* event, int32_t day,
                                                                     int32_t index) const
{
    if (!event || day < 0 || static_cast<size_t>(day) >= event->days.size() || index < 0 ||
        static_cast<size_t>(index) >= event->days[static_cast<size_t>(day)].rewards.size())
        return {};
    return GetRewardDataJSONFromString(event->days[static_cast<size_t>(day)].rewards[static_cast<size_t>(index)]);
}

json_spirit::mObject CPuffetvasionManager::GetRewardDataJSONFromString(const std::string& id) const
{
    // An empty id means no reward and must not fall through to the default entry.
    if (id.empty())
        return {};
    return EventManagerSettings::SelectorEntry<json_spirit::mObject>(
        globalRewardSelectors, id, "GetRewardDataJSONForEvent",
        "Default reward data not found for puffetvasion event");
}

// Gives one prize per id in the same order, empty ids included, because a prize's position decides
// its round. Pending prizes are built this way, and not from dayPrizes, since the day or event may
// have changed since their game.
std::vector<CGameRewardData> CPuffetvasionManager::GetRewardDataFromIds(const std::vector<std::string>& ids) const
{
    std::vector<CGameRewardData> prizes;
    for (const std::string& id : ids)
        prizes.push_back(CGameRewardData::ReadFromJSON(GetRewardDataJSONFromString(id), m_pGamePointers, false));
    return prizes;
}

std::vector<CGameRewardData> CPuffetvasionManager::GetRewardDataForCurrentEvent(int32_t day) const
{
    if (!GetCurrentEvent())
    {
        SKY_ASSERT(false, "Puffetvasion event no longer exists!");
        return EmptyPrizes();
    }
    return GetRewardDataForEvent(day == -1 ? std::max(dayIndex, 0) : day);
}

std::vector<CGameRewardData> CPuffetvasionManager::GetRewardDataForEvent(int32_t day) const
{
    if (!GetCurrentEvent())
    {
        SKY_ASSERT(false, "Puffetvasion event no longer exists!");
        return EmptyPrizes();
    }
    // Here -1 is outside the range and not today; GetRewardDataForCurrentEvent translates it
    // first.
    if (day < 0 || static_cast<size_t>(day) >= dayPrizes.size())
    {
        SKY_LOG("Day index out of bounds (%d).", day);
        return EmptyPrizes();
    }
    return dayPrizes[static_cast<size_t>(day)];
}

std::optional<std::vector<std::string>> CPuffetvasionManager::GetAllowedTowersForCurrentEvent(int32_t day) const
{
    const PuffetvasionEvent* event = GetCurrentEvent();
    // No value means there is no event day to ask; an empty list is what the day itself holds.
    // Callers have to tell the two apart.
    if (!event || event->days.empty())
        return std::nullopt;
    if (day == -1)
        day = std::max(dayIndex, 0);
    if (day < 0 || static_cast<size_t>(day) >= event->days.size())
    {
        SKY_LOG("Day index out of bounds (%d).", day);
        day = 0;
    }
    return event->days[static_cast<size_t>(day)].allowedTowers;
}

// Counts the prize rounds up to the round and takes one off. With 5, 10, 15 and so on, round 12
// has two at or below it and gives index 1; round 10 gives 1 as well, and round 4 gives -1. The
// search needs prizeRounds in rising order.
int32_t CPuffetvasionManager::GetPrizeIndexForRound(int32_t round) const
{
    const auto reached = std::upper_bound(prizeRounds.begin(), prizeRounds.end(), round);
    return static_cast<int32_t>(reached - prizeRounds.begin()) - 1;
}

void CPuffetvasionManager::CacheCurrentPrizes()
{
    const PuffetvasionEvent* event = GetCurrentEvent();
    CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    if (!event || !profile)
    {
        SKY_ASSERT(false, "tried to cache prizes without an active event");
        return;
    }
    // A day past the end becomes size(), so it and an event without days both store an empty list.
    // The record changes in memory here and is not saved by this method.
    const size_t day = std::min<size_t>(static_cast<size_t>(std::max(dayIndex, 0)), event->days.size());
    profile->Puffetvasion.Rewards = day < event->days.size() ? event->days[day].rewards : std::vector<std::string>();
}

// Uses the day the game began, since Update does not move dayIndex while a game runs. A second
// call grants nothing, as the first one raised PrevHighestRound to the highest round.
void CPuffetvasionManager::AwardPendingPrizes()
{
    const CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    AwardPrizesBetweenRounds(GetRewardDataForCurrentEvent(-1), profile->Puffetvasion.PrevHighestRound,
                             profile->Puffetvasion.HighestRound);
}

void CPuffetvasionManager::AwardPrizesBetweenRounds(const std::vector<CGameRewardData>& prizes, int32_t from,
                                                    int32_t to)
{
    CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    // From round 7 to 22 with the default rounds, first is 0 and last is 3, so indices 1 to 3 are
    // granted, for rounds 10, 15 and 20. From round 0, first is -1 and the loop starts at the
    // first prize. When to is not above from, it does not run.
    const int32_t first = GetPrizeIndexForRound(from);
    const int32_t last = GetPrizeIndexForRound(to);
    if (!prizes.empty())
        for (int32_t index = first + 1; index <= last; ++index)
            prizes[std::min(static_cast<size_t>(index), prizes.size() - 1)].AwardToProfile(profile, m_pGamePointers);
    // Rounds once granted stay granted: a weaker game never grants them again.
    profile->Puffetvasion.PrevHighestRound =
        std::max(profile->Puffetvasion.PrevHighestRound, profile->Puffetvasion.HighestRound);
    SaveProfile();
}

uint64_t CPuffetvasionManager::GetTimeIntoCurrentEventSeconds() const
{
    return EventManagerClock::SecondsIntoEvent(GetCurrentEvent(), Now(), "Puffetvasion event no longer exists!");
}

uint64_t CPuffetvasionManager::GetTimeRemainingInEventSeconds() const
{
    const PuffetvasionEvent* event = GetCurrentEvent();
    const uint64_t now = Now();
    // The comparison comes before the subtraction, which is unsigned and would wrap to a huge time
    // after the end.
    return event && now <= event->end ? (event->end - now) / 1000 : 0;
}

uint64_t CPuffetvasionManager::GetTimeRemainingInDaySeconds() const
{
    uint64_t remaining = GetTimeRemainingInEventSeconds();
    // Takes off whole days counted back from the event's end: 200,000 s left with days of 86,400 s
    // gives 27,200. The - 1 keeps an exact multiple at a full day: 172,800 gives 86,400 and not 0.
    if (dayLengthSecs > 0 && remaining > dayLengthSecs)
        remaining -= (remaining - 1) / dayLengthSecs * dayLengthSecs;
    return remaining;
}

uint64_t CPuffetvasionManager::GetCooldownRemainingSeconds() const
{
    const CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return 0;
    // An attempt in another event counts as none. For this event, an attempt one hour ago with the
    // default cooldown leaves 3,600 s.
    const uint64_t lastAttempt = profile->Puffetvasion.EventID == currentEventID ? profile->Puffetvasion.LastAttempt : 0;
    const uint64_t ready = lastAttempt + static_cast<uint64_t>(cooldownMs);
    const uint64_t now = Now();
    return now < ready ? (ready - now) / 1000 : 0;
}

// Shows the largest unit that is not 0, with the next smaller one for days and hours: 93,784 s is
// 1 day, 2 hours, 3 minutes and 4 seconds, and the text gets 1 and 2. At 0 it is the seconds text
// with 0.
std::string CPuffetvasionManager::TimeText(uint64_t seconds) const
{
    const CLoc* loc = m_pGamePointers ? m_pGamePointers->m_pLoc : nullptr;
    if (!loc)
        return std::string();
    const auto days = static_cast<int32_t>(seconds / 86'400);
    const auto hours = static_cast<int32_t>(seconds % 86'400 / 3600);
    const auto minutes = static_cast<int32_t>(seconds % 3600 / 60);
    const auto rest = static_cast<int32_t>(seconds % 60);
    if (days >= 1)
        return StringHelper::FormatDataPattern(loc->GetText(DaysHoursText), days, hours);
    if (hours >= 1)
        return StringHelper::FormatDataPattern(loc->GetText(HoursMinutesText), hours, minutes);
    if (minutes >= 1)
        return StringHelper::FormatDataPattern(loc->GetText(MinutesText), minutes);
    return StringHelper::FormatDataPattern(loc->GetText(SecondsText), rest);
}

std::string CPuffetvasionManager::GetTimeRemainingInEventText() const
{
    return TimeText(GetTimeRemainingInEventSeconds());
}

std::string CPuffetvasionManager::GetTimeRemainingInDayText() const
{
    return TimeText(GetTimeRemainingInDaySeconds());
}

std::string CPuffetvasionManager::GetCooldownRemainingText() const
{
    return TimeText(GetCooldownRemainingSeconds());
}

void CPuffetvasionManager::SaveProfile()
{
    EventManagerClock::SaveProfile(m_pGamePointers);
}
