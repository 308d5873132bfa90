/*
 * Runs a tower's part in play: each step it finds targets for its weapons, lets them fire, turns
 * toward what they aim at and checks whether its time is up. Process leads through firing
 * sequences or plain slot order, and both ways meet in ProcessWeapon, which searches for a target
 * before it runs the weapon. The searches share one filter and one list of spotters, so they must
 * run one after another. Parent and child towers know each other, the child holding a counted
 * reference to its parent. A tower ends by being marked as dying, not by deleting itself.
 */
#include "Game/Objects/Towers/BaseTower.h"

#include "BaseApplication/GameTime.h"
#include "Game/Events/CoopRecords.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Aircraft/Aircraft.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Graphics/Objects/DebugCircle.h"
#include "Graphics/Objects/Sprite.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr float TowerTwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float TowerPi = std::numbers::pi_v<float>;

// An angle taken into [-pi, pi].
float WrapToHalfTurnAngle(float radians)
{
    // The result of fmod keeps the sign of its first operand, hence a mirrored branch for each
    // side. For 3 pi / 2 the first gives fmod(5 pi / 2, 2 pi) - pi = -pi / 2.
    if (radians > TowerPi)
        return std::fmod(radians + TowerPi, TowerTwoPi) - TowerPi;
    if (radians < -TowerPi)
        return std::fmod(radians - TowerPi, TowerTwoPi) + TowerPi;
    return radians;
}

constexpr float RangeRingWidth = 0.85f;

// An angle in radians, taken into [0, 2 pi), as degrees.
float FullTurnDegrees(float radians)
{
    // One turn is added at most, which suffices for the results of atan2, from -pi to pi.
    if (radians < 0.0f)
        radians += TowerTwoPi;
    return radians * 180.0f / TowerPi;
}

const STargetingRule CamoExclusionRule{CPuffetTargetingFilter::STATUS_EFFECTS, StatusEffect::Camo, 1};

constexpr uint64_t LehmerModulus = 2147483647; // 2^31 − 1
constexpr uint64_t LehmerMultiplier = 48271;

uint32_t lastTowerId = 0;

// The id travels as four bytes: past 2147483647 it reads as a negative int32 on both sides.
int32_t NextTowerId()
{
    // The counter goes up before it is read, so the first id is 1, and after SetLastTowerId(100)
    // the next tower gets 101.
    return static_cast<int32_t>(++lastTowerId);
}
} // namespace

void SetLastTowerId(uint32_t last)
{
    lastTowerId = last;
}

// The id is taken on construction, so even a tower that never enters play uses one up.
CBaseTower::CBaseTower(int32_t playerSlot) : m_PlayerSlot(playerSlot), m_TowerId(NextTowerId())
{
    m_ModifierStack.SetOwnerTower(this);
}

// Parent and children forget this tower whichever of them goes first.
CBaseTower::~CBaseTower()
{
    // The children let go first, so that none keeps a pointer to a tower being destroyed. The
    // check spares a child that has another parent, which is possible because AddChildTower does
    // not set the parent.
    for (CBaseTower* child : m_ChildTowers)
        if (child->GetParentTower() == this)
            child->SetParentTower(nullptr);
    ReleaseChildTowers();
    // The parent must strike this tower off its list before SetParentTower clears the pointer and
    // drops the reference.
    if (m_pParentTower)
        m_pParentTower->RemoveChildTower(this);
    SetParentTower(nullptr);
}

// Fills the list only; the child's link to its parent is set separately through SetParentTower.
// Duplicates are not filtered, and RemoveChildTower takes out one entry at a time.
void CBaseTower::AddChildTower(CBaseTower* child)
{
    if (child)
        m_ChildTowers.push_back(child);
}

void CBaseTower::RemoveChildTower(CBaseTower* child)
{
    const auto found = std::find(m_ChildTowers.begin(), m_ChildTowers.end(), child);
    if (found != m_ChildTowers.end())
        m_ChildTowers.erase(found);
}

// Ends the children by marking them as dying; the list holds plain pointers and deletes nothing.
void CBaseTower::ReleaseChildTowers()
{
    for (CBaseTower* child : m_ChildTowers)
        child->SetDying();
    m_ChildTowers.clear();
}

// An aircraft starts again beside its tower, around it, aiming just above it.
void CBaseTower::ResetAircraft()
{
    for (CBaseTower* child : m_ChildTowers)
        if (auto* aircraft = dynamic_cast<CAircraft*>(child))
        {
            aircraft->SetXY(GetXY());
            aircraft->SetHeliTargetPosition(GetX(), GetY() - 15.0f);
            aircraft->StartFlight();
            aircraft->SetFlightOrigin(GetX(), GetY());
        }
}

