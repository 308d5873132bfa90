/*
 * Builds the rules of a game by laying mode definition files over one another, then lab
 * adjustments, then the game's own rules, and works out the XP and money rewards of a mode list.
 * Compose reads the files in order, and Create starts each info as a copy of CurrentInfo, so a
 * later file only has to give what it changes. ReadRules points the shared Reader at the JSON, and
 * each section reader that moves it must put it back on the "Rules" object. Adjustments take the
 * same path but change CurrentInfo in place, so the order has to be Compose, ApplyAdjustments,
 * then additional rules.
 */
#include "Game/Factories/GameRuleFactory.h"

#include "Game/Factories/DefinitionLimits.h"
#include "Game/Factories/LabFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Math/Saturating.h"
#include "Utilities/Assert.h"
#include "Utilities/Logger.h"

#include <algorithm>

using json_spirit::mArray;
using json_spirit::mObject;

namespace
{
// The keys without a default of their own, which the first file of a composition sets.
constexpr const char* FirstFileKeys[] = {
    "CanEarnMoney", "CanSave", "PauseBetweenRounds", "TargetRound", "CashPerPopModifier", "SpeedModifier"};
constexpr size_t LevelOffsetCount = 15;

// Offsets and levels are stored in one signed byte each.
int8_t LowByte(int32_t value)
{
    // Values outside -128 to 127 wrap instead of being clamped: 300 becomes 44 and 200 becomes
    // -56.
    return static_cast<int8_t>(value);
}

} // namespace

CGameRuleFactory::CGameRuleFactory()
{
    Folder = FolderName;
}

SGameRulesInfo* CGameRuleFactory::GetInfo(mObject object, const std::string& key)
{
    // Set before the base call, because a key that is not cached yet leads straight into Create
    // and ReadRules, whose log lines name this source.
    m_Source = key;
    return CBaseFactory::GetInfo(std::move(object), key);
}

SGameRulesInfo* CGameRuleFactory::GetInfo(const std::string& name)
{
    m_Source = name;
    return CBaseFactory::GetInfo(name);
}

// Copying keeps the infos already cached for earlier files unchanged. The result is never null: an
// empty object, as from a missing file, gives a plain copy of CurrentInfo, or default rules for
// the first file. CurrentInfo itself is moved on by Compose, not here.
std::unique_ptr<SGameRulesInfo> CGameRuleFactory::Create(const mObject& object)
{
    auto target =
        CurrentInfo ? std::make_unique<SGameRulesInfo>(*CurrentInfo) : std::make_unique<SGameRulesInfo>();
    ReadRules(*target, object);
    return target;
}

std::unique_ptr<CGameRules> CGameRuleFactory::Instantiate(SGameRulesInfo* info, int32_t)
{
    // GetInfo gives null for an empty key, and callers pass its result on unchecked.
    if (!info)
    {
        SKY_LOG("Instantiate received NULL pointer");
        return nullptr;
    }
    return std::make_unique<CGameRules>(*info);
}

// Changes the info CurrentInfo points to, which is the one cached under the last mode name, so
// adjustments pile up and later lookups of that name see them. Null before anything is composed.
// Resetting the two flags without a guard relies on ReadRules catching the exceptions of the
// readers.
SGameRulesInfo* CGameRuleFactory::ApplyAdjustments(const mObject& adjustment)
{
    if (!CurrentInfo)
        return nullptr;
    m_Source = "adjustment";
    m_Adjusting = true;
    // An adjustment names just the values it touches, so keys missing from it must not throw.
    Reader.Optional = true;
    ReadRules(*CurrentInfo, adjustment);
    Reader.Optional = false;
    m_Adjusting = false;
    return CurrentInfo;
}

// An empty name is skipped and leaves CurrentInfo as it was; null comes back when no name gave an
// info. Names are expected once each: for A, B, A the last lookup returns A's cached info, made
// before B was read, so B's settings are not in the result.
SGameRulesInfo* CGameRuleFactory::Compose(const std::vector<std::string>& modeNames)
{
    for (const std::string& name : modeNames)
        if (SGameRulesInfo* info = GetInfo(name))
            CurrentInfo = info;
    return modeNames.empty() ? nullptr : CurrentInfo;
}

void CGameRuleFactory::UseObject(const mObject* object)
{
    (m_Adjusting ? Reader.AdjustmentObject : Reader.PropertyObject) = object;
}

