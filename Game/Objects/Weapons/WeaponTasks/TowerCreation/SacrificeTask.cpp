/*
 * Turns nearby towers of the same player into weapon slots and damage for the firing tower. FireAt
 * disables the tower's slots, adds the money spent on each absorbed tower to CategoryTotals and
 * starts the sprite animation. Process waits for that animation, then ApplySacrifice turns the
 * totals into tiers and enables the matching slots, and the task terminates. The totals must
 * therefore be complete before the first Process.
 */
#include "Game/Objects/Weapons/WeaponTasks/TowerCreation/SacrificeTask.h"

#include "Events/EventManager.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/StatModifiers/TowerStatModifier.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskGraphics.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Objects/AnimationSystem.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Utilities/JSON/JSON_PropertyReader.h"

#include <vector>

namespace
{
// A play stops this much short of the animation's end, so that its last frame stays shown.
constexpr float SacrificePlayShortfall = 0.005f;

std::unique_ptr<CCompoundSprite> MakeSacrificeSprite(SCompoundSprite* compound)
{
    return compound ? std::make_unique<CCompoundSprite>(CVec2(), compound, nullptr) : nullptr;
}

// With an animation of length 2 the play runs from 0 to 1.995.
void PlayOutSacrificeAnimation(CCompoundSprite& sprite)
{
    if (CAnimationSystem* animation = sprite.GetAnimation())
    {
        animation->SetTime(0.0f, false);
        animation->PlayTo(animation->GetLength() - SacrificePlayShortfall);
    }
}
} // namespace

// The clone gets its own sprite built from the same compound, so its animation runs apart from the
// source's.
CSacrificeTask::CSacrificeTask(const CSacrificeTask& source)
    : CWeaponTask(source), CategoryTotals(source.CategoryTotals)
{
    if (source.m_pSprite)
        m_pSprite = MakeSacrificeSprite(source.m_pSprite->GetCompound());
}

// Defined here because the unique_ptr needs the full CCompoundSprite type, which the header only
// declares.
CSacrificeTask::~CSacrificeTask() = default;

void CSacrificeTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    std::string spriteFile;
    if (context.Reader->ReadIfPresent(spriteFile, "SpriteFile") && !spriteFile.empty())
        m_pSprite = MakeSacrificeSprite(LoadTaskSpriteFile(context, spriteFile));
}

CSprite* CSacrificeTask::GetSkinnedSprite()
{
    return m_pSprite.get();
}

std::unique_ptr<CWeaponTask> CSacrificeTask::Clone() const
{
    return std::make_unique<CSacrificeTask>(*this);
}

size_t CSacrificeTask::CategoryOf(uint64_t towerType)
{
    // Types not listed fall into category 3, so a new tower type lands there unless a case is
    // added.
    switch (towerType)
    {
    case TowerType::BombTower:
    case TowerType::MortarTower:
        return 0;
    case TowerType::IceTower:
        return 1;
    case TowerType::GlueGunner:
        return 2;
    case TowerType::ZedezoApprentice:
    case TowerType::WizardLord:
        return 4;
    default:
        return 3;
    }
}

uint32_t CSacrificeTask::TierOf(uint32_t total)
{
    uint32_t tier = 0;
    // The limits ascend, so the last one passed gives the tier. The test is strict: a total of
    // 1500 passes only the first limit and gives tier 1, while 1501 gives tier 2.
    for (uint32_t k = 0; k < TierLimits.size(); ++k)
        if (total > TierLimits[k])
            tier = k + 1;
    return tier;
}

void CSacrificeTask::FireAt(CPuffet* /*target*/, CVec2 position, CVec2 /*direction*/)
{
    SetXY(position);
    CBaseTower* own = GetTower();
    CWeapon* weapon = GetWeapon();
    if (!weapon || !own || !own->m_SacrificeAllowed)
    {
        Terminate();
        return;
    }
    // All slots go off, so that after the animation only those ApplySacrifice picks come back on.
    for (size_t index = 0; index < own->GetWeaponSlotCount(); ++index)
        own->GetWeaponSlot(index)->SetEnabled(false);
    CGameSystemPointers* registry = GetSystemPointers();
    if (CTowerManager* towers = registry ? registry->m_pTowerManager : nullptr)
    {
        const float range = own->GetModifierStack().ModifyTargetRange(weapon->Settings.TargetRange);
        std::vector<CBaseTower*> found;
        towers->GetTowersInRange(found, position.x, position.y, range);
        for (CBaseTower* tower : found)
            if (tower != own && tower->m_CanBeSold && !tower->m_CarryingTowers &&
                tower->m_PlayerSlot == own->m_PlayerSlot)
                Absorb(*tower);
    }
    StartSpriteAnimation();
}