void CBaseTower::DiscardAircraft()
{
    // Marks and unlists the aircraft in one pass; other children keep their places and stay in
    // play.
    std::erase_if(m_ChildTowers,
                  [](CBaseTower* child)
                  {
                      if (!child->m_Properties.IsAircraft)
                          return false;
                      child->SetDying();
                      return true;
                  });
}

void CBaseTower::HandleEvent(CTowerRemovedEvent* event)
{
    // News of any other tower's removal is ignored. When the parent goes, SetParentTower gives
    // back the reference and the subscription before this tower is marked as dying too.
    if (!m_pParentTower || event->Tower != m_pParentTower)
        return;
    SetParentTower(nullptr);
    m_Dying = true;
}

void CBaseTower::SetTargetPosition(float x, float y)
{
    m_TargetPosition = {x, y};
    // These two types keep their angle and only take the new position.
    if (m_TowerType != TowerType::PuffetsdayDevice && m_TowerType != TowerType::PuffetsdayDevicePro)
    {
        const CVec2 towards = m_TargetPosition - GetXY();
        float radians = std::atan2(towards.y, towards.x);
        if (radians < 0.0f)
            radians += TowerTwoPi;
        // Angle 0 faces up while atan2 measures from the right, hence the 90 degrees. A target
        // straight to the right gives 90, one straight above gives 270 + 90 = 360.
        SetAngle(radians * 180.0f / TowerPi + 90.0f);
    }
    // CollectSyncUpdate waits for this flag to send the position on.
    m_TargetPositionChanged = true;
}

// Which puffets may be found also depends on the filter that FindWeaponTarget has set on the
// manager beforehand. An unlisted mode finds nothing.
CPuffet* CBaseTower::FindTargetForMode(uint32_t mode, const CVec2& centre, float range, float halfArc)
{
    CPuffetManager* puffets = m_pSystemPointers ? m_pSystemPointers->m_pPuffetManager : nullptr;
    if (!puffets)
        return nullptr;
    switch (mode)
    {
    case TargetMode::First:
        return puffets->FindFirstInRange(centre.x, centre.y, range);
    case TargetMode::Last:
        return puffets->FindLastInRange(centre.x, centre.y, range);
    case TargetMode::Close:
    case TargetMode::AnyInRange:
        return puffets->FindClosestInRange(centre.x, centre.y, range);
    case TargetMode::Strong:
        return puffets->FindStrongestInRange(centre.x, centre.y, range);
    // These modes ignore the centre and the range.
    case TargetMode::Any:
    case TargetMode::ManualActive:
    case TargetMode::ManualPassive:
        return puffets->FindFirst();
    case TargetMode::Arc:
        return FindTargetInArc(*puffets, centre, range, halfArc);
    default:
        return nullptr;
    }
}

// The puffet whose direction from the centre deviates least from the tower's facing, when that
// deviation is inside half the (modified) arc; the first of equals stays. Arcs are in degrees,
// deviations in radians.
CPuffet* CBaseTower::FindTargetInArc(CPuffetManager& puffets, const CVec2& centre, float range, float halfArc)
{
    std::vector<CPuffet*> inRange;
    puffets.GetPuffetsNear(inRange, centre.x, centre.y, range);
    // Takes off the 90 degrees that SetTargetPosition adds, so that facing and atan2 count from
    // the same axis.
    const float facing = (GetAngle() - 90.0f) * TowerPi / 180.0f;
    // The modifiers work on the full arc, so the half is doubled for them and halved again after.
    // A half arc of 30 without modifiers gives 60, then 30 degrees, about 0.524 radians.
    const float limit = m_ModifierStack.ModifyWeaponTargetingArc(2.0f * halfArc) * 0.5f * TowerPi / 180.0f;
    CPuffet* best = nullptr;
    float bestDeviation = 0.0f;
    for (CPuffet* puffet : inRange)
    {
        const CVec2 towards = puffet->GetXY() - centre;
        float direction = std::atan2(towards.y, towards.x);
        if (direction < 0.0f)
            direction += TowerTwoPi;
        // Wrapping makes the comparison take the short way round: direction 350 and facing 10
        // degrees differ by 340, which wraps to -20 and counts as 20.
        const float deviation = std::fabs(WrapToHalfTurnAngle(direction - facing));
        if (!best || deviation < bestDeviation)
        {
            best = puffet;
            bestDeviation = deviation;
        }
    }
    // The limit itself is outside, so an arc of 0 finds nothing.
    return best && bestDeviation < limit ? best : nullptr;
}

void CBaseTower::GetPlacementRect(float& x, float& y, float& width, float& height) const
{
    width = m_ModifierStack.ModifyPlacementWidth(m_Properties.PlacementW);
    height = m_ModifierStack.ModifyPlacementHeight(m_Properties.PlacementH);
    // The rectangle is centred on the tower, and x and y return its corner with the smaller
    // coordinates.
    x = GetX() - width * 0.5f;
    y = GetY() - height * 0.5f;
}