void CGameRuleFactory::UseArray(const mArray* array)
{
    (m_Adjusting ? Reader.AdjustmentArray : Reader.PropertyArray) = array;
}

// Writes straight into target, so an exception ends the reading but keeps what was set before it:
// a failure in "LockedTowers" leaves the prices and rewards read, while the health and cash
// modifiers stay as inherited. The error is logged with the section and goes no further.
void CGameRuleFactory::ReadRules(SGameRulesInfo& target, const mObject& object)
{
    // UseObject and UseArray set only the pair of the current mode, so sources left from the other
    // mode have to go first.
    Reader.ClearSources();
    if (object.empty())
        return;
    try
    {
        UseObject(&object);
        mObject rules;
        m_Section = "Rules";
        Reader.Read(rules, "Rules");
        // CurrentInfo is still null only until Compose has its first info, so later files may
        // leave these keys out. A missing key is just logged and the default stays.
        if (!CurrentInfo && !m_Adjusting)
            ReportMissingFirstKeys(rules);
        ReadRulesMembers(target, rules);
    }
    catch (const std::exception& error)
    {
        SKY_LOG("Game mode \"%s\", \"%s\": %s", m_Source.c_str(), m_Section.c_str(), error.what());
    }
    // After an exception the reader may still point at section locals that are already destroyed,
    // so this has to run on both ways out.
    Reader.ClearSources();
}

void CGameRuleFactory::ReportMissingFirstKeys(const mObject& rules) const
{
    for (const char* key : FirstFileKeys)
        if (!rules.contains(key))
            SKY_LOG("Game mode \"%s\" starts a composition without \"%s\"", m_Source.c_str(), key);
}

// Absent keys keep the value inherited from the files before. Bounded values are cut to their
// limit: a "TargetRound" of 250000 is read as 100000. The scalars come first, while the reader
// stands on the rules object; the section readers below rely on finding it there too.
void CGameRuleFactory::ReadRulesMembers(SGameRulesInfo& target, const mObject& rules)
{
    UseObject(&rules);
    Reader.ReadIfPresent(target.CanEarnMoney, "CanEarnMoney");
    Reader.ReadIfPresent(target.CanSave, "CanSave");
    Reader.ReadIfPresent(target.PauseBetweenRounds, "PauseBetweenRounds");
    Reader.ReadWithinIfPresent(target.TargetRound, "TargetRound", 0, MaxTargetRound);
    Reader.ReadIfPresent(target.BonusTokenRound, "BonusTokenRound");
    Reader.ReadIfPresent(target.RoundStep, "RoundStep");
    Reader.ReadIfPresent(target.PriceModifier, "PriceModifier");
    Reader.ReadIfPresent(target.SellPriceModifier, "SellPriceModifier");
    Reader.ReadWithinIfPresent(target.CashPerPopModifier, "CashPerPopModifier", 0.0f, MaxCashPerPopModifier);
    Reader.ReadIfPresent(target.SpeedModifier, "SpeedModifier");
    Reader.ReadIfPresent(target.TowerLifespan, "TowerLifespan");
    Reader.ReadIfPresent(target.ConsumeMostExpensiveTowerRounds, "ConsumeMostExpensiveTowerRounds");
    Reader.ReadIfPresent(target.TowersAutoUpgrade, "TowersAutoUpgrade");
    Reader.ReadIfPresent(target.FreeTowersSecondRound, "FreeTowersSecondRound");
    Reader.ReadIfPresent(target.WaterToCrucible, "WaterToCrucible");
    Reader.ReadIfPresent(target.CrucibleLimit, "CrucibleLimit");
    Reader.ReadIfPresent(target.CrucibleRangeCheck, "CrucibleRangeCheck");
    Reader.ReadWithinIfPresent(target.StartRoundOffset, "StartRoundOffset", 0, MaxGameRound);
    Reader.ReadIfPresent(target.MoneyPerRound, "MoneyPerRound");
    Reader.ReadIfPresent(target.BossDamageCash, "BossDamageCash");
    Reader.ReadIfPresent(target.MaxNumberOfEachTower, "MaxNumberOfEachTower");
    Reader.ReadIfPresent(target.MaxNumberOfTotalTowers, "MaxNumberOfTotalTowers");
    Reader.ReadIfPresent(target.LoseLivesGracePeriod, "LoseLivesGracePeriod");
    Reader.ReadIfPresent(target.LoseLivesTimer, "LoseLivesTimer");
    Reader.ReadIfPresent(target.LoseLivesAmount, "LoseLivesAmount");
    Reader.ReadIfPresent(target.DisableRegenPuffets, "DisableRegenPuffets");
    Reader.ReadIfPresent(target.BlockedPremiumUpgrades, "BlockedPremiumUpgrades");
    Reader.ReadIfPresent(target.BlockedSpecialties, "BlockedSpecialties");
    Reader.ReadIfPresent(target.BlockedLabUpgrades, "BlockedLabUpgrades");
    Reader.ReadIfPresent(target.DisableHints, "DisableHints");
    Reader.ReadIfPresent(target.DisableEveryplay, "DisableEveryplay");
    Reader.ReadIfPresent(target.AllowContinueOnGameOver, "AllowContinueOnGameOver");
    Reader.ReadIfPresent(target.AllowRetryOnGameOver, "AllowRetryOnGameOver");
    Reader.ReadIfPresent(target.PuffetHuntPuffetStartHealth, "PuffetHuntPuffetStartHealth");
    ReadReward(target, rules);
    // ReadFlagNames needs a 64-bit variable to bind to, so the mask is widened and narrowed again.
    // Starting from the present value keeps the types forced by earlier files.
    uint64_t forcedCamo = target.PuffetsForcedCamo;
    ReadFlagNames(forcedCamo, "PuffetsForcedCamo", PuffetType::Names, rules);
    target.PuffetsForcedCamo = static_cast<uint32_t>(forcedCamo);
    ReadPuffetLevelOffsets(target, rules);
    ReadLockedUpgrades(target, rules);
    ReadFlagNames(target.LockedTowers, "LockedTowers", TowerType::Names, rules);
    ReadHealthModifiers(target, rules);
    ReadCashRoundModifiers(target, rules);
}

