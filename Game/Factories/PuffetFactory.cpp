/*
 * Reads puffet definitions and makes live puffets from them. Create fills a shared record together
 * with a prototype puffet; GetInfo hands the record out after checking once that its children do
 * not lead back to it; Instantiate copies the prototype, then sets health by boss, rules and round
 * and adds abilities. CreateChildren goes through the same path for the puffets that a parent
 * releases. Records are shared by the puffets made from them, so a change to a record reaches
 * those puffets too.
 */
#include "Game/Factories/PuffetFactory.h"

#include "Game/Factories/DefinitionLimits.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/PuffetAbilityFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Managers/BossManager.h"
#include "Game/Managers/PuffetAbilityManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Objects/Puffets/Abilities/ShieldAbility.h"
#include "Game/Objects/Puffets/Abilities/SpawnPuffetAbility.h"
#include "Game/Objects/Puffets/Abilities/TowerAbilities.h"
#include "Game/Objects/Puffets/StatusEffects/LineStatusEffects.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"

#include <bit>
#include <cmath>
#include <set>

namespace
{
// 9/14 as a float (0.6428571...); read in double, 14 gives exactly 9.
constexpr float BaseSpeedScale = 9.0f / 14.0f;
constexpr float HitAddonScale = 0.625f;
constexpr float LowestHuntHealth = 10.0f;
constexpr float DamageSpriteStartTime = 0.001f;
constexpr uint32_t StrongestWithOneFreeplayChild = PuffetType::Ceramic;

// Damage-type names are the weapon vocabulary's; the puffet factory reads them from here.
const CFlagStringConvertor& DamageTypeNames()
{
    // Built on first use and kept, so the vocabulary is registered once however many puffets are
    // read.
    static const CFlagStringConvertor names = []
    {
        CFlagStringConvertor convertor;
        RegisterWeaponCategories(convertor);
        return convertor;
    }();
    return names;
}

// A [value, level] pair of a damage-level table; anything else ends reading at the table's key.
const json_spirit::mArray& LevelEntry(const json_spirit::mValue& entry, const char* key)
{
    // The tests run in this order because get_array needs an array and index 1 needs two elements.
    // Further elements are ignored, and a level written as a real number is refused.
    if (entry.type() != json_spirit::array_type || entry.get_array().size() < 2 ||
        entry.get_array()[1].type() != json_spirit::int_type)
        throw JSON_IncompatibleTypeException(key, "[value, level]");
    return entry.get_array();
}
} // namespace

CPuffetFactory::CPuffetFactory(std::shared_ptr<tFactoryData> store) : CBaseFactory(std::move(store))
{
    Folder = PuffetFolder;
    RegisterPuffetCategories(*this);
}

SCompoundSprite* CPuffetFactory::LoadSprite(const std::string& fileName)
{
    // Without a texture manager the sprite is null, and the rest of the definition can still be
    // read.
    return TextureManager ? TextureManager->LoadCompound(SpriteFolder, fileName, true) : nullptr;
}

SPuffetInfo* CPuffetFactory::GetInfo(const std::string& name)
{
    SPuffetInfo* info = CBaseFactory::GetInfo(name);
    if (!info || info->ChildrenChecked)
        return info;
    // The walk below uses the base lookup rather than this one, so checking a puffet does not
    // start checks of its children.
    info->ChildrenChecked = true;
    if (ChildrenReach(name, *info))
    {
        SKY_LOG("%s%s: \"ChildPuffets\" lead back to %s; it has no children", PuffetFolder, name.c_str(),
                name.c_str());
        // Emptying this one list breaks the loop. If A releases B and B releases A, asking for A
        // clears A's children and B keeps A; a later check of B then finds nothing leading back.
        info->ChildPuffets.clear();
    }
    // Log messages take the file name from CurrentFile, and the walk may have read the children's
    // files in between.
    CurrentFile = name;
    return info;
}