void CBaseTower::SetFirePosition(const CVec2& offset)
{
    m_FireOffset = offset;
    // The offset is given for a tower at angle 0; its direction is kept so that GetFirePosition
    // can add the tower's turn.
    float angle = std::atan2(offset.y, offset.x);
    if (angle < 0.0f)
        angle += TowerTwoPi;
    m_FireAngle = angle;
}

CVec2 CBaseTower::GetFirePosition() const
{
    const float length = std::hypot(m_FireOffset.x, m_FireOffset.y);
    // An offset of (0, -10) has direction 270 degrees; on a tower turned by 90 that makes 360, so
    // the shot starts 10 to the right of the centre.
    const float angle = m_FireAngle + GetAngle() * TowerPi / 180.0f;
    return GetXY() + CVec2(length * std::cos(angle), length * std::sin(angle));
}

void CBaseTower::RaiseUpgradeLevel(uint32_t path)
{
    if (path < 2)
    {
        ++m_UpgradeLevels[path];
        m_LastUpgradedPath = static_cast<int32_t>(path);
    }
    // Each pair of levels gets a bit of its own while the second stays from 0 to 4: levels 2 and 3
    // give bit 13, or 8192. A second level of 5 would land on the bit of the next first level. The
    // shift must also stay below 32.
    m_UpgradeBit = uint32_t(1) << (5 * m_UpgradeLevels[0] + m_UpgradeLevels[1]);
    // Aircraft follow their tower's upgrades, so their levels and bit change along with it.
    for (CBaseTower* child : m_ChildTowers)
        if (child->m_Properties.IsAircraft)
            child->RaiseUpgradeLevel(path);
}

void CBaseTower::SetParentTower(CBaseTower* parent)
{
    // Setting the same parent again must not touch the reference count or the subscription.
    if (parent == m_pParentTower)
        return;
    if (m_pParentTower)
        m_pParentTower->RemoveReference();
    m_pParentTower = parent;
    if (m_pParentTower)
        m_pParentTower->AddReference();
    CEventManager* events = m_pSystemPointers ? m_pSystemPointers->m_pEventManager : nullptr;
    using RemovalNews = CObserver<CTowerRemovedEvent>;
    // The tower listens for removals only while it has a parent. Unsubscribing goes through the
    // observer's own manager, so it works even when the system pointers are gone.
    if (m_pParentTower && events)
        RemovalNews::Subscribe(events);
    else if (!m_pParentTower && RemovalNews::IsSubscribed())
        RemovalNews::Unsubscribe(RemovalNews::m_manager);
}

void CBaseTower::AddPops(uint32_t count, CPuffet* puffet)
{
    // Pops climb to the topmost tower, and each tower on the way adds them to its own count too.
    // Only the topmost one signs the puffet, so what an aircraft pops is credited to its owner's
    // type and upgrades.
    if (m_pParentTower)
        m_pParentTower->AddPops(count, puffet);
    else if (puffet)
        puffet->PoppedByTower = {m_TowerType, m_UpgradeBit};
    m_PopCount += count;
    const int32_t budget = m_Properties.DestroyAfterPops;
    // A budget of 0 or less means no limit. With a budget of 50, a count of 48 and 3 more pops, 51
    // reaches it. The dying check keeps later pops from firing the slots a second time.
    if (!m_Dying && budget > 0 && m_PopCount >= static_cast<uint32_t>(budget))
    {
        FireDestroySlots();
        m_Dying = true;
    }
}

void CBaseTower::FireDestroySlots()
{
    for (const uint32_t index : m_Properties.SlotsToFireOnDestroyAfterPops)
    {
        CWeaponSlot* slot = GetWeaponSlot(index);
        if (CWeapon* weapon = slot ? slot->GetWeapon() : nullptr)
        {
            // The weapon fires without a target, and its cooldown is not asked about, since the
            // tower ends here.
            weapon->CurrentTarget = nullptr;
            weapon->Fire();
        }
    }
}

// A tower leaving play answers no escape; the weapons do not keep the puffet, which leaves play too.
void CBaseTower::HandleEvent(CPuffetEscapedEvent* event)
{
    if (m_Dying)
        return;
    for (const uint32_t index : m_Properties.SlotsToFireOnPuffetEscape)
    {
        CWeaponSlot* slot = GetWeaponSlot(index);
        CWeapon* weapon = slot ? slot->GetWeapon() : nullptr;
        // Reads the state that ApplySlotEnable last stored in the weapon.
        if (!weapon || !weapon->Enabled)
            continue;
        weapon->CurrentTarget = event->Puffet;
        // Several puffets may escape in quick succession; the weapon answers only those that find
        // it ready, and the cooldown started here makes it wait again.
        if (weapon->GetState() == CWeapon::STATE_READY)
        {
            weapon->Fire();
            weapon->StartCooldown();
        }
        weapon->CurrentTarget = nullptr;
    }
}

