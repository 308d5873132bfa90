/*
 * Gives a stat modifier to towers around a point and takes it back when the task ends. With a
 * non-zero PriorityLevel the modifier goes on each tower's modifier stack and its id is
 * remembered; with level 0 the tower is only marked dirty, and GivesAuraTo answers whether the
 * modifier reaches it. FireAt fixes the point, subscribes to tower events and searches once; later
 * events add, refresh or drop towers. m_Affected holds one entry with one counted reference per
 * tower, and End empties it before terminating.
 */
#include "Game/Objects/Weapons/WeaponTasks/TowerModifiers/ApplyTowerModifierTask.h"

#include "Game/Factories/DefinitionLimits.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/WeaponFactory.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Maps/PropManager.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskKeyReading.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskKinds.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Objects/CompoundSprite.h"
#include "Utilities/JSON/JSON_PropertyReader.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>

namespace
{
// The placement screen's value for a tower that is only being dragged.
constexpr float DraggedTowerValue = -9999.0f;
} // namespace

// The affected towers and subscriptions are not copied: their references and modifier ids belong
// to the source alone.
CApplyTowerModifierTask::CApplyTowerModifierTask(const CApplyTowerModifierTask& source)
    : CWeaponTask(source), CObserver<CTowerUpgradedEvent>(), CObserver<CTowerSpawnedEvent>(),
      CObserver<CTowerRemovedEvent>(), CObserver<CTowerMovedEvent>(), Duration(source.Duration),
      PersistCount(source.PersistCount), ApplyToOwnTower(source.ApplyToOwnTower),
      CanApplyToOwnTower(source.CanApplyToOwnTower),
      ModifyNewlySpawnedTowers(source.ModifyNewlySpawnedTowers),
      ModifyMovingTowers(source.ModifyMovingTowers), Range(source.Range), Area(source.Area),
      UseArea(source.UseArea), TerminateOnUserUpgrade(source.TerminateOnUserUpgrade),
      TerminateOnUserTargetChange(source.TerminateOnUserTargetChange), Modifier(source.Modifier),
      PriorityLevel(source.PriorityLevel), TowerFilter(source.TowerFilter),
      TargetIsWeaponTaskOrigin(source.TargetIsWeaponTaskOrigin),
      ReplacesPriorityLevel(source.ReplacesPriorityLevel), m_Elapsed(source.m_Elapsed),
      m_RememberedTargetMode(source.m_RememberedTargetMode)
{
}

CApplyTowerModifierTask::~CApplyTowerModifierTask()
{
    // Only references are given back here; taking modifiers off the towers is the work of
    // RemoveFrom.
    for (const SAffectedTower& entry : m_Affected)
        entry.Tower->RemoveReference();
}

CSprite* CApplyTowerModifierTask::GetSkinnedSprite()
{
    return Modifier.Display.get();
}

std::unique_ptr<CWeaponTask> CApplyTowerModifierTask::Clone() const
{
    return std::make_unique<CApplyTowerModifierTask>(*this);
}

void CApplyTowerModifierTask::ReadKeys(const SWeaponTaskReadContext& context)
{
    JSON_PropertyReader& reader = *context.Reader;
    const bool hasRange = ReadScaledTaskKey(context, Range, "Range", false);
    // Range wins: when it is present Area is not even read. With neither key the earlier shape
    // stays.
    if (hasRange)
        UseArea = false;
    else if (ReadTaskPairKey(context, Area, "Area"))
        UseArea = true;
    reader.Read(PriorityLevel, "PriorityLevel");
    reader.Read(TerminateOnUserUpgrade, "TerminateOnUserUpgrade");
    reader.ReadIfPresent(TerminateOnUserTargetChange, "TerminateOnUserTargetChange");
    reader.ReadIfPresent(Duration, "Duration");
    reader.ReadIfPresent(ApplyToOwnTower, "ApplyToUserTower");
    // -1 means no limit, because ApplyTo stops only at 0 and counts down only from positive
    // values.
    reader.ReadWithinIfPresent(PersistCount, "NumPersists", -1, MaxPersistCount);
    reader.ReadIfPresent(ModifyNewlySpawnedTowers, "ModifyNewlySpawnedTowers");
    reader.ReadIfPresent(ModifyMovingTowers, "ModifyMovingTowers");
    reader.ReadIfPresent(TargetIsWeaponTaskOrigin, "TargetIsWeaponTaskOrigin");
    reader.ReadIfPresent(CanApplyToOwnTower, "CanApplyToUserTower");
    reader.ReadIfPresent(ReplacesPriorityLevel, "ReplacesPriorityLevel");
    if (context.Mode == eTaskReadMode::Replace)
        Modifier = CTowerStatModifier();
    const json_spirit::mObject* object =
        context.Mode == eTaskReadMode::Adjust ? reader.AdjustmentObject : reader.PropertyObject;
    if (object)
        CTowerFactory::ReadStatModifier(*object, Modifier, nullptr, context.Factory->GetTextureManager(),
                                        context.Definition);
    ReadTaskTargetingFilter(context, TowerFilter);
}