void CPuffetFactory::KeepChildrenWithinBound(SPuffetInfo& info) const
{
    if (info.ChildPuffets.size() <= MaxChildPuffets)
        return;
    SKY_LOG("%s: \"ChildPuffets\" names %zu puffets, beyond 0 to %u; the first %u are used", Reader.Source.c_str(),
            info.ChildPuffets.size(), MaxChildPuffets, MaxChildPuffets);
    info.ChildPuffets.resize(MaxChildPuffets);
}

// Walked with a list rather than by recursion, each definition once, so a long chain of files
// costs no stack.
bool CPuffetFactory::ChildrenReach(const std::string& name, const SPuffetInfo& info)
{
    std::set<std::string> seen;
    std::vector<std::string> pending = info.ChildPuffets;
    while (!pending.empty())
    {
        const std::string child = std::move(pending.back());
        pending.pop_back();
        // Compared before the seen test, so the name is recognised at its first appearance, even
        // as a direct child of itself.
        if (child == name)
            return true;
        // Also ends loops that do not include the name: when A leads to B, B to C and C to B, the
        // second B is dropped and the walk finishes.
        if (!seen.insert(child).second)
            continue;
        if (const SPuffetInfo* childInfo = CBaseFactory::GetInfo(child))
            pending.insert(pending.end(), childInfo->ChildPuffets.begin(), childInfo->ChildPuffets.end());
    }
    return false;
}

std::unique_ptr<SPuffetInfo> CPuffetFactory::Create(const json_spirit::mObject& object)
{
    auto info = std::make_unique<SPuffetInfo>();
    info->Prototype = std::make_unique<CPuffet>(nullptr, 0.0f, 0.0f);
    // A plain pointer back to the owner. The record lives on the heap, so its address stays the
    // same when the unique_ptr is handed on.
    info->Prototype->Info = info.get();
    StopKey.clear();
    Reader.ClearSources();
    Reader.PropertyObject = &object;
    try
    {
        // Covers all of ReadKeys, which changes the reader's scale for some keys and can throw
        // before setting it back to 1.
        SPropertyScaleGuard guard{Reader};
        ReadKeys(*info, object);
    }
    catch (const JSON_PropertyException& error)
    {
        StopKey = error.GetPropertyName();
        // The unfinished record is still returned, and this flag is what makes Instantiate refuse
        // it.
        info->ReadThrough = false;
        if (object.empty())
            SKY_LOG("%s%s: no definition; no puffet is made from it", PuffetFolder, CurrentFile.c_str());
        else
            SKY_LOG("%s%s: reading stops at \"%s\": %s; no puffet is made from it", PuffetFolder,
                    CurrentFile.c_str(), StopKey.c_str(), error.what());
    }
    Reader.ClearSources();
    return info;
}

