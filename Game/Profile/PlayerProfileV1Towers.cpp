/*
 * Tracks tower unlocks, XP, inventory, pop totals and achievements. Callers pass a tower as a type
 * bit; it is turned into a name first, and the name is the key of the stored maps and lists. Tower
 * definitions come from the factory, and without one the limits and agent checks answer as if
 * nothing were known. Each pop updates the totals and then the counters of towers still locked,
 * which may ask the factory to check for unlocks.
 */
#include "Game/Profile/PlayerProfileV1.h"

#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Profile/IdList.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Math/Saturating.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{
constexpr uint32_t PathCount = 2;
constexpr uint32_t LevelsPerPath = 4;
// A count and not an index: it goes up to 4, while the level index of a path stops at 3.
constexpr int32_t MaxLevelSeen = 4;
} // namespace

// Returns null for a type without a name, after logging it under the calling method's name.
// Callers must test the result before using it as a key, since building a std::string from null is
// undefined.
const char* CPlayerProfileV1::TowerName(uint64_t type, const char* operation) const
{
    const char* name = NameOfBit(TowerType::Names, type);
    if (!name)
        SKY_LOG("%s: %u is not a tower type", operation, type);
    return name;
}

CTowerFactory* CPlayerProfileV1::TowerFactory() const
{
    return m_pSystemPointers ? m_pSystemPointers->m_pTowerFactory : nullptr;
}

STowerInfo* CPlayerProfileV1::TowerInfo(uint64_t type) const
{
    CTowerFactory* definitions = TowerFactory();
    return definitions ? definitions->GetTowerInfo(type) : nullptr;
}

bool CPlayerProfileV1::IsTowerUnlocked(uint64_t type) const
{
    const char* name = TowerName(type, "IsTowerUnlocked");
    auto found = name ? UnlockedTowers.find(name) : UnlockedTowers.end();
    return found != UnlockedTowers.end() && found->second;
}

// Unlocking again is harmless: the flag is set anew, but try_emplace keeps the levels already seen
// on both paths.
void CPlayerProfileV1::UnlockTower(uint64_t type)
{
    if (const char* name = TowerName(type, "UnlockTower"))
    {
        UnlockedTowers[name] = true;
        UnlockedTowerLevelSeen.try_emplace(name, std::array<int32_t, 2>{0, 0});
    }
}

bool CPlayerProfileV1::IsLevel4UpgradeUnlocked(uint64_t type) const
{
    const char* name = TowerName(type, "IsLevel4UpgradeUnlocked");
    return name && IdList::Contains(UnlockedLevel4Upgrades, std::string(name));
}

void CPlayerProfileV1::UnlockLevel4Upgrade(uint64_t type)
{
    if (const char* name = TowerName(type, "UnlockLevel4Upgrade"))
        IdList::Add(UnlockedLevel4Upgrades, std::string(name));
}

// Path is 0 or 1 and level 0 to 3. Anything outside answers false without a log, whereas
// UnlockTowerLevelUp logs it.
bool CPlayerProfileV1::IsTowerLevelUpUnlocked(uint64_t type, uint32_t path, uint32_t level) const
{
    const char* name = TowerName(type, "IsTowerLevelUpUnlocked");
    if (!name || path >= PathCount || level >= LevelsPerPath)
        return false;
    auto found = UnlockedTowerLevelUps.find(name);
    // Both paths share one number, four bits each: path 1, level 2 is bit 1 * 4 + 2 = 6.
    // UnlockTowerLevelUp sets the same bit, so the two formulas must change together, and changing
    // LevelsPerPath would give stored bits another meaning.
    return found != UnlockedTowerLevelUps.end() && (found->second >> (path * LevelsPerPath + level) & 1u);
}