void CBaseTower::Process(const GameTime& time)
{
    if (!m_Active)
        return;
    // The sprite goes on moving after the game is finished; only the weapons and the lifetime
    // stop.
    ProcessSprite(time);
    if (IsGameFinished())
        return;
    bool independentWeaponProcessed = false;
    if (m_Properties.FiresWeaponsInSequence)
    {
        independentWeaponProcessed = ProcessFiringSequences(time);
        // The sequences do not stand for manually fired weapons, so those get a pass of their own.
        ProcessWeaponsInSlotOrder(time, true);
    }
    else
        independentWeaponProcessed = ProcessWeaponsInSlotOrder(time, false);
    // Turning comes after the weapons because it reads the targets and aims they have just
    // updated.
    if (independentWeaponProcessed && m_Properties.RotatesToTarget && !m_WeaponSlots.empty())
        TurnTowardTargets();
    const CRoundManager* rounds = m_pSystemPointers ? m_pSystemPointers->m_pRoundManager : nullptr;
    // Without a round manager no round counts as running.
    ProcessLifetime(time.deltaSeconds, rounds && rounds->IsRoundRunning());
    // The count restarts at 0 and drops any surplus: with a threshold of 5, six shots counted by
    // the end of a step fire the slots once and carry nothing over.
    if (!m_Properties.SlotsToFireEveryNShots.empty() && m_ShotCount >= m_Properties.NumberOfShotsToFire)
    {
        FireEveryNShotsSlots();
        m_ShotCount = 0;
    }
}

bool CBaseTower::IsGameFinished() const
{
    const CGameProfile* game = m_pSystemPointers ? m_pSystemPointers->m_pGameProfile : nullptr;
    return game && game->m_Finished;
}

// Faces the mean direction of the weapons that aim on their own and have a target.
void CBaseTower::TurnTowardTargets()
{
    CVec2 sum;
    int32_t count = 0;
    for (size_t index = 0; index < m_WeaponSlots.size(); ++index)
    {
        const CWeaponSlot& slot = *m_WeaponSlots[index];
        const CWeapon* weapon = slot.GetWeapon();
        if (!weapon || !m_ModifierStack.IsSlotEnabled(slot.IsEnabled(), static_cast<int32_t>(index), true))
            continue;
        const SWeaponSettings& settings = weapon->Settings;
        if (settings.ManuallyFired || !settings.RotatesToTarget || !settings.TargetsIndependently ||
            !settings.ShowRange || !weapon->CurrentTarget)
            continue;
        const float length = std::hypot(weapon->Aim.x, weapon->Aim.y);
        // Aims are cut to length 1 so that each weapon weighs the same; a zero aim stays as it is
        // to avoid a division by zero. Aims to the right and straight down sum to (1, 1), 45
        // degrees, and the tower turns to 135.
        sum = sum + (length != 0.0f ? weapon->Aim * (1.0f / length) : weapon->Aim);
        ++count;
    }
    // Without a target the tower keeps its last angle.
    if (count > 0)
        SetAngle(FullTurnDegrees(std::atan2(sum.y / count, sum.x / count)) + 90.0f);
}

void CBaseTower::FireEveryNShotsSlots()
{
    for (const uint32_t index : m_Properties.SlotsToFireEveryNShots)
    {
        CWeaponSlot* slot = GetWeaponSlot(index);
        CWeapon* weapon = slot ? slot->GetWeapon() : nullptr;
        // A weapon still cooling down misses this turn, as Process resets the count regardless.
        // These shots do not add to the count themselves.
        if (weapon && weapon->GetState() == CWeapon::STATE_READY)
        {
            weapon->Fire();
            weapon->StartCooldown();
        }
    }
}