void CPuffetFactory::ReadKeys(SPuffetInfo& info, const json_spirit::mObject& object)
{
    CPuffet& prototype = *info.Prototype;
    // The flag reader fills 64 bits while the fields take 32, so the three results pass through
    // this variable and are narrowed.
    uint64_t flags = 0;
    Reader.ReadFlags(flags, "Type", this, 0);
    info.Type = static_cast<uint32_t>(flags);
    Reader.ReadFlags(flags, "StatusImmunity", this, 1);
    prototype.StatusImmunity = static_cast<uint32_t>(flags);
    Reader.ReadFlags(flags, "DamageImmunity", &DamageTypeNames(), 1);
    prototype.DamageImmunity = static_cast<uint32_t>(flags);
    Reader.ReadWithin(info.RPE, "RPE", 1u, MaxRPE);
    Reader.Read(info.InitialHealth, "InitialHealth");
    // Applies to BaseSpeed alone: 28 in the file is stored as 18. It has to be 1 again before
    // SpeedMultiplier, which is kept as written.
    Reader.PropertyScale = BaseSpeedScale;
    Reader.Read(info.BaseSpeed, "BaseSpeed");
    Reader.PropertyScale = 1.0f;
    Reader.Read(info.SpeedMultiplier, "SpeedMultiplier");
    Reader.ReadIfPresent(info.CanGoUnderground, "CanGoUnderground");
    Reader.ReadIfPresent(info.RotateToPathDirection, "RotateToPathDirection");
    Reader.Read(info.ChildPuffets, "ChildPuffets");
    KeepChildrenWithinBound(info);
    Reader.ReadFlagsIfPresent(info.ApplyChildStatus, "ApplyChildStatus", this, 1);
    Reader.ReadFlagsIfPresent(prototype.DrawLayer, "DrawLayer", this, 3);
    Reader.ReadFlagsIfPresent(prototype.Abilities, "PuffetAbility", this, 4);
    // These effects go onto the prototype, from which Instantiate clones them. A name that gives
    // no flag is skipped.
    std::vector<std::string> applyStatus;
    if (Reader.ReadIfPresent(applyStatus, "ApplyStatus"))
        for (const std::string& name : applyStatus)
            if (const uint64_t flag = GetFlagFromString(1, name))
                ApplyStatusEffect(static_cast<uint32_t>(flag), &prototype);
    // A boss's health is the boss attack's, which also sets its damage-sprite levels below.
    prototype.IsBoss = IsBossType(info.Type);
    if (prototype.IsBoss && BossManager())
        info.InitialHealth = BossManager()->GetBossHealth(info.Type);
    // Set after the boss override so that the prototype gets the health finally chosen.
    prototype.Health = info.InitialHealth;
    float scale = 1.0f;
    if (Reader.ReadIfPresent(scale, "Scale"))
        prototype.SetScale(scale, scale);
    // Scale stays 1 when the file has none, so the default radius is 13; a scale of 1.5 gives
    // 19.5.
    if (!Reader.ReadIfPresent(info.Radius, "Radius"))
        info.Radius = scale * 13.0f;
    Reader.ReadIfPresent(prototype.ChildEffectScale, "ChildEffectScale");
    // Both scales are changed for HitAddon only and put back afterwards. A value of 8 in the file
    // is stored as 5.
    Reader.PropertyScale = HitAddonScale;
    Reader.AdjustmentScale = HitAddonScale;
    Reader.ReadIfPresent(info.HitAddon, "HitAddon");
    Reader.PropertyScale = 1.0f;
    Reader.AdjustmentScale = 1.0f;
    // Comes last because the damage levels of a boss are worked out from IsBoss and InitialHealth.
    ReadSprites(info, object);
}

// An empty "SpriteFilesAtDamageLevels" has no level to start from: it counts as absent.
void CPuffetFactory::ReadSprites(SPuffetInfo& info, const json_spirit::mObject& object)
{
    static constexpr const char* levelsKey = "SpriteFilesAtDamageLevels";
    const auto levels = object.find(levelsKey);
    // A value that is not an array counts as absent too, which makes "SpriteFile" the key that is
    // read.
    const bool hasLevels = levels != object.end() && levels->second.type() == json_spirit::array_type;
    if (hasLevels && levels->second.get_array().empty())
        SKY_LOG("%s%s: \"%s\" is empty; \"SpriteFile\" is read instead", PuffetFolder, CurrentFile.c_str(),
                levelsKey);
    SCompoundSprite* start = nullptr;
    if (hasLevels && !levels->second.get_array().empty())
    {
        const json_spirit::mArray& entries = levels->second.get_array();
        const float count = static_cast<float>(entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            const json_spirit::mArray& entry = LevelEntry(entries[i], levelsKey);
            if (entry[0].type() != json_spirit::str_type)
                throw JSON_IncompatibleTypeException(levelsKey, "file name");
            int32_t level = entry[1].get_int();
            // A boss ignores the levels in the file and spreads its sprites evenly over its
            // health. With 1000 health and four entries the step is 1000 / 5 = 200, giving levels
            // 800, 600, 400 and 200 in file order.
            if (info.Prototype->IsBoss)
                level = static_cast<int32_t>(info.InitialHealth / (count + 1.0f) *
                                             (count - static_cast<float>(i)));
            // A level that occurs twice keeps the later sprite. Rounding down can cause this for a
            // boss of very low health: 3 health and four entries give 2, 1, 1 and 0.
            info.DamageSprites[level] =
                std::make_unique<CCompoundSprite>(CVec2(0.0f, 0.0f), LoadSprite(entry[0].get_str()), nullptr);
        }
        // The last entry exists for certain, as this branch runs only for an array that is not
        // empty.
        start = info.DamageSprites.rbegin()->second->GetCompound();
    }
    else
    {
        // Required only here: without damage-level sprites, a missing "SpriteFile" ends the
        // reading and no puffet is made.
        Reader.Read(info.SpriteFile, "SpriteFile");
        start = LoadSprite(info.SpriteFile + ".json");
        ReadGraphicsLevels(info, object);
    }
    info.Prototype->SetCompound(start, true, true);
}