void CPlayerProfileV1::UnlockTowerLevelUp(uint64_t type, uint32_t path, uint32_t level)
{
    const char* name = TowerName(type, "UnlockTowerLevelUp");
    if (!name)
        return;
    if (path >= PathCount || level >= LevelsPerPath)
    {
        SKY_LOG("UnlockTowerLevelUp: %s has no level %u on path %u", name, level, path);
        return;
    }
    UnlockedTowerLevelUps[name] |= 1u << (path * LevelsPerPath + level);
}

int32_t CPlayerProfileV1::GetTowerLevelSeen(uint64_t type, uint32_t path) const
{
    const char* name = TowerName(type, "GetTowerLevelSeen");
    auto found = name ? UnlockedTowerLevelSeen.find(name) : UnlockedTowerLevelSeen.end();
    return found != UnlockedTowerLevelSeen.end() && path < PathCount ? found->second[path] : 0;
}

void CPlayerProfileV1::SetTowerLevelSeen(uint64_t type, uint32_t path, int32_t count)
{
    const char* name = TowerName(type, "SetTowerLevelSeen");
    if (!name || path >= PathCount)
        return;
    UnlockedTowerLevelSeen[name][path] = std::clamp(count, 0, MaxLevelSeen);
}

// Hands out the stored value itself, so writing to it bypasses the checks in AddExperience. A
// known tower without XP gets an entry of 0; an unknown type gets a scratch value that is cleared
// on each such call.
float& CPlayerProfileV1::GetTowerXP(uint64_t type)
{
    if (const char* name = TowerName(type, "GetTowerXP"))
        return TowerXP[name];
    m_scratchXP = 0.0f;
    return m_scratchXP;
}

// Shared by tower and lab XP. Zero, negative, infinite and NaN amounts are ignored, so XP added
// here only grows.
void CPlayerProfileV1::AddExperience(std::map<std::string, float>& experience, const std::string& name,
                                     float amount)
{
    if (std::isfinite(amount) && amount > 0.0f)
        experience[name] = std::min(experience[name] + amount, FLT_MAX);
}

void CPlayerProfileV1::AddTowerXP(uint64_t type, float amount)
{
    if (const char* name = TowerName(type, "AddTowerXP"))
        AddExperience(TowerXP, name, amount);
}

// The threshold is the XP of the first gateway on path 0. No value means that the tower has no
// definition or no gateway there, which differs from a threshold of 0.
std::optional<float> CPlayerProfileV1::MaxTowerXP(uint64_t type) const
{
    const STowerInfo* info = TowerInfo(type);
    if (!info || info->UpgradeGateways[0].empty())
        return std::nullopt;
    return info->UpgradeGateways[0].front().XP;
}

bool CPlayerProfileV1::HasMaxTowerXP(uint64_t type) const
{
    const char* name = TowerName(type, "HasMaxTowerXP");
    const std::optional<float> threshold = name ? MaxTowerXP(type) : std::nullopt;
    // Without a threshold no amount of XP counts as the maximum. The check also covers a null
    // name, which must not reach the lookup below.
    if (!threshold)
        return false;
    auto found = TowerXP.find(name);
    return (found == TowerXP.end() ? 0.0f : found->second) >= *threshold;
}

// Missing XP and a missing threshold both read as 0, so a caller that divides by the threshold has
// to check it first.
CPlayerProfileV1::STowerXPProgress CPlayerProfileV1::GetTowerXPProgress(uint64_t type) const
{
    const char* name = TowerName(type, "GetTowerXPProgress");
    if (!name)
        return {};
    auto whole = [](float xp) { return static_cast<uint32_t>(std::clamp(xp, 0.0f, 4294967295.0f)); };
    auto found = TowerXP.find(name);
    return {whole(found == TowerXP.end() ? 0.0f : found->second), whole(MaxTowerXP(type).value_or(0.0f))};
}

uint32_t CPlayerProfileV1::GetTowerUnlockPopCount(uint64_t type) const
{
    const char* name = TowerName(type, "GetTowerUnlockPopCount");
    auto found = name ? TowerUnlockPopCount.find(name) : TowerUnlockPopCount.end();
    return found == TowerUnlockPopCount.end() ? 0 : found->second;
}

