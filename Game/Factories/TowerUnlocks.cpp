// The tower factory's unlock and level-up checks: the definitions compared with the profile.
#include "Events/EventManager.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/XPProgress.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"

namespace
{
// Compares tower definitions with the player's profile to announce unlocks and level-ups, count
// new towers and unviewed agents, and measure or refuse the next upgrade. CheckTowerUnlocks passes
// each ordinary type to CheckTowerType, which sends events but does not itself write the profile,
// so a repeated check sends the same events until the profile reports the unlock. Experience is
// read through ProfileTowerXP throughout. The list of types unlocked by pops is kept in the
// factory until RebuildCache drops it.
constexpr uint32_t LevelsChecked = 4;
constexpr size_t Level4Gateway = 3;
// A new tower stops counting as new once the player has this much experience with it.
constexpr float NewTowerXP = 20.0f;
// The one tower that unlocks outside the game announces it with this tip instead.
constexpr uint32_t OutOfGameUnlockTip = 65536;
constexpr uint64_t AgentsToView[] = {TowerType::Wexmoor};

bool TakesPartInUpgrades(uint64_t type)
{
    return type != TowerType::RoadSpikes && type != TowerType::ExplodingPineapple;
}

// The experience the profile holds for a type, without making an entry for it.
float ProfileTowerXP(const CPlayerProfileV1& profile, uint64_t type)
{
    const char* name = NameOfBit(TowerType::Names, type);
    // A type without a name takes the end iterator and so reads as 0 experience, like a type the
    // profile has no entry for.
    const auto found = name ? profile.TowerXP.find(name) : profile.TowerXP.end();
    return found == profile.TowerXP.end() ? 0.0f : found->second;
}

// Both bounds are included, and each index is a bit number: index 3 visits type 8. The range may
// hold types without a definition, so visitors check for that themselves.
template <typename Visit> void ForEachOrdinaryType(Visit&& visit)
{
    for (uint32_t index = CTowerFactory::FirstOrdinaryIndex; index <= CTowerFactory::LastOrdinaryIndex;
         ++index)
        visit(uint64_t(1) << index);
}
} // namespace

void CTowerFactory::CheckTowerUnlocks(uint64_t rank)
{
    // CheckTowerType dereferences the profile and the event manager without a test of its own and
    // relies on this one.
    if (!SystemPointers || !SystemPointers->m_pPlayerProfile || !SystemPointers->m_pEventManager)
        return;
    ForEachOrdinaryType([&](uint64_t type) { CheckTowerType(type, rank); });
}

void CTowerFactory::CheckTowerType(uint64_t type, uint64_t rank)
{
    const STowerInfo* info = GetTowerInfo(type);
    if (!info)
        return;
    CPlayerProfileV1& profile = *SystemPointers->m_pPlayerProfile;
    CEventManager& events = *SystemPointers->m_pEventManager;
    // Read once, before any event goes out: a tower hidden while locked that qualifies now stops
    // at the HideWhenLocked test below, and its level events wait for a later check.
    const bool unlocked = profile.IsTowerUnlocked(type);
    if (!unlocked && info->RankToUnlock <= rank && info->PopsToUnlock <= profile.GetTowerUnlockPopCount(type))
    {
        if (info->UnlocksInGame)
            events.SendEvent(new CTowerUnlockedEvent(type, 0, 0));
        else if (type == TowerType::VuduzuVod)
            events.SendEvent(new CTipPopupEvent(OutOfGameUnlockTip));
    }
    if (!TakesPartInUpgrades(type) || (info->HideWhenLocked && !unlocked))
        return;
    // The profile keeps the level 4 unlock per type, not per path, so path A's fourth gateway
    // decides for both. Experience plays no part here.
    const auto& pathA = info->UpgradeGateways[0];
    if (pathA.size() > Level4Gateway && pathA[Level4Gateway].Rank <= rank &&
        !profile.IsLevel4UpgradeUnlocked(type))
        events.SendEvent(new CTowerUnlockedEvent(type, 0, static_cast<int32_t>(Level4Gateway)));
    const float xp = ProfileTowerXP(profile, type);
    for (uint32_t path = 0; path < 2; ++path)
    {
        const auto& gateways = info->UpgradeGateways[path];
        // Reports each level reached, not just the highest: with gateways at 100 and 300
        // experience, a player at 350 gets events for levels 0 and 1 if the ranks allow and
        // neither is recorded.
        for (uint32_t level = 0; level < LevelsChecked && level < gateways.size(); ++level)
            if (xp >= gateways[level].XP && gateways[level].Rank <= rank &&
                !profile.IsTowerLevelUpUnlocked(type, path, level))
                events.SendEvent(
                    new CTowerLeveledUpEvent(type, static_cast<int32_t>(path), static_cast<int32_t>(level)));
    }
}