void CPuffetFactory::ReadGraphicsLevels(SPuffetInfo& info, const json_spirit::mObject& object)
{
    static constexpr const char* key = "GraphicsAtDamageLevels";
    const auto graphics = object.find(key);
    // A missing or wrongly typed table just leaves DamageGraphics empty, whereas a malformed entry
    // inside an array throws and spoils the definition.
    if (graphics == object.end() || graphics->second.type() != json_spirit::array_type)
        return;
    for (const json_spirit::mValue& value : graphics->second.get_array())
    {
        const json_spirit::mArray& entry = LevelEntry(value, key);
        // Whole numbers are accepted as well, since get_real in json_spirit converts an int.
        if (entry[0].type() != json_spirit::int_type && entry[0].type() != json_spirit::real_type)
            throw JSON_IncompatibleTypeException(key, "frame time");
        info.DamageGraphics[entry[1].get_int()] = static_cast<float>(entry[0].get_real());
    }
}

std::unique_ptr<CPuffet> CPuffetFactory::Instantiate(SPuffetInfo* info, int32_t)
{
    if (!info || !info->ReadThrough)
        return nullptr;
    // Named so that it lives until the function returns; its scope then spans the puffet, the
    // cloned effects and the abilities.
    const CBlockPool::CUse pooled(SystemPointers && SystemPointers->m_pPuffetManager
                                ? &SystemPointers->m_pPuffetManager->GetPool()
                                : nullptr);
    const CPuffet& prototype = *info->Prototype;
    auto puffet = std::make_unique<CPuffet>(nullptr, 0.0f, 0.0f);
    puffet->Info = info;
    puffet->SystemPointers = SystemPointers;
    puffet->Drawn = !SystemPointers || !SystemPointers->m_pPuffetManager ||
                    SystemPointers->m_pPuffetManager->AreSpritesDrawn();
    // When sprites are not drawn, the puffet takes its outline from the prototype in place of the
    // compound.
    if (prototype.GetCompound() && puffet->Drawn)
        puffet->SetCompound(prototype.GetCompound(), true, true);
    else if (prototype.GetCompound())
        puffet->TakeOutlineOf(prototype);
    // The prototype is copied field by field, so a new field that ReadKeys sets on it must be
    // added here or the live puffets will not have it.
    puffet->DrawLayer = prototype.DrawLayer;
    puffet->StatusImmunity = prototype.StatusImmunity;
    puffet->DamageImmunity = prototype.DamageImmunity;
    puffet->ChildEffectScale = prototype.ChildEffectScale;
    puffet->Abilities = prototype.Abilities;
    puffet->IsBoss = prototype.IsBoss;
    puffet->Health = info->InitialHealth;
    // Each puffet gets clones of its own, leaving the prototype's effects in place for the next
    // one.
    for (const auto& [type, effect] : prototype.GetStatusEffects())
        puffet->AddStatusEffect(effect->Clone(), false);
    const CGameRules* rules = SystemPointers ? SystemPointers->m_pGameRules : nullptr;
    if (puffet->IsBoss && BossManager())
    {
        // Asked for again because the definition is cached and the boss health may differ from
        // when the file was read. The shared record is updated as well as this puffet.
        info->InitialHealth = BossManager()->GetBossHealth(info->Type);
        puffet->Health = info->InitialHealth;
    }
    else if (info->Type == PuffetType::Golden && rules)
    {
        // The rules replace the health from the file. A setting of 4 is raised to 10, and 25 is
        // used as it is.
        float health = rules->PuffetHuntPuffetStartHealth;
        if (health < LowestHuntHealth)
        {
            SKY_LOG("Puffet Hunt :  Invalid health (less than 10 - it has 10 hit point and drops!)");
            health = LowestHuntHealth;
        }
        info->InitialHealth = health;
        puffet->Health = health;
    }
    puffet->SetScale(prototype.GetScale());
    if (!info->DamageSprites.empty())
        puffet->PlayLooping(DamageSpriteStartTime);
    const int32_t round = SystemPointers && SystemPointers->m_pRoundManager
                              ? SystemPointers->m_pRoundManager->GetRoundNumber()
                              : 0;
    // Without rules the multiplier is 1, and without a round manager the rules are asked about
    // round 0.
    const float multiplier = rules ? rules->GetPuffetHealthMultiplier(info->Type, round) : 1.0f;
    // Has to follow the boss and Golden branches, which would otherwise overwrite the scaled
    // health.
    puffet->ScaleHealthAtSpawn(multiplier);
    // Done last, so the abilities receive a puffet that already has its effects, scale and final
    // health.
    if (puffet->Abilities != 0)
        CreateAbilities(puffet.get());
    return puffet;
}