void CGameRuleFactory::ReadReward(SGameRulesInfo& target, const mObject& rules)
{
    mObject reward;
    if (!Reader.ReadIfPresent(reward, "Reward"))
        return;
    UseObject(&reward);
    Reader.ReadIfPresent(target.XP, "XP");
    Reader.ReadIfPresent(target.XPMultiplier, "XPMultiplier");
    Reader.ReadIfPresent(target.ModeXPMultiplier, "ModeXPMultiplier");
    Reader.ReadIfPresent(target.ZedezoMoney, "ZedezoMoney");
    Reader.ReadIfPresent(target.ZedezoMoneyMultiplier, "ZedezoMoneyMultiplier");
    Reader.ReadIfPresent(target.ModeZedezoMoneyMultiplier, "ModeZedezoMoneyMultiplier");
    Reader.ReadIfPresent(target.TokensEasy, "TokensEasy");
    Reader.ReadIfPresent(target.TokensMedium, "TokensMedium");
    Reader.ReadIfPresent(target.TokensHard, "TokensHard");
    Reader.ReadIfPresent(target.TokensZarodazeze, "TokensZarodazeze");
    Reader.ReadIfPresent(target.ModeTokensMultiplier, "ModeTokensMultiplier");
    Reader.ReadIfPresent(target.Tokens, "Tokens");
    // The local reward object ends here, and the keys read next are looked up in the rules.
    UseObject(&rules);
}

// Adds the bits of the listed names to flags and never clears one, so a later file can extend an
// inherited set but not shrink it. An unknown name is logged and adds nothing.
template <size_t N>
void CGameRuleFactory::ReadFlagNames(uint64_t& flags, const char* key, const char* const (&names)[N],
                                     const mObject& rules)
{
    mArray list;
    if (!Reader.ReadIfPresent(list, key))
        return;
    m_Section = key;
    UseArray(&list);
    for (size_t i = 0; i < list.size(); ++i)
    {
        std::string name;
        Reader.ReadAt(name, static_cast<int32_t>(i));
        const uint64_t bit = BitOfName(names, name);
        if (!bit)
            SKY_LOG("Game mode \"%s\": \"%s\" names no type: \"%s\"", m_Source.c_str(), key, name.c_str());
        flags |= bit;
    }
    UseArray(nullptr);
    UseObject(&rules);
}