void CSacrificeTask::Absorb(CBaseTower& tower)
{
    CategoryTotals[CategoryOf(tower.m_TowerType)] += tower.m_MoneySpent;
    for (std::unique_ptr<CWeaponTask>& child : MakeChildTasks(*this))
        LaunchChildTask(*this, std::move(child), nullptr, tower.GetXY(), CVec2(1.0f, 0.0f));
    tower.SetDying();
}

void CSacrificeTask::StartSpriteAnimation()
{
    if (!m_pSprite)
        return;
    // Nested sprites are played too, but IsSpriteAnimating looks only at the outer one, whose
    // length decides when the sacrifice applies.
    for (CCompoundSprite* nested : m_pSprite->GetNestedCompounds())
        PlayOutSacrificeAnimation(*nested);
    PlayOutSacrificeAnimation(*m_pSprite);
}

bool CSacrificeTask::IsSpriteAnimating() const
{
    // Without a sprite or an animation this is false, so the sacrifice applies on the first
    // Process.
    const CAnimationSystem* animation = m_pSprite ? m_pSprite->GetAnimation() : nullptr;
    return animation && animation->GetState() != ANIMATION_PAUSED;
}

void CSacrificeTask::Process(const GameTime& time)
{
    if (IsTerminated())
        return;
    if (m_pSprite)
        m_pSprite->Process(time);
    if (IsSpriteAnimating())
        return;
    ApplySacrifice();
    Terminate();
}

void CSacrificeTask::ApplySacrifice()
{
    CBaseTower* own = GetTower();
    if (!own)
        return;
    auto enableSlot = [own](size_t index)
    {
        if (CWeaponSlot* slot = own->GetWeaponSlot(index))
            slot->SetEnabled(true);
    };
    uint32_t bonus = 0;
    for (size_t category = 0; category < CategoryCount; ++category)
        if (const uint32_t tier = TierOf(CategoryTotals[category]); tier > 0)
        {
            // Tiers count from 1, so category 0 at tier 1 is slot 10 and category 4 at tier 5 is
            // slot 34; slot 9 itself is no tier slot.
            enableSlot(FirstTierSlot + 5 * category + tier);
            // Totals of 2000 and 500 in two categories give tiers 2 and 1, a bonus of 3.
            bonus += tier;
        }
    enableSlot(BonusSlot);
    // Category 1 is the one case with two slots: its tier 5 in slot 19 also turns on tier 4 in
    // slot 18.
    if (const CWeaponSlot* iceTop = own->GetWeaponSlot(FirstTierSlot + 5 * 1 + 5);
        iceTop && iceTop->IsEnabled())
        enableSlot(FirstTierSlot + 5 * 1 + 4);
    const CWeaponSlot* bonusSlot = own->GetWeaponSlot(BonusSlot);
    if (CWeapon* bonusWeapon = bonusSlot ? bonusSlot->GetWeapon() : nullptr)
    {
        CTowerStatModifier damage;
        damage.Stat(eTowerStat::Damage) = {1.0f, static_cast<float>(bonus)};
        bonusWeapon->SetPeriodicModifier(1, damage);
    }
    if (m_ModifierStack.IsSlotEnabled(false, static_cast<int32_t>(ManualSlot), true))
    {
        enableSlot(ManualSlot);
        CGameSystemPointers* registry = GetSystemPointers();
        const CWeaponSlot* manual = own->GetWeaponSlot(ManualSlot);
        if (registry && registry->m_pEventManager && manual)
            registry->m_pEventManager->SendEvent(new CTowerAddedManualWeaponEvent(own, manual->GetWeapon()));
    }
    if (own->GetWeaponSlotCount() < 10)
        return;
    // This must come after all enabling, because a slot still off here loses its weapon.
    for (size_t index = FirstTierSlot; index < own->GetWeaponSlotCount(); ++index)
        if (CWeaponSlot* slot = own->GetWeaponSlot(index); !slot->IsEnabled())
            slot->ReleaseWeapon();
}

void CSacrificeTask::DrawTask()
{
    UpdateMatrix(false);
    if (!m_pSprite)
        return;
    m_pSprite->SetXY(GetXY());
    m_pSprite->Draw(true);
}