CBossManager* CPuffetFactory::BossManager() const
{
    return SystemPointers ? SystemPointers->m_pBossManager : nullptr;
}

// The spawning list is the one of the boss attack's level, or the last one for higher levels.
std::vector<uint32_t> CPuffetFactory::SpawnListForLevel(const SPuffetAbilityInfo& info) const
{
    const int32_t level = BossManager() ? BossManager()->GetBossLevel() : 1;
    const auto count = static_cast<int32_t>(info.PuffetSpawns.size());
    // Levels count from 1 and lists from 0. With three lists, level 2 takes index 1 and level 5
    // takes index 2; no lists, or level 0, gives -1 and an empty result. Without a boss manager
    // the level is 1.
    const int32_t index = std::min(level, count) - 1;
    if (index < 0)
    {
        SKY_LOG("No puffet spawns for boss level %d (%d lists): the boss releases nothing", level, count);
        return {};
    }
    return info.PuffetSpawns[static_cast<size_t>(index)];
}

void CPuffetFactory::CreateAbilities(CPuffet* puffet)
{
    CPuffetAbilityFactory* abilities = SystemPointers ? SystemPointers->m_pPuffetAbilityFactory : nullptr;
    CPuffetAbilityManager* manager = SystemPointers ? SystemPointers->m_pPuffetAbilities : nullptr;
    if (!abilities || !manager)
    {
        SKY_LOG("Puffet type %#x has abilities but the game has no ability factory or manager",
                puffet->GetType());
        return;
    }
    // Only the flags listed here are turned into abilities. A new ability needs an entry in this
    // list and a case in the switch, or it would be ignored or built as a shield.
    for (const uint32_t flag : {PuffetAbility::VedezidozavAbility, PuffetAbility::StunTowersAbility,
                                PuffetAbility::SlowTowersAbility, PuffetAbility::ShieldAbility})
    {
        if (!(puffet->Abilities & flag))
            continue;
        const SPuffetAbilityInfo* info = abilities->GetAbilityInfo(flag);
        // An ability without a record is left out, and the puffet still gets its others.
        if (!info)
            continue;
        const auto type = static_cast<int32_t>(flag);
        switch (flag)
        {
        case PuffetAbility::VedezidozavAbility:
            manager->Add(new CSpawnPuffetAbility(SystemPointers, puffet, type, info->NumSections,
                                                 SpawnListForLevel(*info)));
            break;
        case PuffetAbility::StunTowersAbility:
            manager->Add(
                new CStunTowersAbility(SystemPointers, puffet, type, info->NumSections, info->Cooldown));
            break;
        case PuffetAbility::SlowTowersAbility:
            manager->Add(new CSlowTowersAbility(SystemPointers, puffet, type, info->NumSections,
                                                info->SlowModifer, info->RadiusIncrease));
            break;
        // Reached by ShieldAbility alone, the one flag of the list without a case of its own.
        default:
            manager->Add(
                new CShieldAbility(SystemPointers, puffet, type, info->NumSections, info->RegenPercentages));
            break;
        }
    }
}