void CGameRuleFactory::ReadPuffetLevelOffsets(SGameRulesInfo& target, const mObject& rules)
{
    mArray offsets;
    if (!Reader.ReadIfPresent(offsets, "PuffetLevelOffsets"))
        return;
    m_Section = "PuffetLevelOffsets";
    if (offsets.size() != LevelOffsetCount)
    {
        const std::string message =
            "Invalid 'PuffetLevelOffsets'... have the puffet types changed before DADE!(" +
            std::to_string(offsets.size()) + ")";
        // A wrong length is reported, but reading can still go on with the entries that fit.
        SKY_ASSERT(false, message.c_str());
    }
    UseArray(&offsets);
    // Entry 0 belongs to no wave type; entries past the table are left out.
    const size_t count = std::min(offsets.size(), target.PuffetLevelOffsets.size() - 1);
    // Entry i goes to slot i + 1, so entry 0 lands in slot 1 and entry 14 in slot 15. With a
    // shorter list the remaining slots keep their inherited offsets.
    for (size_t i = 0; i < count; ++i)
    {
        int32_t offset = 0;
        Reader.ReadAt(offset, static_cast<int32_t>(i));
        target.PuffetLevelOffsets[i + 1] = LowByte(offset);
    }
    UseArray(nullptr);
    UseObject(&rules);
}

void CGameRuleFactory::ReadLockedUpgrades(SGameRulesInfo& target, const mObject& rules)
{
    mArray entries;
    if (!Reader.ReadIfPresent(entries, "LockedUpgrades"))
        return;
    m_Section = "LockedUpgrades";
    for (size_t i = 0; i < entries.size(); ++i)
    {
        // The pass before left the reader on its own levels array, so the outer list has to be set
        // again before each entry is read.
        UseArray(&entries);
        mObject entry;
        Reader.ReadAt(entry, static_cast<int32_t>(i));
        UseObject(&entry);
        std::string type;
        mArray levels;
        Reader.Read(type, "Type");
        Reader.Read(levels, "Upgrades");
        UseArray(&levels);
        int32_t path0 = 0;
        int32_t path1 = 0;
        Reader.ReadAt(path0, 0);
        Reader.ReadAt(path1, 1);
        // Replaces the pair of this tower type as a whole; types not listed keep their inherited
        // pair. An entry without a type is dropped.
        if (!type.empty())
            target.LockedUpgrades[type] = {LowByte(path0), LowByte(path1)};
    }
    UseArray(nullptr);
    UseObject(&rules);
}

void CGameRuleFactory::ReadHealthModifiers(SGameRulesInfo& target, const mObject& rules)
{
    mObject modifiers;
    if (!Reader.ReadIfPresent(modifiers, "PuffetInitialHealthModifier"))
        return;
    m_Section = "PuffetInitialHealthModifier";
    // Plain values in either mode: the entries replace, never add.
    Reader.ClearSources();
    Reader.PropertyObject = &modifiers;
    for (const auto& [name, value] : modifiers)
    {
        const auto bit = static_cast<uint32_t>(BitOfName(PuffetType::Names, name));
        if (!bit)
            SKY_LOG("Game mode \"%s\": \"PuffetInitialHealthModifier\" names no type: \"%s\"",
                    m_Source.c_str(), name.c_str());
        float multiplier = 1.0f;
        Reader.Read(multiplier, name);
        // Set per type, so types the object does not mention keep the multiplier of earlier files.
        target.PuffetInitialHealthModifier[bit] = multiplier;
    }
    Reader.ClearSources();
    // ClearSources took the rules object away as well, and "CashRoundModifiers" is looked up in it
    // next.
    UseObject(&rules);
}

void CGameRuleFactory::ReadCashRoundModifiers(SGameRulesInfo& target, const mObject& rules)
{
    mArray entries;
    if (!Reader.ReadIfPresent(entries, "CashRoundModifiers"))
        return;
    m_Section = "CashRoundModifiers";
    Reader.ClearSources();
    Reader.PropertyArray = &entries;
    // The list is replaced as a whole, unlike the health modifiers: an empty array removes the
    // inherited entries.
    target.CashRoundModifiers.clear();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        mObject entry;
        Reader.ReadAt(entry, static_cast<int32_t>(i));
        // Points at a local of this pass; the next pass sets it anew and ClearSources drops the
        // last one.
        Reader.PropertyObject = &entry;
        SCashRoundModifier modifier;
        Reader.Read(modifier.Round, "Round");
        Reader.Read(modifier.Modifier, "Mod");
        target.CashRoundModifiers.push_back(modifier);
    }
    Reader.ClearSources();
    UseObject(&rules);
}