// Each sequence fires its current slot and moves on after a shot; it waits on a weapon that is
// cooling down, but passes a disabled slot, a weapon out of ammunition and a slot without one.
bool CBaseTower::ProcessFiringSequences(const GameTime& time)
{
    bool independentWeaponProcessed = false;
    const auto& sequences = m_Properties.FiringSequence;
    // Positions carry over from step to step, and added sequences start at their first slot.
    m_SequencePositions.resize(sequences.size(), 0);
    for (size_t k = 0; k < sequences.size(); ++k)
    {
        const std::vector<uint32_t>& sequence = sequences[k];
        if (sequence.empty())
            continue;
        uint32_t& position = m_SequencePositions[k];
        // The sequence may have become shorter since the position was stored, so it is brought
        // into range before use.
        position %= sequence.size();
        const uint32_t index = sequence[position];
        CWeaponSlot* slot = GetWeaponSlot(index);
        CWeapon* weapon = slot ? slot->GetWeapon() : nullptr;
        bool advance = !weapon;
        if (weapon)
        {
            independentWeaponProcessed |= weapon->Settings.TargetsIndependently;
            // The state must be stored in the weapon before ProcessWeapon runs it.
            const bool enabled = ApplySlotEnable(*slot, index);
            const bool fired = ProcessWeapon(time, weapon, slot);
            if (fired)
                ++m_ShotCount;
            // A total of 0 does not count as out of ammunition, since only a total of 1 or more
            // marks a limited supply. For the sequence 0, 2 a shot from slot 0 moves the position
            // to 1, and slot 2 has its turn in the next step.
            advance = fired || !enabled || (weapon->TotalAmmo >= 1 && weapon->RemainingAmmo == 0);
        }
        if (advance)
            position = static_cast<uint32_t>((position + 1) % sequence.size());
    }
    return independentWeaponProcessed;
}

// Every slot with a weapon in slot order, counting shots; with onlyManual the manually fired
// weapons alone, whose shots do not count. True when a weapon aiming on its own was processed.
bool CBaseTower::ProcessWeaponsInSlotOrder(const GameTime& time, bool onlyManual)
{
    bool independentWeaponProcessed = false;
    for (size_t index = 0; index < m_WeaponSlots.size(); ++index)
    {
        CWeaponSlot& slot = *m_WeaponSlots[index];
        CWeapon* weapon = slot.GetWeapon();
        if (!weapon || (onlyManual && !weapon->Settings.ManuallyFired))
            continue;
        independentWeaponProcessed |= weapon->Settings.TargetsIndependently;
        // Asked again each step, so a change in the modifiers takes effect without further notice.
        ApplySlotEnable(slot, index);
        // ProcessWeapon stands first in the condition, so the weapon is run even when its shot is
        // not counted.
        if (ProcessWeapon(time, weapon, &slot) && !onlyManual)
            ++m_ShotCount;
    }
    return independentWeaponProcessed;
}

bool CBaseTower::ApplySlotEnable(CWeaponSlot& slot, size_t index)
{
    CWeapon* weapon = slot.GetWeapon();
    // The modifiers have the last word over the slot's own setting. The result is stored in the
    // weapon, where other methods read it, and returned for the sequences.
    const bool enabled =
        m_ModifierStack.IsSlotEnabled(slot.IsEnabled(), static_cast<int32_t>(index), weapon != nullptr);
    if (weapon)
        weapon->Enabled = enabled;
    return enabled;
}

// A camo puffet found through a spotter that sees camo is fired at as if this tower did.
bool CBaseTower::ProcessWeapon(const GameTime& time, CWeapon* weapon, CWeaponSlot* /*slot*/)
{
    if (!m_Active || !weapon)
        return false;
    // Such a tower fires before any search for a target; ProcessLifetime marks it as dying at the
    // end of the same step.
    if (m_Properties.FireWeaponAndDestroy)
        weapon->Fire();
    bool camoLent = false;
    if (CPuffetManager* puffets = m_pSystemPointers ? m_pSystemPointers->m_pPuffetManager : nullptr)
        camoLent = FindWeaponTarget(*weapon, *puffets);
    const bool ownCamo = m_Properties.CanTargetCamo;
    // The loan lasts for this one weapon's step. The tower's own value is put back right after, or
    // its other weapons would see camo too.
    if (camoLent)
        m_Properties.CanTargetCamo = true;
    const bool fired = weapon->Process(time);
    m_Properties.CanTargetCamo = ownCamo;
    // The spotter is known only while the weapon runs; keeping it would leave a pointer to a tower
    // that may leave play.
    m_pSpotter = nullptr;
    return fired;
}