SPuffetInfo* CPuffetFactory::GetPuffetInfo(uint32_t puffetType)
{
    // Category 0 holds the puffet type names, which also name the definition files.
    return GetInfoByFlag(*this, 0, puffetType, Extension);
}

void CPuffetFactory::CreateChildren(CPuffet* parent, std::vector<CPuffet*>& out)
{
    const SPuffetInfo* info = GetPuffetInfo(parent->GetType());
    if (!info)
        return;
    size_t count = info->ChildPuffets.size();
    // The types are compared by numeric value. A freeplay puffet up to Ceramic with two children
    // releases one, a higher type releases both, and a puffet with no children still releases
    // none.
    if (parent->GetType() <= StrongestWithOneFreeplayChild && parent->HasStatusEffect(StatusEffect::Freeplay))
        count = std::min<size_t>(count, 1);
    for (size_t i = 0; i < count; ++i)
    {
        std::unique_ptr<CPuffet> child = InstantiateByName(info->ChildPuffets[i], 0);
        // A child that cannot be made is skipped, so the caller may get fewer puffets than the
        // definition names.
        if (!child)
            continue;
        // Takes one set bit per pass, lowest first, because ApplyStatusEffect expects a single
        // flag. For binary 1010 it applies 2, clears that bit, applies 8 and stops at 0.
        for (uint32_t bits = info->ApplyChildStatus; bits != 0; bits &= bits - 1)
            ApplyStatusEffect(uint32_t(1) << std::countr_zero(bits), child.get());
        // Ownership leaves the unique_ptr here, so whoever receives the list is responsible for
        // these puffets.
        out.push_back(child.release());
    }
}

bool CPuffetFactory::IsBossType(uint32_t puffetType)
{
    // Tests for exact equality, so a value that combines several type flags is not a boss. The
    // result decides where health comes from and how damage levels are set.
    return puffetType == PuffetType::Vedezidozav || puffetType == PuffetType::Vurizodivuzido ||
           puffetType == PuffetType::Vortex || puffetType == PuffetType::Raruzerizev;
}

void CPuffetFactory::ApplyStatusEffect(uint32_t statusFlag, CPuffet* puffet)
{
    // Matches the whole value: two flags combined would fall through to the default, which logs
    // and adds nothing. A new status needs a case here before definitions can apply it.
    switch (statusFlag)
    {
    case StatusEffect::Regen:
        puffet->AddStatusEffect(new CRegenStatusEffect(), false);
        break;
    case StatusEffect::Camo:
        puffet->AddStatusEffect(new CCamoStatusEffect(), false);
        break;
    default:
        SKY_LOG("Unknown status effect type '%#x' to apply to puffet at instantiation", statusFlag);
        break;
    }
}