std::unique_ptr<CGameRules> ComposeGameRules(CGameSystemPointers* systemPointers,
                                             const std::vector<std::string>& modeNames,
                                             const mObject* additionalRules, const SLabLoadout& labs)
{
    // The factory owns the infos and ends with this call, so no pointer to one, composed included,
    // may be kept beyond it.
    CGameRuleFactory factory;
    factory.AssignServices(systemPointers, systemPointers ? systemPointers->m_pTextureManager : nullptr,
                           systemPointers ? systemPointers->m_pFileIO : nullptr);
    SGameRulesInfo* composed = factory.Compose(modeNames);
    if (!composed)
    {
        SKY_LOG("No game rules: none of %u mode files was read", static_cast<uint32_t>(modeNames.size()));
        return nullptr;
    }
    // Lets a lab item through unless the composed modes block it by name.
    const auto allowed = [composed](const std::string& item)
    {
        return std::find(composed->BlockedLabUpgrades.begin(), composed->BlockedLabUpgrades.end(), item) ==
               composed->BlockedLabUpgrades.end();
    };
    CLabFactory* labFactory = systemPointers ? systemPointers->m_pLabFactory : nullptr;
    // ApplyAdjustments changes the very info composed points to, so composed stays valid and shows
    // the adjusted rules.
    for (const mObject& adjustment : CollectLabAdjustments(labFactory, labs, eLabTarget::Rules, allowed))
        factory.ApplyAdjustments(adjustment);
    // Read last and with adjusting off: Create copies the adjusted CurrentInfo and these values
    // are laid over it, so they win over both modes and labs.
    if (additionalRules && !additionalRules->empty())
        return factory.Instantiate(factory.GetInfo(*additionalRules, CGameRuleFactory::AdditionalRulesKey),
                                   0);
    return factory.Instantiate(composed, 0);
}

namespace
{
// The rules of the mode files alone (no lab items, no game's own rules); null without a file read.
std::unique_ptr<CGameRules> ComposeRewardRules(CGameSystemPointers* systemPointers,
                                               const std::vector<std::string>& modeNames)
{
    CGameRuleFactory factory;
    // Unlike ComposeGameRules, this needs systemPointers to be non-null.
    factory.AssignServices(systemPointers, systemPointers->m_pTextureManager, systemPointers->m_pFileIO);
    factory.Compose(modeNames);
    // The lookup finds the info Compose has just cached for the last name, which carries the
    // settings of the files before it. An empty last name gives null.
    return modeNames.empty() ? nullptr : factory.InstantiateByName(modeNames.back(), 0);
}
} // namespace

uint32_t GetXPRewardForMode(CGameSystemPointers* systemPointers, const std::vector<std::string>& modeNames)
{
    const std::unique_ptr<CGameRules> rules = ComposeRewardRules(systemPointers, modeNames);
    // No rules, as for an empty mode list, means a reward of 0.
    return rules ? SaturatingTruncate<uint32_t>(rules->XPMultiplier * rules->ModeXPMultiplier *
                                                static_cast<float>(rules->XP))
                 : 0;
}

uint32_t GetZedezoMoneyRewardForMode(CGameSystemPointers* systemPointers,
                                     const std::vector<std::string>& modeNames)
{
    const std::unique_ptr<CGameRules> rules = ComposeRewardRules(systemPointers, modeNames);
    if (!rules)
        return 0;
    const float reward = rules->ZedezoMoneyMultiplier * rules->ModeZedezoMoneyMultiplier *
                         static_cast<float>(rules->ZedezoMoney);
    const float special = CSpecialsManager::GetInstance()->GetModifier(CSpecialsManager::ZedezoMoneyModify);
    // The mode's reward is made whole before the special's modifier applies: 25 at a multiplier of
    // 1.5 is 37.5, counted as 37, and a modifier of 2 makes it 74, not 75.
    return SaturatingTruncate<uint32_t>(special * static_cast<float>(SaturatingTruncate<uint32_t>(reward)));
}