// A count of 0 is skipped so that it does not create an empty entry. TakeTowerInventory likewise
// erases an entry when its last tower is taken.
void CPlayerProfileV1::AddToTowerInventory(uint64_t type, uint32_t count)
{
    if (const char* name = TowerName(type, "AddToTowerInventory"); name && count > 0)
        TowerInventory[name] = SaturatingAdd(TowerInventory[name], count);
}

uint32_t CPlayerProfileV1::GetTowerInventoryCount(uint64_t type) const
{
    const char* name = TowerName(type, "GetTowerInventoryCount");
    if (!name)
        return 0;
    // Asked for by every tower button every frame: the few entries are compared in place, where
    // a lookup would copy the name into a key first.
    const auto found = std::find_if(TowerInventory.begin(), TowerInventory.end(),
                                    [name](const auto& entry) { return entry.first == name; });
    return found == TowerInventory.end() ? 0 : found->second;
}

bool CPlayerProfileV1::TakeTowerInventory(uint64_t type)
{
    const char* name = TowerName(type, "TakeTowerInventory");
    auto found = name ? TowerInventory.find(name) : TowerInventory.end();
    if (found == TowerInventory.end() || found->second == 0)
        return false;
    if (--found->second == 0)
        TowerInventory.erase(found);
    return true;
}

void CPlayerProfileV1::ReplaceTowerInventoryType(uint64_t from, uint64_t to)
{
    const char* fromName = TowerName(from, "ReplaceTowerInventoryType");
    const char* toName = TowerName(to, "ReplaceTowerInventoryType");
    if (!fromName || !toName || from == to)
        return;
    auto found = TowerInventory.find(fromName);
    if (found == TowerInventory.end())
        return;
    // The count is copied first because erasing invalidates the iterator. It is then added to what
    // the new type already has: 2 of the old and 3 of the new give 5 of the new.
    const uint32_t count = found->second;
    TowerInventory.erase(found);
    AddToTowerInventory(to, count);
}

bool CPlayerProfileV1::HasAgentInTowerInventory() const
{
    // Entries hold names, so each is turned back into its type bit to find the definition. Without
    // a tower factory the answer is false.
    return std::any_of(TowerInventory.begin(), TowerInventory.end(),
                       [&](const auto& entry)
                       {
                           const STowerInfo* info = entry.second > 0
                                                        ? TowerInfo(BitOfName(TowerType::Names, entry.first))
                                                        : nullptr;
                           return info && info->IsAgent();
                       });
}

bool CPlayerProfileV1::HasViewedAgent(uint64_t type) const
{
    const char* name = TowerName(type, "HasViewedAgent");
    return name && IdList::Contains(ViewedAgents, std::string(name));
}

void CPlayerProfileV1::SetViewedAgent(uint64_t type)
{
    if (const char* name = TowerName(type, "SetViewedAgent"))
        IdList::Add(ViewedAgents, std::string(name));
}

