/*
 * Turns a composed rules record into the values one game runs on, and works out puffet strength,
 * tower limits and money from them. The constructor copies the record, after which the two share
 * nothing. The query methods keep no results, so a discount or factor written to a member counts
 * from the next call. Tower and upgrade prices take one path: the mode's factor with its
 * discounts, the tower's own transform, then the step of 5. The sell value skips all of that.
 */
#include "Game/Factories/GameRules.h"
#include "Math/Saturating.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace
{
// Late rounds that make VAZI and stronger puffets tougher, then tougher faster.
constexpr uint32_t FirstRampedPuffetType = 8192;
// At round 86 the factor jumps from 1 to 1.52, then gains 0.02 a round up to 2.1 at round 115.
constexpr int32_t HealthRampStart = 86;
// From here each round adds 0.05: round 116 gives 1.55 + 0.6 = 2.15, one steep step above round
// 115.
constexpr int32_t HealthSteepRampStart = 116;
// One step below the float nearest to 0.6: the steep ramp joins the first one at this height.
constexpr float SteepRampJoin = 0.59999996f;
constexpr int32_t SpeedRampBase = 85;
constexpr float PriceStep = 5.0f;

// Halves go up, also below zero.
float RoundHalfUp(float value)
{
    const float below = std::floor(value);
    // -2.5 has a floor of -3 and a remainder of 0.5, so it becomes -2, where std::round would give
    // -3.
    return value - below < 0.5f ? below : std::ceil(value);
}

int32_t ToPriceStep(float price)
{
    // 212 is 42.4 steps and becomes 210; 212.5 is 42.5 steps and becomes 215.
    return SaturatingTruncate<int32_t>(RoundHalfUp(price / PriceStep) * PriceStep);
}
} // namespace

// TargetRound is the one value that is not a plain copy: a target of 60 with an offset of 10 is
// stored as 70. A field added to the record needs a member and an initialiser here too, or the
// game never sees it.
CGameRules::CGameRules(const SGameRulesInfo& info)
    : CanSave(info.CanSave), CanEarnMoney(info.CanEarnMoney), PauseBetweenRounds(info.PauseBetweenRounds),
      TargetRound(info.TargetRound + info.StartRoundOffset), BonusTokenRound(info.BonusTokenRound),
      RoundStep(info.RoundStep), PriceModifier(info.PriceModifier), SellPriceModifier(info.SellPriceModifier),
      CashPerPopModifier(info.CashPerPopModifier), SpeedModifier(info.SpeedModifier),
      TowerLifespan(info.TowerLifespan),
      ConsumeMostExpensiveTowerRounds(info.ConsumeMostExpensiveTowerRounds),
      MoneyPerRound(info.MoneyPerRound), BossDamageCash(info.BossDamageCash),
      StartRoundOffset(info.StartRoundOffset), TowersAutoUpgrade(info.TowersAutoUpgrade),
      FreeTowersSecondRound(info.FreeTowersSecondRound), WaterToCrucible(info.WaterToCrucible),
      CrucibleLimit(info.CrucibleLimit), CrucibleRangeCheck(info.CrucibleRangeCheck),
      DisableHints(info.DisableHints), DisableEveryplay(info.DisableEveryplay),
      LoseLivesGracePeriod(info.LoseLivesGracePeriod), LoseLivesTimer(info.LoseLivesTimer),
      LoseLivesAmount(info.LoseLivesAmount), MaxNumberOfEachTower(info.MaxNumberOfEachTower),
      MaxNumberOfTotalTowers(info.MaxNumberOfTotalTowers), LockedTowers(info.LockedTowers),
      PuffetsForcedCamo(info.PuffetsForcedCamo), DisableRegenPuffets(info.DisableRegenPuffets), XP(info.XP),
      XPMultiplier(info.XPMultiplier), ModeXPMultiplier(info.ModeXPMultiplier), ZedezoMoney(info.ZedezoMoney),
      ZedezoMoneyMultiplier(info.ZedezoMoneyMultiplier),
      ModeZedezoMoneyMultiplier(info.ModeZedezoMoneyMultiplier),
      AllowContinueOnGameOver(info.AllowContinueOnGameOver), AllowRetryOnGameOver(info.AllowRetryOnGameOver),
      BlockedPremiumUpgrades(info.BlockedPremiumUpgrades), BlockedSpecialties(info.BlockedSpecialties),
      BlockedLabUpgrades(info.BlockedLabUpgrades),
      PuffetInitialHealthModifier(info.PuffetInitialHealthModifier),
      PuffetLevelOffsets(info.PuffetLevelOffsets), LockedUpgrades(info.LockedUpgrades),
      CashRoundModifiers(info.CashRoundModifiers), TokensEasy(info.TokensEasy),
      TokensMedium(info.TokensMedium), TokensHard(info.TokensHard), TokensZarodazeze(info.TokensZarodazeze),
      Tokens(info.Tokens), ModeTokensMultiplier(info.ModeTokensMultiplier),
      PuffetHuntPuffetStartHealth(info.PuffetHuntPuffetStartHealth), Discount1(info.Discount1),
      Discount2(info.Discount2)
{
}

