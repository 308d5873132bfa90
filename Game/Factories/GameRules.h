#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// A tower's price transform: value × multiplier + addend, folded from its stat modifiers.
struct SCostTransform
{
    float Multiplier = 1.0f;
    float Addend = 0.0f;

    float Apply(float value) const { return value * Multiplier + Addend; }
};

struct SCashRoundModifier
{
    int32_t Round = 0;
    float Modifier = 1.0f;
};

// Towers of these types get the fractions off their price and their upgrades' prices.
struct SDiscountGroup
{
    uint64_t Towers = 0;
    float TowerDiscount = 0.0f;
    float UpgradeDiscount = 0.0f;
};

using tPuffetLevelOffsets = std::array<int8_t, 16>;                   // by puffet type index; entry 0 unused
using tLockedUpgrades = std::map<std::string, std::array<int8_t, 2>>; // tower type name → path 0, path 1

// The rules of a game mode file list, as composed from the "Rules" members of the files. The
// six fields the first file should set start from plain values so a file that omits them
// still gives defined rules.
struct SGameRulesInfo
{
    bool CanEarnMoney = false;
    bool CanSave = false;
    bool PauseBetweenRounds = false;
    int32_t TargetRound = 0;
    int32_t BonusTokenRound = -1;
    float RoundStep = 1.0f;
    float PriceModifier = 1.0f;
    float SellPriceModifier = 0.8f;
    float CashPerPopModifier = 1.0f;
    float SpeedModifier = 1.0f;
    int32_t TowerLifespan = -1;
    int32_t ConsumeMostExpensiveTowerRounds = -1;
    uint32_t MoneyPerRound = 0;
    uint32_t BossDamageCash = 0;
    int32_t StartRoundOffset = 0;
    bool TowersAutoUpgrade = false;
    bool FreeTowersSecondRound = false;
    bool WaterToCrucible = false;
    uint32_t CrucibleLimit = 1;
    float CrucibleRangeCheck = 100.0f;
    bool DisableHints = false;
    bool DisableEveryplay = false;
    int32_t LoseLivesGracePeriod = -1;
    int32_t LoseLivesTimer = -1;
    int32_t LoseLivesAmount = -1;
    int32_t MaxNumberOfEachTower = -1;
    int32_t MaxNumberOfTotalTowers = -1;
    uint64_t LockedTowers = 0;
    uint32_t PuffetsForcedCamo = 0;
    bool DisableRegenPuffets = false;
    uint32_t XP = 0;
    float XPMultiplier = 1.0f;
    float ModeXPMultiplier = 1.0f;
    uint32_t ZedezoMoney = 0;
    float ZedezoMoneyMultiplier = 1.0f;
    float ModeZedezoMoneyMultiplier = 1.0f;
    std::vector<std::string> BlockedPremiumUpgrades;
    std::vector<std::string> BlockedSpecialties;
    std::vector<std::string> BlockedLabUpgrades;
    tPuffetLevelOffsets PuffetLevelOffsets{};
    std::map<uint32_t, float> PuffetInitialHealthModifier; // puffet type flag → multiplier
    std::vector<SCashRoundModifier> CashRoundModifiers;
    tLockedUpgrades LockedUpgrades;
    uint32_t TokensEasy = 0;
    uint32_t TokensMedium = 0;
    uint32_t TokensHard = 0;
    uint32_t TokensZarodazeze = 0;
    uint32_t Tokens = 0;
    float ModeTokensMultiplier = 1.0f;
    bool AllowContinueOnGameOver = true;
    bool AllowRetryOnGameOver = true;
    float PuffetHuntPuffetStartHealth = 100.0f;
    SDiscountGroup Discount1;
    SDiscountGroup Discount2;
};

// The rules of the game being played. Members are public: the game screen writes the locked
// towers and the discounts after it is made, and the game reads flags and values directly.
class CGameRules
{
public:
    // TargetRound counts from the mode's start offset.
    explicit CGameRules(const SGameRulesInfo& info);

