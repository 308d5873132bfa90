/*
 * Decides whether a tower's next upgrade on a path can be bought, prices it and buys it.
 * Availability is settled by the first check that applies: path limits, then rank or experience,
 * then cash, which is compared with the same price the purchase takes. A purchase upgrades the
 * tower first, then removes the money, then reseeds the tower and sends the event.
 */
#include "Game/Screens/Upgrade/TowerUpgradePaths.h"

#include "Game/Application/SkyrallyGame.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Utilities/DebugXml.h"
#include "Utilities/Logger.h"

#include <algorithm>

namespace
{
// The remainder is at most 2147483646, so it fits the event's signed 32-bit seed.
constexpr uint64_t SeedModulus = 2147483647u;

// The price transform a tower's own stats apply to a cost.
SCostTransform CostTransformOfTower(const CBaseTower& tower)
{
    // Sampling the cost at 0 and 1 recovers a linear transform: results of 50 and 50.9 mean a
    // factor of 0.9 and an addend of 50.
    const float addend = tower.GetModifierStack().ModifyCost(0.0f);
    return {tower.GetModifierStack().ModifyCost(1.0f) - addend, addend};
}
} // namespace

void SendTowerUpgradedEvent(CGameScreen& game, CBaseTower& tower)
{
    const auto* app = dynamic_cast<const CSkyrallyGame*>(game.m_pApp);
    const uint64_t startSeed = app ? app->GetStartSeed() : 0;
    // Clamped at 0 because converting a negative double to an unsigned integer is undefined.
    const double played = game.GetGameProfile() ? std::max(0.0, game.GetGameProfile()->m_TimePlayed) : 0.0;
    // A start seed of 5 and 12.3456 s played give 5 + 12345 = 12350.
    const auto value =
        static_cast<uint32_t>((startSeed + static_cast<uint64_t>(played * 1000.0)) % SeedModulus);
    const uint32_t seed = value == 0 ? 1u : value;
    tower.SeedRandom(seed);
    for (CBaseTower* child : tower.GetChildTowers())
        child->SeedRandom(seed);
    game.SendNetworkEvent(SOpponentUpgradedATower{.TowerId = tower.GetTowerId(),
                                                  .LevelA = static_cast<int16_t>(tower.GetUpgradeLevel(0)),
                                                  .LevelB = static_cast<int16_t>(tower.GetUpgradeLevel(1)),
                                                  .Seed = static_cast<int32_t>(value)});
}

CTowerUpgradePaths::CTowerUpgradePaths(CGameSystemPointers* registry, CGameScreen* game)
    : m_pRegistry(registry), m_pGame(game)
{
}

bool CTowerUpgradePaths::IsSwitchOn(const char* name) const
{
    return m_pRegistry && m_pRegistry->m_pDebugXml && m_pRegistry->m_pDebugXml->GetValue(name);
}

eUpgradeAvailability CTowerUpgradePaths::GetUpgradeAvailability(const CBaseTower* tower,
                                                                const STowerInfo* info, uint32_t path) const
{
    // Keeps the index within the two paths, which the expression 1 - path below also relies on.
    // Bad input reads as locked, so nothing is offered.
    if (!tower || !info || path > 1)
        return eUpgradeRankLocked;
    if (tower->m_Properties.IsAgent)
        return eUpgradeMaxed;
    const int32_t level = tower->GetUpgradeLevel(path);
    // The current level is the index of the next upgrade: with four gateways, level 4 has none
    // left.
    if (static_cast<size_t>(level) >= info->UpgradeGateways[path].size())
        return eUpgradeMaxed;
    // With A at 2 and B at 3, A is capped. With both at 2 either may go on, and the first to reach
    // 3 caps the other.
    if (level == SharedLevelCap && tower->GetUpgradeLevel(1 - path) > SharedLevelCap)
        return eUpgradeCapped;
    const CGameRules* rules = m_pGame ? m_pGame->GetGameRules() : nullptr;
    if (rules)
    {
        const char* name = NameOfBit(TowerType::Names, tower->m_TowerType);
        // -1 stands for no cap from the rules, and is also used when the tower type has no name.
        const int32_t cap = name ? rules->GetLockedUpgradeLevel(name, static_cast<int32_t>(path)) : -1;
        if (cap != -1 && level >= cap)
            return eUpgradeCapped;
    }
    eUpgradeAvailability locked = eUpgradeAvailable;
    if (!IsSwitchOn(IgnoreLevelSwitch) && IsBelowGateway(*tower, *info, path, locked))
        return locked;
    // Comes before the game and profile checks, so with this switch on cash is not looked at.
    if (IsSwitchOn(IgnoreMoneySwitch))
        return eUpgradeAvailable;
    if (!m_pGame || !m_pGame->GetGameProfile())
        return eUpgradeTooExpensive;
    if (m_pGame->GetGameProfile()->m_Mode == CGameProfile::Sandbox)
        return eUpgradeAvailable;
    // Cash equal to the price is enough.
    return m_pGame->GetGameProfile()->m_Cash < GetPathPrice(tower, info, path) ? eUpgradeTooExpensive
                                                                               : eUpgradeAvailable;
}

