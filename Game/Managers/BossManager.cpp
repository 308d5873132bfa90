/*
 * Runs the boss attacks of the active boss event, one after another, each with its own map, boss,
 * health and time window. SetupSKUData loads the selector tables, and Update starts an event only
 * once all three have entries. StartEvent resolves the event's selectors into lists, and
 * LoadAttackData copies the entries for attackIndex into the current attack's fields. Progress
 * lives in the profile's Bosses record, so a restart resumes at the same attack.
 * AdvanceToNextAttack moves on, either from Update when a window runs out or from
 * AwardCurrentAttack after a win.
 */
#include "Game/Managers/BossManager.h"

#include "Events/EventManager.h"
#include "Game/Factories/TrackList.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/EventManagerClock.h"
#include "Game/Managers/EventManagerSettings.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/ProfileClock.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Loc/Loc.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Utilities/Assert.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <optional>

namespace
{
// Default health and text colour of a boss type, used when an attack sets no health of its own and
// when the boss is named on screen.
struct SBossLook
{
    uint64_t type;
    float health;
    CRGBA colour;
};
constexpr SBossLook BossLooks[] = {
    {PuffetType::Vedezidozav, 3000.0f, CRGBA(170, 240, 22, 255)},
    {PuffetType::Vurizodivuzido, 2500.0f, CRGBA(255, 105, 50, 255)},
    {PuffetType::Vortex, 2500.0f, CRGBA(45, 215, 255, 255)},
    {PuffetType::Raruzerizev, 1800.0f, CRGBA(255, 227, 118, 255)},
};

// Returns null for a type without a row; both callers then log and use a fallback value.
const SBossLook* FindBossLook(uint32_t bossType)
{
    for (const SBossLook& look : BossLooks)
        if (look.type == bossType)
            return &look;
    return nullptr;
}

// Entry i of a list of n, by the attack rules: one entry serves every index; past the end the list
// wraps or keeps its last entry. Nothing for an empty list.
std::optional<size_t> BossListEntry(size_t count, int32_t index, bool wrap)
{
    if (count == 0)
        return std::nullopt;
    if (count == 1)
        return 0;
    // With 3 entries, index 4 gives entry 4 % 3 = 1 when wrapping and entry 2 when not. A negative
    // index gives the last entry in either case.
    if (index >= 0 && static_cast<size_t>(index) < count)
        return static_cast<size_t>(index);
    if (wrap && index >= 0)
        return static_cast<size_t>(index) % count;
    return count - 1;
}

// Returns a reference, so the empty name for an index out of range is a static that outlives the
// call.
const std::string& BossSelectorName(const std::vector<std::string>& names, int32_t index)
{
    static const std::string none;
    return index >= 0 && static_cast<size_t>(index) < names.size() ? names[static_cast<size_t>(index)] : none;
}
} // namespace

// Times stored in the profile come from this clock, in milliseconds, so they can be compared with
// it directly.
uint64_t CBossManager::Now() const
{
    return EventManagerClock::NowMs(m_pGamePointers);
}

void CBossManager::SetupSKUData()
{
    // Cleared first so that entries of an earlier load cannot survive a read that brings nothing.
    mapSelectors.clear();
    attackSelectors.clear();
    rewardSelectors.clear();
    EventManagerSettings::Read("CBossManager",
                               [this](JSON_PropertyReader& reader)
                               {
                                   json_spirit::mObject bossData;
                                   reader.Read(bossData, "bossData");
                                   JSON_PropertyReader selectors =
                                       EventManagerSettings::OptionalReader(bossData);
                                   selectors.Read(mapSelectors, "mapSelectors");
                                   selectors.Read(attackSelectors, "attackSelectors");
                                   selectors.Read(rewardSelectors, "rewardSelectors");
                               });
    // An event needs a map, an attack and a reward table, so one empty table keeps Update from
    // starting any event.
    selectorsLoaded = !mapSelectors.empty() && !attackSelectors.empty() && !rewardSelectors.empty();
    if (!selectorsLoaded)
        SKY_LOG("BOSS MANAGER : One of the selectors is empty... events aint gonna work!!!");
}