// The weapon's own range around the tower (nudged toward an independently aiming weapon), through
// its filter, plus a camo rule when it cannot see camo; then, for a weapon that may, the ranges
// of the other towers. True when the target was found with camo lent by the spotter.
bool CBaseTower::FindWeaponTarget(CWeapon& weapon, CPuffetManager& puffets)
{
    const SWeaponSettings& settings = weapon.Settings;
    const SWeaponInfo* definition = weapon.GetDefinition();
    CPuffetTargetingFilter& filter = m_SearchFilter;
    // The shared filter is overwritten for each weapon, which also wipes out whatever the last
    // search added or removed.
    if (definition)
        filter = definition->TargetingFilter;
    else
        filter.Clear();
    // A weapon with a setting of its own ignores the tower's sight and its modifiers.
    const bool seesCamo = settings.CanSelfTargetCamoSet
                              ? settings.CanSelfTargetCamo
                              : m_ModifierStack.CanTargetCamo(m_Properties.CanTargetCamo);
    if (!seesCamo)
        filter.AddRule(CTargetingFilter::FLAG_RULES, CamoExclusionRule);
    // The filter has to be withdrawn again below, or later queries by others would be bound by
    // this weapon's rules.
    puffets.SetFilter(&filter);
    CVec2 centre = GetXY();
    // Moves the centre a tenth of the way: a launch position 20 to the right shifts it by 2.
    if (settings.TargetsIndependently)
        centre = centre + (weapon.GetLaunchPosition() - centre) * 0.1f;
    CPuffet* target =
        FindWeaponTargetAround(weapon, centre, m_ModifierStack.ModifyTargetRange(settings.TargetRange));
    bool camoLent = false;
    // Other towers are asked only when the weapon's own range holds nothing suitable.
    if (!target && settings.CanSpotFromOtherTowers && !puffets.GetObjects().empty())
        target = FindTargetFromSpotters(weapon, seesCamo, camoLent);
    puffets.SetFilter(nullptr);
    // Written even when null, so that the weapon does not hold on to a puffet from an earlier
    // step.
    weapon.CurrentTarget = target;
    return camoLent;
}

CPuffet* CBaseTower::FindWeaponTargetAround(const CWeapon& weapon, const CVec2& centre, float range)
{
    const SWeaponSettings& settings = weapon.Settings;
    // The weapon's own target mode goes before the one chosen for the tower.
    const uint32_t mode = settings.SelfTargetModeSet ? settings.SelfTargetMode : GetTargetMode();
    return FindTargetForMode(mode, centre, range, settings.HalfArc);
}

// Spotters are tried nearest first (equal distances in list order); one that sees camo lifts
// the camo rule for its own search only.
CPuffet* CBaseTower::FindTargetFromSpotters(CWeapon& weapon, bool seesCamo, bool& camoLent)
{
    // Needs system pointers, which ProcessWeapon has checked before the search begins.
    const CTowerManager* towers = m_pSystemPointers->m_pTowerManager;
    if (!towers)
        return nullptr;
    m_SpotterScratch.clear();
    const CVec2 position = GetXY();
    for (CBaseTower* tower : towers->GetLiveTowers())
    {
        const CVec2 offset = tower->GetXY() - position;
        // Squared distances sort the same way as real ones and need no root: an offset of (3, 4)
        // is stored as 25.
        if (tower != this)
            m_SpotterScratch.push_back({offset.x * offset.x + offset.y * offset.y, tower});
    }
    std::stable_sort(m_SpotterScratch.begin(), m_SpotterScratch.end(),
                     [](const SSpotterCandidate& a, const SSpotterCandidate& b)
                     { return a.SquaredDistance < b.SquaredDistance; });
    for (const SSpotterCandidate& candidate : m_SpotterScratch)
    {
        CBaseTower* spotter = candidate.Tower;
        if (!spotter->IsActive() || spotter->IsDying() || !spotter->m_Properties.CanSpotForTowers)
            continue;
        // The pilot's first child takes its place, so position, range and camo sight are the
        // child's. Without a child there is nothing to spot from.
        if (spotter->m_TowerType == TowerType::HeliPilot)
        {
            if (spotter->GetChildTowers().empty())
                continue;
            spotter = spotter->GetChildTowers().front();
        }
        const bool lends =
            !seesCamo && spotter->GetModifierStack().CanTargetCamo(spotter->m_Properties.CanTargetCamo);
        // Takes out one equal rule only; if the weapon's definition excludes camo by the same
        // rule, that one remains and the loan finds no camo puffet.
        if (lends)
            m_SearchFilter.RemoveRule(CTargetingFilter::FLAG_RULES, CamoExclusionRule);
        // Searches the spotter's range, not the weapon's, but still by the weapon's mode and arc.
        // On success the camo rule may stay lifted, as the next weapon refills the filter.
        if (CPuffet* target = FindWeaponTargetAround(weapon, spotter->GetXY(), spotter->GetMaxRange()))
        {
            m_pSpotter = spotter;
            camoLent = lends;
            return target;
        }
        // Restored before the next spotter, which may not see camo itself.
        if (lends)
            m_SearchFilter.AddRule(CTargetingFilter::FLAG_RULES, CamoExclusionRule);
    }
    return nullptr;
}

float CBaseTower::GetMaxRange() const
{
    // The default circle goes before the weapons' ranges; without it and without a weapon that
    // shows its range the result is 0.
    if (m_Properties.UseDefaultRangeCircle)
        return m_ModifierStack.ModifyTargetRange(m_Properties.DefaultRangeSize);
    const CWeapon* widest = WidestRangeWeapon();
    return widest ? m_ModifierStack.ModifyTargetRange(widest->Settings.TargetRange) : 0.0f;
}