// Writes the status only when it returns true. Without a player profile nothing counts as locked.
bool CTowerUpgradePaths::IsBelowGateway(const CBaseTower& tower, const STowerInfo& info, uint32_t path,
                                        eUpgradeAvailability& status) const
{
    const CPlayerProfileV1* profile = m_pRegistry ? m_pRegistry->m_pPlayerProfile : nullptr;
    switch (profile ? CTowerFactory::FindUpgradeLock(*profile, tower, info, path) : eUpgradeLock::None)
    {
    case eUpgradeLock::Rank:
        status = eUpgradeRankLocked;
        return true;
    case eUpgradeLock::Experience:
        status = eUpgradeXPLocked;
        return true;
    case eUpgradeLock::None:
        break;
    }
    return false;
}

uint32_t CTowerUpgradePaths::GetPathPrice(const CBaseTower* tower, const STowerInfo* info,
                                          uint32_t path) const
{
    const CGameRules* rules = m_pGame ? m_pGame->GetGameRules() : nullptr;
    if (!tower || !info || path > 1 || !rules)
        return 0;
    const auto level = static_cast<size_t>(tower->GetUpgradeLevel(path));
    if (level >= info->UpgradePrices[path].size())
        return 0;
    const int32_t price = rules->GetUpgradePrice(tower->m_TowerType, info->UpgradePrices[path][level],
                                                 CostTransformOfTower(*tower));
    // A negative price becomes 0 before the cast; -5 would otherwise turn into 4294967291.
    return static_cast<uint32_t>(std::max(price, 0));
}

// Does not ask GetUpgradeAvailability itself, so a caller that must respect the caps and the cash
// asks first.
bool CTowerUpgradePaths::BuyUpgrade(CBaseTower& tower, const STowerInfo& info, uint32_t path) const
{
    if (!m_pGame || !m_pRegistry || !m_pRegistry->m_pTowerManager || !m_pGame->GetGameProfile())
    {
        SKY_LOG("No upgrade bought: the game is not running");
        return false;
    }
    // Read before the upgrade raises the level; afterwards GetPathPrice would return the price of
    // the following upgrade.
    const uint32_t price = GetPathPrice(&tower, &info, path);
    if (!m_pRegistry->m_pTowerManager->UpgradeTower(&tower, path, true))
        return false;
    m_pGame->GetGameProfile()->RemoveMoney(price);
    SendTowerUpgradedEvent(*m_pGame, tower);
    return true;
}

int32_t CTowerUpgradePaths::GetLeadingPath(const CBaseTower& tower)
{
    const int32_t a = tower.GetUpgradeLevel(0);
    const int32_t b = tower.GetUpgradeLevel(1);
    if (a == 0 && b == 0)
        return -1;
    if (a != b)
        return b > a ? 1 : 0;
    // Reached only when both levels are equal and above 0, for example 2 and 2.
    return tower.m_LastUpgradedPath == 1 ? 1 : 0;
}