void CApplyTowerModifierTask::FireAt(CPuffet* /*target*/, CVec2 position, CVec2 /*direction*/)
{
    if (CWeapon* weapon = GetWeapon(); weapon && weapon->GetTower())
        SetTower(weapon->GetTower());
    CBaseTower* own = GetTower();
    if (TerminateOnUserTargetChange && own)
        m_RememberedTargetMode = own->GetTargetMode();
    if (!TargetIsWeaponTaskOrigin && !own)
    {
        SKY_LOG("A tower modifier fired without a tower has no place to act from; it ends");
        Terminate();
        return;
    }
    SetXY(TargetIsWeaponTaskOrigin ? position : own->GetXY());
    Subscribe();
    // This uses up one of PersistCount too: with 3, two are left for the towers found by the
    // search.
    if (ApplyToOwnTower && own)
        ApplyTo(own);
    SearchTowers();
}

void CApplyTowerModifierTask::Subscribe()
{
    CGameSystemPointers* registry = GetSystemPointers();
    CEventManager* events = registry ? registry->m_pEventManager : nullptr;
    if (!events)
        return;
    if (TerminateOnUserUpgrade)
        CObserver<CTowerUpgradedEvent>::Subscribe(events);
    if (ModifyNewlySpawnedTowers)
        CObserver<CTowerSpawnedEvent>::Subscribe(events);
    // Moves and removals are followed whatever the settings, since m_Affected holds pointers to
    // towers that can leave the map.
    CObserver<CTowerMovedEvent>::Subscribe(events);
    CObserver<CTowerRemovedEvent>::Subscribe(events);
}

void CApplyTowerModifierTask::SearchTowers()
{
    CGameSystemPointers* registry = GetSystemPointers();
    CTowerManager* towers = registry ? registry->m_pTowerManager : nullptr;
    if (!towers)
        return;
    std::vector<CBaseTower*> found;
    // The filter belongs to the manager and is shared, so it is set just for this query and
    // cleared before anything is applied.
    CTowerTargetingFilter& filter = towers->GetTowerFilter();
    filter = TowerFilter;
    if (UseArea)
        towers->GetTowersInRect(found, GetX(), GetY(), Area.x, Area.y);
    else
        towers->GetTowersInRange(found, GetX(), GetY(), m_ModifierStack.ModifyTargetRange(Range));
    filter.Clear();
    for (CBaseTower* tower : found)
    {
        if (PersistCount == 0)
            return;
        if (tower != GetTower())
            ApplyWithChildren(tower);
    }
}

void CApplyTowerModifierTask::ApplyWithChildren(CBaseTower* tower)
{
    ApplyTo(tower);
    // A copy: sub-tasks fired by ApplyTo may change the list.
    const std::vector<CBaseTower*> children = tower->GetChildTowers();
    // Each child spends a count as well: with PersistCount 2, a tower with three children leaves
    // enough for the first child only.
    for (CBaseTower* child : children)
        ApplyTo(child);
}

std::vector<CApplyTowerModifierTask::SAffectedTower>::iterator
CApplyTowerModifierTask::FindEntry(const CBaseTower* tower)
{
    return std::find_if(m_Affected.begin(), m_Affected.end(),
                        [tower](const SAffectedTower& entry) { return entry.Tower == tower; });
}