// Among enabled slots, the weapon that shows its range and reaches furthest (the first on ties).
CWeapon* CBaseTower::WidestRangeWeapon() const
{
    CWeapon* widest = nullptr;
    float widestRange = 0.0f;
    for (size_t index = 0; index < m_WeaponSlots.size(); ++index)
    {
        const CWeaponSlot& slot = *m_WeaponSlots[index];
        CWeapon* weapon = slot.GetWeapon();
        if (!weapon || weapon->Settings.ManuallyFired || !weapon->Settings.ShowRange ||
            !m_ModifierStack.IsSlotEnabled(slot.IsEnabled(), static_cast<int32_t>(index), true))
            continue;
        const float range = m_ModifierStack.ModifyTargetRange(weapon->Settings.TargetRange);
        // The first suitable weapon is taken whatever its range, so even a range of 0 yields a
        // weapon instead of null.
        if (!widest || range > widestRange)
        {
            widest = weapon;
            widestRange = range;
        }
    }
    return widest;
}

void CBaseTower::DrawRange()
{
    // The tower's own show flag governs the default circle only; a weapon's range is drawn without
    // asking it.
    if (CWeapon* widest = m_Properties.UseDefaultRangeCircle ? nullptr : WidestRangeWeapon())
        widest->DrawRange();
    else if (m_ShowRange && m_Properties.UseDefaultRangeCircle)
        DrawRangeCircle(m_ModifierStack.ModifyTargetRange(m_Properties.DefaultRangeSize));
}

// One circle serves every tower and weapon; drawn at the range and again just inside it.
void CBaseTower::DrawRangeCircle(float radius) const
{
    // Built on the first call and shared from then on, so colours, position and radius must be set
    // anew for each drawing.
    static CDebugCircle circle(CVec2(), 1.0f, CRGBA(255, 255, 255, 128), 360.0f);
    circle.SetColours(m_RangeColour, m_RangeColour);
    circle.SetXY(GetXY());
    for (const float ring : {radius, radius - RangeRingWidth})
    {
        circle.SetRadius(ring);
        circle.Draw(false);
    }
}

void CBaseTower::OnAddedToManager()
{
    // Without system pointers the tower neither sets up its weapons nor fires its placement slots.
    if (!m_pSystemPointers)
        return;
    // The game screen hands the dummy the escapes it picks itself.
    if (!m_Properties.SlotsToFireOnPuffetEscape.empty() && m_TowerType != TowerType::GameDummy)
        CObserver<CPuffetEscapedEvent>::Subscribe(m_pSystemPointers->m_pEventManager);
    if (m_TowerType == TowerType::MortarTower)
    {
        // A mortar starts out aimed at the middle of the screen: a width of 1280 gives x = 640.
        const CScreenInfo* screen = CScreenInfo::GetInstance();
        SetAimPoint(static_cast<float>(screen->width) * 0.5f, static_cast<float>(screen->height) * 0.5f);
    }
    // The enable states are stored first, so that the weapons already have them when the placement
    // slots fire.
    ApplySlotEnables();
    FirePlacementSlots(false);
    RegisterManualWeapons();
}

void CBaseTower::RefreshWeaponsAfterUpgrade()
{
    // An upgrade may put other weapons into the slots, so enabling and manual registration are
    // repeated, and the placement slots fire once more.
    ApplySlotEnables();
    RegisterManualWeapons();
    FirePlacementSlots(false);
}

// In sequence mode only the current slot of each sequence takes its enable.
void CBaseTower::ApplySlotEnables()
{
    if (!m_Properties.FiresWeaponsInSequence)
    {
        for (size_t index = 0; index < m_WeaponSlots.size(); ++index)
            ApplySlotEnable(*m_WeaponSlots[index], index);
        return;
    }
    const auto& sequences = m_Properties.FiringSequence;
    // This may run before the first Process, so the positions must exist here already. The
    // remainder below keeps an old position inside a shortened sequence without changing it.
    m_SequencePositions.resize(sequences.size(), 0);
    for (size_t k = 0; k < sequences.size(); ++k)
    {
        if (sequences[k].empty())
            continue;
        const uint32_t index = sequences[k][m_SequencePositions[k] % sequences[k].size()];
        if (CWeaponSlot* slot = GetWeaponSlot(index))
            ApplySlotEnable(*slot, index);
    }
}

void CBaseTower::FirePlacementSlots(bool /*refire*/)
{
    for (const uint32_t index : m_Properties.PlacementFiringSequence)
    {
        CWeaponSlot* slot = GetWeaponSlot(index);
        CWeapon* weapon = slot ? slot->GetWeapon() : nullptr;
        // The setting is a mask of target modes, and a weapon barred in the tower's present mode
        // does not fire.
        if (!weapon || (weapon->Settings.DisabledOnTargetModes & GetTargetMode()) != 0)
            continue;
        weapon->CurrentTarget = nullptr;
        weapon->Fire();
    }
}