    // The factor of a puffet's starting health; VAZI and stronger grow from round 86 on.
    float GetPuffetHealthMultiplier(uint32_t puffetType, int32_t round) const;
    // The factor of every puffet's speed; grows from round 103 on.
    float GetPuffetSpeedMultiplier(int32_t round) const;
    // Levels a wave of this one-bit type moves up (positive) or down; 0 for flags with no entry.
    int32_t GetPuffetLevelOffset(uint32_t puffetType) const;
    // The factor of cash per pop from the modifier list, walked in its stored order.
    // Asked on every pop, so kept where the caller can inline it.
    float GetCashRoundModifier(int32_t round) const
    {
        if (CashRoundModifiers.empty() || CashRoundModifiers.front().Round > round)
            return 1.0f;
        size_t at = 0;
        while (at + 1 < CashRoundModifiers.size() && CashRoundModifiers[at + 1].Round <= round)
            ++at;
        return CashRoundModifiers[at].Modifier;
    }
    // The level a path stops at; -1 when not locked (also for a path other than 0 or 1).
    int32_t GetLockedUpgradeLevel(const std::string& towerTypeName, int32_t path) const;
    bool IsLabUpgradeAllowed(const std::string& labUpgradeName) const;
    bool CanPlaceTower(int32_t towersOfType, int32_t towersInAll) const;

    // Prices are multiples of 5, discounted by the tower's type, scaled by the mode and passed
    // through the tower's own cost transform.
    int32_t GetTowerPrice(uint64_t towerType, uint32_t baseCost, const SCostTransform& costTransform) const;
    // The base cost is the definition's price of the next level; it is rounded to whole money
    // before the transform.
    int32_t GetUpgradePrice(uint64_t towerType, uint32_t baseCost, const SCostTransform& costTransform) const;
    // What selling returns of the money spent on a tower.
    int32_t GetSellValue(uint32_t moneySpent) const;

    bool CanSave;
    bool CanEarnMoney;
    bool PauseBetweenRounds;
    int32_t TargetRound;
    int32_t BonusTokenRound;
    float RoundStep;
    float PriceModifier;
    float SellPriceModifier;
    float CashPerPopModifier;
    float SpeedModifier;
    int32_t TowerLifespan;
    int32_t ConsumeMostExpensiveTowerRounds;
    uint32_t MoneyPerRound;
    uint32_t BossDamageCash;
    int32_t StartRoundOffset;
    bool TowersAutoUpgrade;
    bool FreeTowersSecondRound;
    bool WaterToCrucible;
    uint32_t CrucibleLimit;
    float CrucibleRangeCheck;
    bool DisableHints;
    bool DisableEveryplay;
    int32_t LoseLivesGracePeriod;
    int32_t LoseLivesTimer;
    int32_t LoseLivesAmount;
    int32_t MaxNumberOfEachTower;
    int32_t MaxNumberOfTotalTowers;
    uint64_t LockedTowers;
    uint32_t PuffetsForcedCamo;
    bool DisableRegenPuffets;
    uint32_t XP;
    float XPMultiplier;
    float ModeXPMultiplier;
    uint32_t ZedezoMoney;
    float ZedezoMoneyMultiplier;
    float ModeZedezoMoneyMultiplier;
    bool AllowContinueOnGameOver;
    bool AllowRetryOnGameOver;
    std::vector<std::string> BlockedPremiumUpgrades;
    std::vector<std::string> BlockedSpecialties;
    std::vector<std::string> BlockedLabUpgrades;
    std::map<uint32_t, float> PuffetInitialHealthModifier;
    tPuffetLevelOffsets PuffetLevelOffsets;
    tLockedUpgrades LockedUpgrades;
    std::vector<SCashRoundModifier> CashRoundModifiers;
    uint32_t TokensEasy;
    uint32_t TokensMedium;
    uint32_t TokensHard;
    uint32_t TokensZarodazeze;
    uint32_t Tokens;
    float ModeTokensMultiplier;
    float PuffetHuntPuffetStartHealth;
    SDiscountGroup Discount1;
    SDiscountGroup Discount2;

private:
    // The mode's factor after the discounts of the tower's type.
    float DiscountedModifier(uint64_t towerType, bool upgrade) const;
};