// The order matters: a changed event resets the record before its times are tested, and an expired
// attack is advanced only once the event has started, because timeAvailableMs is set by
// LoadAttackData. An attack that ran out while the game was closed is therefore loaded by one call
// and advanced by the next.
void CBossManager::Update()
{
    CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    if (profile->Rank < UnlockRank)
    {
        // Drops only the tracked state; the record in the profile stays. The ID test keeps later
        // calls from repeating the work.
        if (!currentEventID.empty())
            ClearTrackedEvent();
        return;
    }
    const uint64_t now = Now();
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    const std::string activeID =
        events ? events->GetActiveEventID(SpecialEventType::Keys[SpecialEventType::Boss], now) : std::string();
    // Comparing with the saved ID keeps progress across restarts within one event. When an event
    // ends the active ID is empty, so the record is reset once and then matches.
    if (activeID != profile->Bosses.EventID)
        ResetProfileProgress(activeID);
    if (activeID.empty())
    {
        eventStarted = false;
        return;
    }
    const SBossRecord& record = profile->Bosses;
    // An attack that was not opened has SeenTime 0 and does not expire. Advancing sets SeenTime
    // back to 0, so at most one attack is skipped per opened window.
    if (eventStarted && now > record.StartTime + timeAvailableMs && record.SeenTime != 0)
        AdvanceToNextAttack();
    if (selectorsLoaded && !eventStarted)
    {
        // A non-empty activeID means events is not null. If the event is not a BossEvent, the cast
        // gives null and StartEvent leaves the defaults.
        StartEvent(dynamic_cast<const BossEvent*>(events->FindEventByID(activeID)));
        // Set again because StartEvent empties it for a null event. Together with eventStarted
        // this keeps Update from starting the same event on each call.
        currentEventID = activeID;
        eventStarted = true;
    }
}

void CBossManager::ClearTrackedEvent()
{
    currentEventID.clear();
    attackIndex = 0;
    mapName.clear();
    bossHealth = 0.0f;
    difficulty = 0;
    bossLevel = 1;
    eventStarted = false;
}

// Needs a profile, which Update has checked. The new ID is written after the reset and saved, so
// that the next Update finds it equal to the active one.
void CBossManager::ResetProfileProgress(const std::string& eventID)
{
    CPlayerProfileV1& profile = *m_pGamePointers->m_pPlayerProfile;
    profile.ResetBossRecord();
    profile.Bosses.EventID = eventID;
    // The tracked attack belonged to the old event.
    eventStarted = false;
    SaveProfile();
}

// Looks the event up by ID on each call instead of keeping a pointer, so an event that has been
// removed gives null. Callers must handle that.
const CBossManager::BossEvent* CBossManager::GetCurrentEvent() const
{
    const CSpecialEvents* events = CSpecialEvents::GetInstance();
    if (currentEventID.empty() || !events)
        return nullptr;
    return dynamic_cast<const BossEvent*>(events->FindEventByID(currentEventID));
}

void CBossManager::StartEvent(const BossEvent* event)
{
    // Must be set before LoadAttackData, which finds the attack through GetCurrentEvent and so
    // through this ID.
    currentEventID = event ? event->id : std::string();
    bossType = 1;
    mapName = "none";
    bossHealth = 0.0f;
    difficulty = 0;
    bossLevel = 1;
    const CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    // Taken from the profile so that a restarted game goes on with the attack it had reached.
    attackIndex = profile ? profile->Bosses.BossIndex : 0;
    if (!event)
        return;
    // Fills the lists that LoadAttackData reads, so it has to run first.
    SetupEventData(*event);
    LoadAttackData(*event);
}

