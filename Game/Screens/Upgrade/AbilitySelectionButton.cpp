/*
 * Shows the state of a weapon group and fires one weapon from it. Process counts the ready weapons
 * and from that count sets the number and the cooldown sector; Fire looks at the weapon states
 * afresh, so it does not depend on the last count. The sector is a child of the icon, and Draw
 * draws it through the icon. The button owns its three graphics itself, although they are also
 * linked as children.
 */
#include "Game/Screens/Upgrade/AbilitySelectionButton.h"

#include "BaseApplication/GameTime.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Screens/GameScreen.h"
#include "Graphics/Objects/DebugCircle.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"

#include <algorithm>
#include <string>

namespace
{
// The cooldown after the tower's stats (the ability stat for a hand-fired weapon).
float FullCooldownOf(const CWeapon& weapon)
{
    const CBaseTower* tower = weapon.GetTower();
    const float base = weapon.Settings.CooldownTime;
    if (!tower)
        return base;
    return weapon.Settings.ManuallyFired ? tower->GetModifierStack().ModifyAbilityCooldown(base)
                                         : tower->GetModifierStack().ModifyCooldown(base);
}

const CRGBA SectorCentre{255, 0, 0, 48};
const CRGBA SectorRim{255, 0, 0, 192};
constexpr float SectorTurn = -90.0f;
const CVec2 ReadyTextOffset{2.5f, 2.5f};
} // namespace

CAbilitySelectionButton::CAbilitySelectionButton(SSpriteInfo* icon, const std::shared_ptr<CFont>& font,
                                                 const tWeaponSet& weapons)
    : m_Weapons(weapons)
{
    m_pIcon = std::make_unique<CSprite>(icon, false, 0.0f, 0.0f);
    AddChild(m_pIcon.get());
    m_pSector = std::make_unique<CDebugCircle>(CVec2{}, SectorRadius, SectorRim, FullTurn);
    m_pSector->SetColours(SectorRim, SectorCentre);
    m_pSector->SetAngle(SectorTurn);
    m_pIcon->AddChild(m_pSector.get());
    m_pReadyText = std::make_unique<CTextObject>(ReadyTextOffset, font, "");
    m_pReadyText->SetVisible(false);
    AddChild(m_pReadyText.get());
    // Runs once with zero time so that the number and the sector match the weapons before the
    // first frame.
    Process(GameTime{});
}

CAbilitySelectionButton::~CAbilitySelectionButton()
{
    // The children are held by unique_ptr and die before the base class does. Unlinking them first
    // keeps the icon and the base from reaching destroyed objects.
    if (m_pIcon)
        m_pIcon->RemoveAllChildren();
    RemoveAllChildren();
}

void CAbilitySelectionButton::Process(const GameTime& time)
{
    m_pIcon->Process(time);
    const auto ready = static_cast<int32_t>(
        std::count_if(m_Weapons.begin(), m_Weapons.end(),
                      [](const CWeapon* weapon) { return weapon->GetState() == CWeapon::STATE_READY; }));
    // The text is rebuilt only when the count changes. It starts hidden and the count starts at 0,
    // so a group with nothing ready needs no update here.
    if (ready != m_ReadyCount)
    {
        m_pReadyText->SetText(std::to_string(ready));
        m_pReadyText->SetVisible(ready > 1);
    }
    m_ReadyCount = ready;
    if (ready == 0)
        UpdateSector();
    m_pSector->SetVisible(ready == 0);
}

float CAbilitySelectionButton::CooldownFraction(const tWeaponSet& weapons)
{
    const CWeapon* soonest = nullptr;
    float soonestLeft = 0.0f;
    for (const CWeapon* weapon : weapons)
    {
        if (weapon->GetState() != CWeapon::STATE_COOLDOWN)
            continue;
        // The timer counts up. With full cooldowns of 20 and 40 and timers at 5 and 30, 15 and 10
        // are left, so the second weapon is chosen and the result is 10 / 40 = 0.25, a sweep of
        // -90.
        const float left = FullCooldownOf(*weapon) - weapon->GetTimer();
        if (!soonest || left < soonestLeft)
        {
            soonest = weapon;
            soonestLeft = left;
        }
    }
    // No weapon is ready or cooling down, for instance in an empty group: the sector is shown
    // full.
    if (!soonest)
        return 1.0f;
    const float full = FullCooldownOf(*soonest);
    // A cooldown of zero or less would make the division meaningless, so it counts as finished;
    // the clamp covers a timer past the full time.
    return full > 0.0f ? std::clamp(soonestLeft / full, 0.0f, 1.0f) : 0.0f;
}

void CAbilitySelectionButton::UpdateSector()
{
    m_pSector->SetSweep(FullTurn * CooldownFraction(m_Weapons));
    m_pSector->GenerateVertices();
}

void CAbilitySelectionButton::Draw(bool drawChildren)
{
    if (!IsVisible())
        return;
    UpdateMatrix(false);
    m_pIcon->Draw(true);
    m_pReadyText->Draw(false);
}

void CAbilitySelectionButton::Fire(const tFiredCallback& fired)
{
    for (CWeapon* weapon : m_Weapons)
    {
        if (weapon->GetState() != CWeapon::STATE_READY)
            continue;
        weapon->TryFireAt(nullptr);
        if (fired)
            fired(*weapon);
        // One call fires one weapon, even when several are ready.
        return;
    }
}

void ReportAbilityToPartner(CGameScreen& game, CWeapon& weapon)
{
    CBaseTower* tower = weapon.GetTower();
    if (!tower)
        return;
    // The weapon is named by tower id and slot index, since a pointer means nothing on the
    // partner's device.
    game.SendNetworkEvent(SOpponentUsedAbility{.TowerId = tower->GetTowerId(),
                                               .Slot = tower->GetWeaponSlotIndex(weapon.FindSlot()),
                                               .Aircraft = tower->m_Properties.IsAircraft});
}