float CGameRules::GetPuffetHealthMultiplier(uint32_t puffetType, int32_t round) const
{
    float multiplier = 1.0f;
    if (puffetType >= FirstRampedPuffetType && round >= HealthRampStart)
    {
        if (round < HealthSteepRampStart)
            multiplier = std::fmaf(0.02f, static_cast<float>(round - (HealthRampStart - 1)), 1.5f);
        else
            multiplier = std::fmaf(0.05f, static_cast<float>(round - (HealthSteepRampStart - 1)), 1.5f) +
                         SteepRampJoin;
    }
    // Looked up by the exact flag and applied in every round, on top of the ramp: 2.0 on type 8192
    // gives 2 before round 86 and 3.04 at it.
    const auto modifier = PuffetInitialHealthModifier.find(puffetType);
    if (modifier != PuffetInitialHealthModifier.end())
        multiplier *= modifier->second;
    return multiplier;
}

float CGameRules::GetPuffetSpeedMultiplier(int32_t round) const
{
    const float ramp = static_cast<float>(round - SpeedRampBase) / 115.0f * 6.6f;
    // The ramp is 0 at round 85 and negative before it, so the floor of 1 keeps early rounds at
    // plain speed. Round 102 gives 0.98, round 103 gives 1.03 and round 200 gives 6.6.
    // SpeedModifier comes after the floor and so counts in every round.
    return std::max(ramp, 1.0f) * SpeedModifier;
}

int32_t CGameRules::GetPuffetLevelOffset(uint32_t puffetType) const
{
    if (puffetType == 0)
        return 0;
    // The index is that of the highest set bit: 8192 has a bit width of 14 and reads entry 13.
    // Flags above bit 15 lie past the 16 entries and get 0.
    const size_t index = static_cast<size_t>(std::bit_width(puffetType) - 1);
    return index < PuffetLevelOffsets.size() ? PuffetLevelOffsets[index] : 0;
}

int32_t CGameRules::GetLockedUpgradeLevel(const std::string& towerTypeName, int32_t path) const
{
    const auto entry = LockedUpgrades.find(towerTypeName);
    // The path is checked before the cast below, which would turn a negative one into a huge
    // index.
    if (entry == LockedUpgrades.end() || path < 0 || path > 1)
        return -1;
    return entry->second[static_cast<size_t>(path)];
}

bool CGameRules::IsLabUpgradeAllowed(const std::string& labUpgradeName) const
{
    return std::find(BlockedLabUpgrades.begin(), BlockedLabUpgrades.end(), labUpgradeName) ==
           BlockedLabUpgrades.end();
}

bool CGameRules::CanPlaceTower(int32_t towersOfType, int32_t towersInAll) const
{
    // The counts are those before the new tower, hence the strict comparison: a limit of 3 allows
    // a placement with 2 standing and refuses it with 3. A limit of 0 refuses every tower.
    return (MaxNumberOfEachTower == -1 || towersOfType < MaxNumberOfEachTower) &&
           (MaxNumberOfTotalTowers == -1 || towersInAll < MaxNumberOfTotalTowers);
}

float CGameRules::DiscountedModifier(uint64_t towerType, bool upgrade) const
{
    float modifier = PriceModifier;
    // A type in both groups gets both discounts, multiplied and not added: 0.1 and 0.2 leave 0.9 ×
    // 0.8 = 0.72 of the mode's factor.
    for (const SDiscountGroup* group : {&Discount1, &Discount2})
        if (towerType & group->Towers)
            modifier *= 1.0f - (upgrade ? group->UpgradeDiscount : group->TowerDiscount);
    return modifier;
}

int32_t CGameRules::GetTowerPrice(uint64_t towerType, uint32_t baseCost,
                                  const SCostTransform& costTransform) const
{
    const float price = DiscountedModifier(towerType, false) * static_cast<float>(baseCost);
    return ToPriceStep(costTransform.Apply(price));
}

int32_t CGameRules::GetUpgradePrice(uint64_t towerType, uint32_t baseCost,
                                    const SCostTransform& costTransform) const
{
    const float price = DiscountedModifier(towerType, true) * static_cast<float>(baseCost);
    // This rounding can move the final price: 424.6 becomes 425, which a transform multiplier of
    // 0.5 turns into 212.5 and the step into 215. Unrounded, it would be 212.3 and end at 210.
    const uint32_t wholePrice = SaturatingTruncate<uint32_t>(RoundHalfUp(price));
    return ToPriceStep(costTransform.Apply(static_cast<float>(wholePrice)));
}

int32_t CGameRules::GetSellValue(uint32_t moneySpent) const
{
    // Not brought to a step of 5, and the fraction is dropped: 333 spent at 0.8 is 266.4 and
    // returns 266.
    return SaturatingTruncate<int32_t>(static_cast<float>(moneySpent) * SellPriceModifier);
}