bool CApplyTowerModifierTask::HasEntry(const CBaseTower* tower) const
{
    return std::any_of(m_Affected.begin(), m_Affected.end(),
                       [tower](const SAffectedTower& entry) { return entry.Tower == tower; });
}

void CApplyTowerModifierTask::DropEntry(std::vector<SAffectedTower>::iterator entry)
{
    // The pointer is saved first because erase invalidates the iterator, and the reference goes
    // last because the tower may not outlive it.
    CBaseTower* tower = entry->Tower;
    m_Affected.erase(entry);
    tower->RemoveReference();
}

void CApplyTowerModifierTask::MarkAuraDirty(CBaseTower& tower) const
{
    tower.m_ModifiersDirty = true;
    // Children are marked too, because an aircraft takes the aura through its parent in
    // GivesAuraTo.
    for (CBaseTower* child : tower.GetChildTowers())
        child->m_ModifiersDirty = true;
}

void CApplyTowerModifierTask::ApplyTo(CBaseTower* tower)
{
    if (PersistCount == 0 || !tower)
        return;
    auto entry = FindEntry(tower);
    // A tower reached again keeps its single entry and reference; only another application is
    // added to it.
    if (entry == m_Affected.end())
    {
        tower->AddReference();
        entry = m_Affected.insert(m_Affected.end(), SAffectedTower{tower, {}});
    }
    if (PriorityLevel != 0)
    {
        CModifierStack& stack = tower->GetModifierStack();
        // Clearing must come before adding, or the new modifier would go with the rest of the
        // level.
        if (ReplacesPriorityLevel)
            stack.ClearLevel(PriorityLevel);
        entry->Applications.emplace_back(PriorityLevel, stack.AddModifier(Modifier, PriorityLevel));
    }
    else
    {
        MarkAuraDirty(*tower);
        // Only a placeholder that marks the application; RemoveFrom does not read it at level 0.
        entry->Applications.emplace_back(0u, 0u);
    }
    FireSubTasksAt(tower->GetXY());
    if (PersistCount > 0)
        --PersistCount;
}

void CApplyTowerModifierTask::FireSubTasksAt(CVec2 point)
{
    for (std::unique_ptr<CWeaponTask>& child : MakeChildTasks(*this))
        LaunchChildTask(*this, std::move(child), nullptr, point, {1.0f, 0.0f});
}

void CApplyTowerModifierTask::RemoveFrom(CBaseTower* tower)
{
    const auto found = FindEntry(tower);
    if (found == m_Affected.end())
        return;
    // The tower is touched before DropEntry, which may release the last reference to it.
    if (PriorityLevel != 0)
        for (const auto& [level, id] : found->Applications)
            tower->GetModifierStack().RemoveModifier(level, id);
    else
        MarkAuraDirty(*tower);
    DropEntry(found);
}

void CApplyTowerModifierTask::RemoveFromAll()
{
    while (!m_Affected.empty())
        RemoveFrom(m_Affected.front().Tower);
}

bool CApplyTowerModifierTask::Covers(const CBaseTower* tower) const
{
    if (!tower)
        return false;
    if (tower == GetTower() && ApplyToOwnTower)
        return true;
    // An aircraft is where its parent tower stands.
    const CBaseTower* standing =
        tower->m_Properties.IsAircraft && tower->GetParentTower() ? tower->GetParentTower() : tower;
    const float dx = standing->GetX() - GetX();
    const float dy = standing->GetY() - GetY();
    // Area holds full sides: (100, 60) reaches 50 to either side and 30 up or down, edges
    // included.
    if (UseArea)
        return std::fabs(dx) <= Area.x * 0.5f && std::fabs(dy) <= Area.y * 0.5f;
    const float radius = m_ModifierStack.ModifyTargetRange(Range);
    // Squares are compared, so no root is needed: with radius 50, offsets 30 and 40 give 2500
    // against 2500, which is still inside.
    return dx * dx + dy * dy <= radius * radius;
}