int32_t CTowerFactory::CountNewTowerTypes(bool stopAtFirst)
{
    CPlayerProfileV1* profile = SystemPointers ? SystemPointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return 0;
    int32_t count = 0;
    ForEachOrdinaryType(
        [&](uint64_t type)
        {
            // The visitor cannot end the walk, so once one is found the remaining types get a null
            // definition and are passed over without a lookup.
            const STowerInfo* info = stopAtFirst && count > 0 ? nullptr : GetTowerInfo(type);
            if (!info || (info->HideWhenLocked && !profile->IsTowerUnlocked(type)))
                return;
            if (info->NewTower && ProfileTowerXP(*profile, type) < NewTowerXP)
                ++count;
        });
    return count;
}

bool CTowerFactory::HasNewTowers()
{
    return CountNewTowerTypes(true) > 0;
}

int32_t CTowerFactory::CountNewTowers()
{
    return CountNewTowerTypes(false);
}

bool CTowerFactory::HasUnviewedAgents()
{
    return CountUnviewedAgents() > 0;
}

int32_t CTowerFactory::CountUnviewedAgents()
{
    CPlayerProfileV1* profile = SystemPointers ? SystemPointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return 0;
    int32_t count = 0;
    for (uint64_t agent : AgentsToView)
        if (!profile->HasViewedAgent(agent))
            ++count;
    return count;
}

const std::vector<uint64_t>& CTowerFactory::FindPopUnlockTowerTypes()
{
    // Discards the previous list and fills a new one at each call. The returned reference points
    // into the factory and ends with the next call or RebuildCache.
    std::vector<uint64_t>& types = m_PopUnlockTypes.emplace();
    ForEachOrdinaryType(
        [&](uint64_t type)
        {
            const STowerInfo* info = GetTowerInfo(type);
            if (info && info->Prototype && info->PopsToUnlock > 0)
                types.push_back(type);
        });
    return types;
}

// The levels of the two paths alternate in experience (A1, B1, A2, B2 ...): the next level of a
// path starts where the other path's level before it ended. Past the last gateway the path is
// full (1); without one it has not begun (0).
float CTowerFactory::GetUpgradeXPProgress(const CBaseTower& tower, const STowerInfo* info, uint32_t path)
{
    CPlayerProfileV1* profile = SystemPointers ? SystemPointers->m_pPlayerProfile : nullptr;
    if (!info || path > 1 || !profile)
        return 0.0f;
    const auto& own = info->UpgradeGateways[path];
    const auto& other = info->UpgradeGateways[1 - path];
    const int32_t level = tower.GetUpgradeLevel(path);
    if (level < 0 || static_cast<size_t>(level) >= own.size())
        return !own.empty() && static_cast<size_t>(level) >= own.size() ? 1.0f : 0.0f;
    SXPProgress progress;
    progress.value = ProfileTowerXP(*profile, tower.m_TowerType);
    progress.levelEnd = own[static_cast<size_t>(level)].XP;
    // Only A1 has no level before it and keeps the default start. With A1 at 100, B1 at 200 and A2
    // at 300, path 1 at level 0 runs from 100 to 200, and path 0 at level 1 from 200 to 300.
    if (path != 0 || level != 0)
    {
        const size_t start = path == 0 ? static_cast<size_t>(level) - 1 : static_cast<size_t>(level);
        if (start >= other.size())
            return 0.0f;
        progress.levelStart = other[start].XP;
    }
    return progress.GetProgress();
}

// The tower's current level is also the index of the next upgrade's gateway. Rank is tested first,
// so a player short of both is told about the rank.
eUpgradeLock CTowerFactory::FindUpgradeLock(const CPlayerProfileV1& profile, const CBaseTower& tower,
                                            const STowerInfo& info, uint32_t path)
{
    const int32_t level = tower.GetUpgradeLevel(path);
    if (profile.BypassRanks || path > 1 || level < 0 ||
        static_cast<size_t>(level) >= info.UpgradeGateways[path].size())
        return eUpgradeLock::None;
    const STowerUpgradeGateway& gateway = info.UpgradeGateways[path][static_cast<size_t>(level)];
    // The type's level 4 unlock waives the rank at every level of both paths, but the experience
    // test still applies.
    if (profile.Rank < static_cast<int32_t>(gateway.Rank) &&
        !profile.IsLevel4UpgradeUnlocked(tower.m_TowerType))
        return eUpgradeLock::Rank;
    if (ProfileTowerXP(profile, tower.m_TowerType) < gateway.XP)
        return eUpgradeLock::Experience;
    return eUpgradeLock::None;
}

void CTowerFactory::RebuildCache()
{
    m_PopUnlockTypes.reset();
    CBaseFactory::RebuildCache();
}
