/*
 * Answers whether a track may be played, which padlock text it shows and how complete a difficulty
 * class is. The answers for classes 1 and 2 rest on the beaten counters, so CountBeatenTracks, or
 * ResetCounters followed by CountTile for the tiles, has to run before they are asked. The rank
 * texts read lists filled through AddRankRequirement, while the rank test itself uses the
 * requirement passed in. In mastery mode the unlock test skips counters, towers and ranks and
 * compares the class with the profile's unlocked level.
 */
#include "Game/Screens/TrackSelect/TrackUnlockRules.h"

#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/TrackList.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Profile/TrackKeys.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/TrackSelect/MapTileInfo.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"
#include "Utilities/StringHelper.h"

namespace
{
// A track holding just the reverse or classic medal does not count as beaten.
constexpr uint32_t BeatingMedals = SMapProgress::EasyMedal | SMapProgress::MediumMedal |
                                   SMapProgress::HardMedal | SMapProgress::ZarodazezeMedal;
constexpr int32_t CountedMedalsPerTrack = 5;

// Padlock texts: one more track to beat, several, and a rank to reach.
constexpr uint32_t BeatOneBeginnerText = 1240;
constexpr uint32_t BeatSomeBeginnerText = 1241;
constexpr uint32_t BeatOneIntermediateText = 1242;
constexpr uint32_t BeatSomeIntermediateText = 1243;
constexpr uint32_t ExpertRankText = 1244;
constexpr uint32_t ExtremeRankText = 1245;
} // namespace

CTrackUnlockRules::CTrackUnlockRules(CGameSystemPointers* registry, bool coop)
    : m_registry(registry), m_coop(coop)
{
}

bool CTrackUnlockRules::IsMasteryMode() const
{
    return !m_coop && m_registry->m_pPlayerProfile->Mastery.Enabled;
}

std::string CTrackUnlockRules::GetProgressKey(const std::string& mapID, bool mastery) const
{
    // Co-op is tested first, so the mastery flag has no effect on a co-op key.
    if (m_coop)
        return GetCoopTrackName(mapID);
    return mastery ? GetMasteryTrackName(mapID) : mapID;
}

bool CTrackUnlockRules::AreTowersUnlocked(const std::vector<std::string>& towers) const
{
    const CPlayerProfileV1& profile = *m_registry->m_pPlayerProfile;
    const CTowerFactory* factory = m_registry->m_pTowerFactory;
    // An empty list passes. Without a tower factory, a track that names a tower stays locked.
    for (const std::string& tower : towers)
        if (!factory || !profile.IsTowerUnlocked(factory->GetFlagFromString(0, tower)))
            return false;
    return true;
}

bool CTrackUnlockRules::IsTrackUnlocked(int32_t difficulty, int32_t requirement,
                                        const std::vector<std::string>& towers, int32_t rankRequirement) const
{
    const CPlayerProfileV1& profile = *m_registry->m_pPlayerProfile;
    // The comparison is strict: an UnlockedLevel of 2 opens classes 0 and 1, and class 2 stays
    // shut.
    if (IsMasteryMode())
        return difficulty < profile.Mastery.UnlockedLevel;
    if (!AreTowersUnlocked(towers))
        return false;
    switch (difficulty)
    {
    case 1:
        // With a requirement of 5, four beaten tracks in class 0 keep the track locked and the
        // fifth opens it.
        return m_counters[0].beaten >= requirement;
    case 2:
        return m_counters[1].beaten >= requirement;
    case 3:
    case 4:
        return profile.Rank >= rankRequirement;
    // Class 0, like a value outside the classes, needs nothing beyond its towers.
    default:
        return true;
    }
}

bool CTrackUnlockRules::IsTrackRecordUnlocked(const SMapTileInfo& record) const
{
    return IsTrackUnlocked(record.Difficulty, record.UnlockRequirement, record.RequiredTowers,
                           record.RankRequirement);
}

bool CTrackUnlockRules::IsTrackPlayable(const SMapTileInfo& record, bool mastery) const
{
    if (IsTrackRecordUnlocked(record))
        return true;
    // The caller's flag just switches off the exceptions below; the unlock test above reads the
    // mode from the profile itself.
    if (mastery)
        return false;
    const CPlayerProfileV1& profile = *m_registry->m_pPlayerProfile;
    if (profile.IsCollectibleAvailableOnMap(record.MapID))
        return true;
    // The hunt's cooldown is stored on the game clock and read on it.
    return profile.IsPuffetHuntRewardAvailableOnMap(record.MapID) &&
           profile.GetGameClockSeconds() >= profile.GetPuffetHuntStartTime();
}

void CTrackUnlockRules::CountBeatenTracks(const std::vector<STrack>& tracks, bool mastery)
{
    CPlayerProfileV1& profile = *m_registry->m_pPlayerProfile;
    // Beaten is the one count redone here; the tracks, the single medals and the tile total keep
    // their values.
    for (auto& counters : m_counters)
        counters.beaten = 0;
    for (const STrack& track : tracks)
    {
        const SMapProgress* progress = profile.GetMapProgress(GetProgressKey(track.ID, mastery));
        // A track without a progress record counts as not beaten, and the class check keeps an
        // unknown difficulty from indexing outside the array.
        if (IsClass(track.Difficulty) && progress && (progress->GetMedals() & BeatingMedals))
            ++m_counters[track.Difficulty].beaten;
    }
}