void CBossManager::SetupEventData(const BossEvent& event)
{
    eventMaps.clear();
    eventAttacks.clear();
    eventRewards.clear();
    // Entries that are not strings are skipped, and later maps then move up one index.
    for (const json_spirit::mValue& map : GetMapDataJSONForEvent(&event))
        if (map.type() == json_spirit::str_type)
            eventMaps.push_back(CheckedMap(map.get_str()));
    // Adds one entry for each name in the event, even where fields are missing, so that list
    // positions match attack indices.
    for (size_t i = 0; i < event.attackData.size(); ++i)
    {
        const json_spirit::mObject data = GetAttackDataJSONForEvent(&event, static_cast<int32_t>(i));
        BossAttackData attack;
        GetValueFromObject(&data, attack.bossHealth, "bossHealth");
        GetValueFromObject(&data, attack.bossLevel, "bossLevel");
        GetValueFromObject(&data, attack.additionalRules, "additionalRules");
        std::string difficultyName;
        // A missing or empty name keeps the default difficulty of BossAttackData; an unknown name
        // gives 0.
        if (GetValueFromObject(&data, difficultyName, "difficultyStr") && !difficultyName.empty() &&
            !GameDifficultyFromString(difficultyName, attack.difficulty))
            attack.difficulty = 0;
        eventAttacks.push_back(std::move(attack));
    }
    for (size_t i = 0; i < event.rewardsData.size(); ++i)
        eventRewards.push_back(CGameRewardData::ReadFromJSON(
            GetRewardDataJSONForEvent(&event, static_cast<int32_t>(i)), m_pGamePointers, false));
    if (eventAttacks.empty())
        SKY_LOG("Boss event %s has no attacks: its attacks take the default values", event.id.c_str());
    if (eventRewards.empty())
        SKY_LOG("Boss event %s has no rewards: its attacks give nothing", event.id.c_str());
}

// Without a track list no map can be confirmed, so the fallback is used then too.
std::string CBossManager::CheckedMap(const std::string& map) const
{
    const CTrackList* tracks = m_pGamePointers ? m_pGamePointers->m_pTrackList : nullptr;
    if (tracks && tracks->HasTrack(map))
        return map;
    SKY_LOG("Boss map %s is not a track: %s is played instead", map.c_str(), FallbackMap);
    return FallbackMap;
}

void CBossManager::LoadAttackData(const BossEvent& event)
{
    // A negative index is raised to 0 first, since the cast would turn -1 into 4294967295.
    mapName = GetMapNameForAttackIndex(static_cast<uint32_t>(std::max(attackIndex, 0)));
    bossName = event.GetBossName(static_cast<uint32_t>(std::max(attackIndex, 0)));
    bossType = static_cast<uint32_t>(BitOfName(PuffetType::Names, bossName));
    const BossAttackData attack = GetAttackDataForEventAttackIndex(attackIndex);
    // Zero means the attack sets no health. The default depends on bossType, which is why the type
    // is worked out above.
    bossHealth = attack.bossHealth == 0.0f ? GetDefaultHealthForBossType(bossType) : attack.bossHealth;
    difficulty = attack.difficulty;
    bossLevel = attack.bossLevel;
    additionalRules = attack.additionalRules;
    // The event gives seconds: 3600 becomes 3,600,000 ms. Zero selects the default window.
    timeAvailableMs = event.timeAvailableInSecs != 0 ? event.timeAvailableInSecs * 1000 : DefaultTimeAvailableMs;
    singleBoss = event.IsSingleBossEvent();
    bossAbilitiesEnabled = event.abilitiesEnabled;
}

json_spirit::mArray CBossManager::GetMapDataJSONForEvent(const BossEvent* event) const
{
    return EventManagerSettings::SelectorEntry<json_spirit::mArray>(
        mapSelectors, event ? event->mapSelection : std::string(), "GetMapDataJSONForEvent",
        "Default map data not found for boss event");
}

// A null event or an index past the event's list asks for an empty selector name.
json_spirit::mObject CBossManager::GetAttackDataJSONForEvent(const BossEvent* event, int32_t index) const
{
    return EventManagerSettings::SelectorEntry<json_spirit::mObject>(
        attackSelectors, event ? BossSelectorName(event->attackData, index) : std::string(),
        "GetAttackDataJSONForEvent", "Default attack data not found for boss event");
}

json_spirit::mObject CBossManager::GetRewardDataJSONForEvent(const BossEvent* event, int32_t index) const
{
    return EventManagerSettings::SelectorEntry<json_spirit::mObject>(
        rewardSelectors, event ? BossSelectorName(event->rewardsData, index) : std::string(),
        "GetRewardDataJSONForEvent", "Default reward data not found for boss event");
}

std::string CBossManager::GetMapNameForAttackIndex(uint32_t index) const
{
    // Also keeps the modulo below from dividing by zero.
    if (eventMaps.empty())
    {
        SKY_ASSERT(false, "GetMapNameForAttackIndex : NO map data found!");
        return FallbackMap;
    }
    // Maps wrap whatever the event's wrap flags say: with 3 maps, attack 4 is played on map 1.
    return eventMaps[index % eventMaps.size()];
}