// The grand total rises by popCount, but the counters per kind and for camo rise by 1 per call: a
// Ceramic puffet with a popCount of 10 adds 10 to TotalPuffetsPopped and 1 to
// TotalCeramicPuffetsPopped.
void CPlayerProfileV1::RecordPop(uint64_t puffetType, uint64_t statusEffects, uint32_t popCount)
{
    TotalPuffetsPopped = SaturatingAdd<uint64_t>(TotalPuffetsPopped, popCount);
    // Every pop comes here: the table is built once.
    static constexpr std::pair<uint64_t, uint64_t CPlayerProfileV1::*> kinds[] = {
        {PuffetType::VAZI, &CPlayerProfileV1::TotalDIVAdPopped},
        {PuffetType::DOZ, &CPlayerProfileV1::TotalDOZsPopped},
        {PuffetType::DADE, &CPlayerProfileV1::TotalDADEsPopped},
        {PuffetType::Lead, &CPlayerProfileV1::TotalLeadPuffetsPopped},
        {PuffetType::Ceramic, &CPlayerProfileV1::TotalCeramicPuffetsPopped}};
    // The type is tested bit by bit, so one with several of these bits raises several counters.
    for (const auto& [kind, counter] : kinds)
        if (puffetType & kind)
            this->*counter = SaturatingAdd<uint64_t>(this->*counter, 1);
    if (statusEffects & StatusEffect::Camo)
        TotalCamoPuffetsPopped = SaturatingAdd<uint64_t>(TotalCamoPuffetsPopped, 1);

    CTowerFactory* definitions = TowerFactory();
    if (!definitions || popCount == 0)
        return;
    // Most content has no tower that unlocks by pops: the counting stays out of the pop's way.
    const std::vector<uint64_t>& popUnlockTypes = definitions->GetPopUnlockTowerTypes();
    if (!popUnlockTypes.empty())
        CountPopsTowardUnlocks(*definitions, popUnlockTypes, popCount);
}

// Adds the pops to every listed tower that is still locked, then asks the factory for at most one
// unlock check, after the loop.
void CPlayerProfileV1::CountPopsTowardUnlocks(CTowerFactory& definitions,
                                              const std::vector<uint64_t>& popUnlockTypes, uint32_t popCount)
{
    bool unlockReached = false;
    for (uint64_t type : popUnlockTypes)
    {
        // NameOfBit is called directly, so a listed type without a name is skipped without the log
        // that TowerName would write.
        const char* name = NameOfBit(TowerType::Names, type);
        const STowerInfo* info = definitions.GetTowerInfo(type);
        if (!name || !info || IsTowerUnlocked(type))
            continue;
        uint32_t& pops = TowerUnlockPopCount[name];
        const uint32_t before = pops;
        pops = SaturatingAdd(pops, popCount);
        // True only for the call that crosses the threshold: with 100 needed, going from 95 to 105
        // counts, going from 105 to 115 does not. If the check leaves the tower locked, later pops
        // are still counted but do not ask again from here.
        unlockReached = unlockReached || (before < info->PopsToUnlock && pops >= info->PopsToUnlock);
    }
    // A negative rank would become a huge unsigned number in the cast and look like a very high
    // rank, so it is raised to 0.
    if (unlockReached)
        definitions.CheckTowerUnlocks(static_cast<uint64_t>(std::max(Rank, 0)));
}

float CPlayerProfileV1::GetAchievementProgress(const std::string& id) const
{
    auto found = Achievements.find(id);
    return found == Achievements.end() ? 0.0f : found->second;
}

// Returns true only for the call that brings the achievement to 100, so a caller can react to
// completion once. From 60, a report of 100 returns true and a second one false.
bool CPlayerProfileV1::RecordAchievementProgress(const std::string& id, float percent)
{
    constexpr float Complete = 100.0f;
    // Infinity would otherwise be clamped to 100 and complete the achievement.
    if (id.empty() || !std::isfinite(percent))
    {
        SKY_LOG("RecordAchievementProgress: no progress for '%s'", id);
        return false;
    }
    const float before = GetAchievementProgress(id);
    // Progress does not fall: with 60 stored, a report of 40 leaves 60.
    const float after = std::clamp(std::max(before, percent), 0.0f, Complete);
    Achievements[id] = after;
    return before < Complete && after >= Complete;
}

void CPlayerProfileV1::SetAchievementViewed(const std::string& id, bool viewed)
{
    if (viewed)
        IdList::Add(ViewedAchievementUnlocks, id);
    else
        IdList::Remove(ViewedAchievementUnlocks, id);
}

bool CPlayerProfileV1::HasViewedAchievement(const std::string& id) const
{
    return IdList::Contains(ViewedAchievementUnlocks, id);
}