void CBaseTower::RegisterManualWeapons()
{
    for (const auto& slot : m_WeaponSlots)
        if (CWeapon* weapon = slot->GetWeapon())
            weapon->RegisterManualWeapon();
}

bool CBaseTower::HasManualWeapon() const
{
    // Weapons in disabled slots count as well.
    return std::any_of(m_WeaponSlots.begin(), m_WeaponSlots.end(),
                       [](const auto& slot)
                       { return slot->GetWeapon() && slot->GetWeapon()->Settings.ManuallyFired; });
}

void CBaseTower::CollectSyncUpdate(SGameNetTick& tick)
{
    if (!m_TargetPositionChanged)
        return;
    // Clearing the flag sends each change once; of several changes between two calls only the last
    // position goes out.
    m_TargetPositionChanged = false;
    // Sent relative to the tower, so a target at (130, 80) for a tower at (100, 100) travels as
    // (30, -20).
    const CVec2 offset = m_TargetPosition - GetXY();
    tick.Towers.push_back({m_TowerId, offset.x, offset.y});
}

void CBaseTower::ProcessLifetime(float dt, bool roundRunning)
{
    if (!m_Active)
        return;
    // This countdown stands still between rounds, whereas the duration below runs on at all times.
    // Whichever ends first marks the tower as dying.
    if (m_HasLifetime && roundRunning)
    {
        m_LifetimeLeft -= dt;
        if (m_LifetimeLeft <= 0.0f)
            m_Dying = true;
    }
    if (m_Properties.FireWeaponAndDestroy)
        m_Dying = true;
    // A duration of 0 or less sets no limit.
    if (m_Properties.Duration > 0.0f)
    {
        m_TimeAlive += dt;
        if (m_TimeAlive >= m_Properties.Duration)
            m_Dying = true;
    }
}

// A second call starts the countdown afresh. A value of 0 or less ends the tower at its next step
// in a running round.
void CBaseTower::SetLifetime(float seconds)
{
    m_HasLifetime = true;
    m_LifetimeLeft = seconds;
}

void CBaseTower::SeedRandom(uint32_t seed)
{
    m_RandomSeed = seed;
    const auto state = static_cast<uint32_t>(seed % LehmerModulus);
    // The state must not be 0, since every later product would be 0 too; the seed 2147483647
    // leaves remainder 0 and starts from 1 instead.
    m_GeneratorState = state == 0 ? 1 : state;
}

void CBaseTower::SeedFromSource(uint32_t source)
{
    m_SeedBase = source;
    // The source is kept as given, while the generator starts from its reduced form, from 1 to
    // 2147483646.
    SeedRandom(SeedOfSource(source));
}

uint32_t CBaseTower::SeedOfSource(uint32_t source)
{
    const auto seed = static_cast<uint32_t>(source % LehmerModulus);
    return seed == 0 ? 1u : seed;
}

uint32_t CBaseTower::NextRandom()
{
    // The 64-bit multiplier makes the product 64 bits wide, so it cannot overflow before the
    // remainder is taken. As the modulus is prime, a nonzero state stays nonzero. From 1 the
    // values run 48271, then 182605794.
    m_GeneratorState = static_cast<uint32_t>(m_GeneratorState * LehmerMultiplier % LehmerModulus);
    return m_GeneratorState;
}

void CBaseTower::AddWeaponSlot(std::unique_ptr<CWeaponSlot> slot)
{
    // The order of adding fixes each slot's index, by which the tower's properties name it. The
    // slot must not be null, since the loops over the slots do not check.
    m_WeaponSlots.push_back(std::move(slot));
}

CWeaponSlot* CBaseTower::GetWeaponSlot(size_t index) const
{
    // Null beyond the end lets the callers skip an index in the properties that the tower has no
    // slot for.
    return index < m_WeaponSlots.size() ? m_WeaponSlots[index].get() : nullptr;
}

CWeaponSlot* CBaseTower::FindWeaponSlot(const CWeapon* weapon) const
{
    // Without this check a null weapon would match the first empty slot.
    if (!weapon)
        return nullptr;
    for (const auto& slot : m_WeaponSlots)
        if (slot->GetWeapon() == weapon)
            return slot.get();
    return nullptr;
}

int32_t CBaseTower::GetWeaponSlotIndex(const CWeaponSlot* slot) const
{
    // Compares addresses, so only this tower's own slots are found; any other gives -1.
    for (size_t i = 0; i < m_WeaponSlots.size(); ++i)
        if (m_WeaponSlots[i].get() == slot)
            return static_cast<int32_t>(i);
    return -1;
}