bool CApplyTowerModifierTask::GivesAuraTo(const CBaseTower& tower) const
{
    // At other levels the tower's own stack already carries the modifier, so there is no aura to
    // report.
    if (IsTerminated() || PriorityLevel != 0)
        return false;
    const CBaseTower* covered =
        tower.m_Properties.IsAircraft && tower.GetParentTower() ? tower.GetParentTower() : &tower;
    // An entry alone is not enough: a tower that has since moved out of reach gets no aura even
    // while its entry remains. For an aircraft, its own entry or its parent's will do.
    return (HasEntry(covered) || HasEntry(&tower)) && Covers(covered);
}

bool CApplyTowerModifierTask::PassesFilter(CBaseTower* tower)
{
    return TowerFilter.Passes(tower);
}

void CApplyTowerModifierTask::End()
{
    // The modifiers must come off first, while m_Affected still holds their ids.
    RemoveFromAll();
    Terminate();
}

void CApplyTowerModifierTask::Process(const GameTime& time)
{
    if (IsTerminated())
        return;
    // A Duration of 0 or less sets no time limit.
    if (Duration > 0.0f)
    {
        m_Elapsed += time.deltaSeconds;
        if (m_Elapsed >= Duration)
        {
            End();
            return;
        }
    }
    if (TerminateOnUserTargetChange && GetTower() && GetTower()->GetTargetMode() != m_RememberedTargetMode)
        End();
}

void CApplyTowerModifierTask::HandleEvent(CTowerUpgradedEvent* event)
{
    if (!IsTerminated() && TerminateOnUserUpgrade && event->Tower == GetTower())
        End();
}

void CApplyTowerModifierTask::HandleEvent(CTowerSpawnedEvent* event)
{
    CBaseTower* tower = event->Tower;
    if (IsTerminated() || !tower || tower == GetTower())
        return;
    if (Covers(tower) && PassesFilter(tower))
    {
        // Removing first keeps a tower that already has the modifier from getting it twice.
        // Removal gives no count back, so applying again spends another.
        RemoveFrom(tower);
        ApplyTo(tower);
    }
}

void CApplyTowerModifierTask::HandleEvent(CTowerRemovedEvent* event)
{
    if (IsTerminated())
        return;
    if (event->Tower == GetTower())
    {
        End();
        return;
    }
    // A removed tower just loses its entry and reference; its modifier stack is left as it is.
    if (const auto found = FindEntry(event->Tower); found != m_Affected.end())
        DropEntry(found);
    if (TargetIsWeaponTaskOrigin && m_Affected.empty())
        Terminate();
}

void CApplyTowerModifierTask::HandleEvent(CTowerMovedEvent* event)
{
    CBaseTower* tower = event->Tower;
    if (IsTerminated() || !tower || tower == GetTower())
        return;
    // Setting down is handled even without ModifyMovingTowers, which governs only the other moves.
    if (event->Placed)
    {
        HandleTowerSetDown(*event);
        return;
    }
    if (!ModifyMovingTowers)
        return;
    // Removal comes before the test, so a tower that moved out of reach loses the modifier and one
    // still inside gets it anew.
    RemoveFrom(tower);
    if (Covers(tower) && PassesFilter(tower))
        ApplyTo(tower);
}

void CApplyTowerModifierTask::HandleTowerSetDown(const CTowerMovedEvent& event)
{
    CGameSystemPointers* registry = GetSystemPointers();
    CBaseTower* tower = event.Tower;
    const bool crucibleActive =
        registry && registry->m_pGameRules && registry->m_pGameRules->WaterToCrucible && registry->m_pMap;
    // Goes on only for a tower still flagged as on the plinth that the map no longer finds in the
    // crucible and that this task has modified.
    if (!crucibleActive || !tower->m_OnCruciblePlinth ||
        registry->m_pMap->IsTowerInCrucible(tower, nullptr) || !HasEntry(tower))
        return;
    RemoveFrom(tower);
    tower->m_OnCruciblePlinth = false;
    for (CBaseTower* child : tower->GetChildTowers())
    {
        RemoveFrom(child);
        child->m_OnCruciblePlinth = false;
    }
    const CGameProfile* game = registry->m_pGameProfile;
    // A tower that is still being dragged carries -9999 as its value, so it clears no plinth.
    if (game && game->m_GameType == TheCrucibleGame && event.Value != DraggedTowerValue)
        registry->m_pMap->GetProps().ClearCruciblePlinth(event.Value);
}