CBossManager::BossAttackData CBossManager::GetAttackDataForEventAttackIndex(int32_t index) const
{
    // The lists are held here, but the wrap flag is read from the event, so without the event the
    // result is a default attack.
    const BossEvent* event = GetCurrentEvent();
    if (!event)
    {
        SKY_ASSERT(false, "Boss event no longer exists!");
        return {};
    }
    const std::optional<size_t> entry = BossListEntry(eventAttacks.size(), index, event->wrapAttackData);
    return entry ? eventAttacks[*entry] : BossAttackData{};
}

CGameRewardData CBossManager::GetRewardDataForEventAttackIndex(int32_t index) const
{
    const BossEvent* event = GetCurrentEvent();
    if (!event)
    {
        SKY_ASSERT(false, "Boss event no longer exists!");
        return {};
    }
    // BossListEntry would give the last reward for a negative index; here it gives none.
    if (index < 0)
        return {};
    const std::optional<size_t> entry = BossListEntry(eventRewards.size(), index, event->wrapRewardsData);
    return entry ? eventRewards[*entry] : CGameRewardData{};
}

CGameRewardData CBossManager::GetRewardDataForCurrentEvent() const
{
    return GetRewardDataForEventAttackIndex(attackIndex);
}

// Meant for use after the advance, when attackIndex already names the next attack: at index 2 it
// returns the reward of attack 1.
CGameRewardData CBossManager::GetRewardDataForJustCompletedEvent() const
{
    if (attackIndex <= 0)
    {
        SKY_ASSERT(false, "Reward data requested for attack that hasnt been completed");
        return {};
    }
    return GetRewardDataForEventAttackIndex(attackIndex - 1);
}

float CBossManager::GetDefaultHealthForBossType(uint32_t bossType)
{
    if (const SBossLook* look = FindBossLook(bossType))
        return look->health;
    SKY_LOG("Invalid boss type passed to GetDefaultHealthForBossType");
    return InvalidTypeHealth;
}

CRGBA CBossManager::GetTextColourForBossType(uint32_t bossType)
{
    if (const SBossLook* look = FindBossLook(bossType))
        return look->colour;
    SKY_LOG("Invalid boss type passed to GetTextColourForBossType");
    return CRGBA(255, 255, 255, 255);
}

// Both callers have checked the profile. The new index is stored with SeenTime 0, which marks the
// attack as not yet opened, while StartTime is left alone so that a wait set by AwardCurrentAttack
// holds.
void CBossManager::AdvanceToNextAttack()
{
    ++attackIndex;
    CPlayerProfileV1& profile = *m_pGamePointers->m_pPlayerProfile;
    profile.Bosses.BossAttempt = 0;
    profile.Bosses.BossIndex = attackIndex;
    profile.Bosses.SeenTime = 0;
    // Sent before LoadAttackData, so a listener that runs during the call sees the new index in
    // the profile but still the old map and health here.
    if (m_pGamePointers->m_pEventManager)
        m_pGamePointers->m_pEventManager->SendEvent(CBossUpdatedEvent());
    SaveProfile();
    // If the event is gone, the fields keep the values of the attack before.
    if (const BossEvent* event = GetCurrentEvent())
        LoadAttackData(*event);
}

void CBossManager::AwardCurrentAttack()
{
    CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    // Has to come before the advance, because the reward is chosen by attackIndex.
    GetRewardDataForCurrentEvent().AwardToProfile(profile, m_pGamePointers);
    // The next attack stays closed until the beaten one's window would have ended. Set before the
    // advance, whose save keeps it: a restart must not open the next attack at once.
    const uint64_t windowEnd = profile->Bosses.StartTime + timeAvailableMs;
    // Opened at 1,000 with a 60,000 ms window and beaten at 20,000, the attack moves StartTime to
    // 61,000. Beaten after the window, it leaves StartTime in the past and the next attack can
    // open at once.
    if (Now() < windowEnd)
        profile->Bosses.StartTime = windowEnd;
    AdvanceToNextAttack();
}

// StartTime has two roles: in the past it is when the window opened, in the future it is when the
// next attack may open.
bool CBossManager::IsWaitingForNextAttack() const
{
    const CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    return profile && Now() < profile->Bosses.StartTime;
}