// CountTile only adds, so a new count of the tiles has to start here or the old tiles are counted
// twice.
void CTrackUnlockRules::ResetCounters()
{
    m_counters.fill(SDifficultyCounters());
    m_totalTiles = 0;
}

void CTrackUnlockRules::CountTile(int32_t difficulty, uint32_t medals)
{
    // The total takes in tiles of an unknown class too, so it can exceed the sum of the classes'
    // tracks.
    ++m_totalTiles;
    if (!IsClass(difficulty))
        return;
    SDifficultyCounters& counters = m_counters[difficulty];
    ++counters.tracks;
    // A tile adds at most one to beaten but one to each medal it holds: bronze and gold together
    // give beaten 1, bronze 1 and gold 1.
    counters.beaten += (medals & BeatingMedals) ? 1 : 0;
    counters.reverse += (medals & SMapProgress::ReverseMedal) ? 1 : 0;
    counters.classic += (medals & SMapProgress::ClassicMedal) ? 1 : 0;
    counters.impoppable += (medals & SMapProgress::ZarodazezeMedal) ? 1 : 0;
    counters.gold += (medals & SMapProgress::HardMedal) ? 1 : 0;
    counters.silver += (medals & SMapProgress::MediumMedal) ? 1 : 0;
    counters.bronze += (medals & SMapProgress::EasyMedal) ? 1 : 0;
}

void CTrackUnlockRules::ClearRankRequirements()
{
    for (auto& ranks : m_rankRequirements)
        ranks.clear();
}

// The order of the calls matters: a rank's position in its list is the indexInClass that
// GetRankUnlockText looks up later.
void CTrackUnlockRules::AddRankRequirement(int32_t difficulty, int32_t rank)
{
    if (IsClass(difficulty))
        m_rankRequirements[difficulty].push_back(rank);
}

std::string CTrackUnlockRules::FormatLocalised(uint32_t id, int32_t value) const
{
    const CLoc* loc = m_registry->m_pLoc;
    return loc ? StringHelper::FormatDataPattern(loc->GetText(id), value) : std::string();
}

std::string CTrackUnlockRules::GetRankUnlockText(uint32_t id, int32_t difficulty, int32_t indexInClass) const
{
    // The difficulty is not checked here; GetTrackUnlockText passes just 3 or 4, and a new caller
    // must keep to 0-4.
    const std::vector<int32_t>& ranks = m_rankRequirements[difficulty];
    if (indexInClass < 0 || static_cast<size_t>(indexInClass) >= ranks.size())
    {
        SKY_LOG("Found no rank requirement for pack: %d, index: %d", difficulty, indexInClass);
        return std::string();
    }
    return FormatLocalised(id, ranks[indexInClass]);
}

std::string CTrackUnlockRules::GetTrackUnlockText(int32_t difficulty, int32_t indexInClass,
                                                  int32_t requirement, bool present) const
{
    if (present)
        return std::string();
    // Classes count from 0 but the text keys from 1, so difficulty 2 reads
    // "LOC_TRACK_UNLOCKMASTERY_3".
    if (difficulty >= 0 && indexInClass >= 0 && IsMasteryMode())
    {
        const CLoc* loc = m_registry->m_pLoc;
        return loc ? loc->GetText(StringHelper::Format("LOC_TRACK_UNLOCKMASTERY_%d", difficulty + 1))
                   : std::string();
    }
    switch (difficulty)
    {
    case 1:
    {
        // With a requirement of 5, three beaten tracks leave 2 and pick the text for several; four
        // leave 1 and pick the text for one.
        const int32_t left = requirement - m_counters[0].beaten;
        return FormatLocalised(left < 2 ? BeatOneBeginnerText : BeatSomeBeginnerText, left);
    }
    case 2:
    {
        const int32_t left = requirement - m_counters[1].beaten;
        return FormatLocalised(left < 2 ? BeatOneIntermediateText : BeatSomeIntermediateText, left);
    }
    case 3:
        return GetRankUnlockText(ExpertRankText, difficulty, indexInClass);
    case 4:
        return GetRankUnlockText(ExtremeRankText, difficulty, indexInClass);
    default:
        SKY_LOG("Found no unlock text for pack: %d, index: %d", difficulty, indexInClass);
        return std::string();
    }
}

int32_t CTrackUnlockRules::GetCompletionPercent(int32_t difficulty) const
{
    if (!IsClass(difficulty))
        return 0;
    const SDifficultyCounters& c = m_counters[difficulty];
    const int64_t medals = static_cast<int64_t>(c.impoppable) + c.gold + c.silver + c.bronze + c.reverse;
    // A class without tracks returns here, before it could become a division by zero.
    if (medals == 0 || c.tracks == 0)
        return 0;
    // Four tracks can hold 20 counted medals, so 7 medals give 700 / 20 = 35. The division rounds
    // down: 1 medal on three tracks is 100 / 15 = 6.
    return static_cast<int32_t>(medals * 100 / (static_cast<int64_t>(CountedMedalsPerTrack) * c.tracks));
}

const SDifficultyCounters& CTrackUnlockRules::GetCounters(int32_t difficulty) const
{
    // Static, so the reference returned for an unknown class stays valid after the call.
    static const SDifficultyCounters NoClass;
    return IsClass(difficulty) ? m_counters[difficulty] : NoClass;
}