void CBossManager::OpenAttackWindow()
{
    CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    // An open window is not restarted, so looking at the attack again does not give more time.
    if (!profile || profile->Bosses.SeenTime != 0 || IsWaitingForNextAttack())
        return;
    const uint64_t now = Now();
    profile->Bosses.SeenTime = now;
    profile->Bosses.StartTime = now;
    SaveProfile();
}

uint64_t CBossManager::GetTimeIntoCurrentEvent() const
{
    return EventManagerClock::SecondsIntoEvent(GetCurrentEvent(), Now(), "Boss event no longer exists!");
}

// Gives 0 for an attack not yet opened. Whole seconds only: 1,999 ms left counts as 1.
uint64_t CBossManager::GetSecondsLeftInWindow() const
{
    const CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    if (!profile || profile->Bosses.SeenTime == 0)
        return 0;
    const uint64_t end = profile->Bosses.StartTime + timeAvailableMs;
    const uint64_t now = Now();
    // The test comes first because the unsigned subtraction would wrap to a huge number after the
    // end.
    return now < end ? (end - now) / 1000 : 0;
}

std::string CBossManager::GetTimeRemainingText(bool shortForm) const
{
    const CPlayerProfileV1* profile = m_pGamePointers ? m_pGamePointers->m_pPlayerProfile : nullptr;
    const CLoc* loc = m_pGamePointers ? m_pGamePointers->m_pLoc : nullptr;
    if (!profile || !loc)
        return std::string();
    const uint64_t now = Now();
    // While waiting, the text counts down to the opening of the next attack; otherwise it counts
    // down to the end of the window.
    uint64_t until = profile->Bosses.StartTime;
    if (now >= until)
        until += timeAvailableMs;
    const BossEvent* event = GetCurrentEvent();
    // A missing or finished event gives 0, which caps the result below and leads to the last
    // chance text.
    const uint64_t toEventEnd = event && event->end > now ? (event->end - now) / 1000 : 0;
    // The event's end limits the window's. If the window's end has already passed, only the
    // event's end counts.
    const uint64_t remaining = until > now ? std::min((until - now) / 1000, toEventEnd) : toEventEnd;
    // 93,784 seconds split into 1 day, 2 hours and 3 minutes, of which the text shows the two
    // largest: 1 day and 2 hours.
    const auto days = static_cast<int32_t>(remaining / 86'400);
    const auto hours = static_cast<int32_t>(remaining % 86'400 / 3600);
    const auto minutes = static_cast<int32_t>(remaining % 3600 / 60);
    std::string time;
    if (days >= 1)
        time = StringHelper::FormatDataPattern(loc->GetText("LOC_TIMEFORMAT_D_H"), days, hours);
    else if (hours >= 1)
        time = StringHelper::FormatDataPattern(loc->GetText("LOC_TIMEFORMAT_H_M"), hours, minutes);
    else if (minutes >= 1)
        time = StringHelper::FormatDataPattern(loc->GetText("LOC_DURATIONFORMATSHORT_Minutes"), minutes);
    else
        return loc->GetText("LOC_BOSS_LASTCHANCE");
    // The last chance text was returned above, so it does not get the long form's surrounding
    // sentence.
    if (shortForm)
        return time;
    return StringHelper::Format(loc->GetText("LOC_BOSS_ATTACK_TIME_REMAINING"), time.c_str());
}

// Replaces only health and level, and only until the next LoadAttackData. A negative level becomes
// 0 because the field is unsigned.
void CBossManager::SetAttack(const SBossAttack& attack)
{
    bossHealth = attack.BossHealth;
    bossLevel = static_cast<uint32_t>(std::max(attack.BossLevel, 0));
}

float CBossManager::GetBossHealth(uint32_t bossType) const
{
    // A health of 0, as after ClearTrackedEvent, falls back to the default of the type passed in,
    // which need not be the current boss.
    return bossHealth > 0.0f ? bossHealth : GetDefaultHealthForBossType(bossType);
}

// Each change made here to the profile's Bosses record ends in this call, so that progress
// survives a restart.
void CBossManager::SaveProfile()
{
    EventManagerClock::SaveProfile(m_pGamePointers);
}
