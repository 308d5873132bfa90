/*
 * Owns a game's towers from the moment they are queued until they are deleted. A tower can wait in
 * m_Timed for its build time or in m_Deferred for a request to add it; Add then moves it into
 * Objects, the live list, and m_AllTowers, which keeps it until its reference count reaches zero.
 * Process drives this once per frame: due towers join, live ones run, dying ones leave, released
 * ones are deleted, deferred ones join, and the list is sorted again for drawing. Towers in
 * m_Pending are only drawn and kept up to date with auras, not owned. The rest answers questions
 * about these lists: picking, overlap, prices, upgrades, experience and the merging of auras.
 */
#include "Game/Managers/TowerManager.h"

#include "BaseApplication/GameTime.h"
#include "BaseApplication/Input.h"
#include "Events/EventManager.h"
#include "Game/Events/CoopRecords.h"
#include "Game/Events/PopupEvents.h"
#include "Game/Events/TowerEvents.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Factories/Vocabulary/WeaponVocabulary.h"
#include "Game/Managers/AircraftManager.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/UI/Spinner.h"
#include "Game/Objects/Weapons/StatModifiers/TowerStatModifier.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponSlot.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskManager.h"
#include "Game/Objects/Weapons/WeaponTasks/TowerModifiers/ApplyTowerModifierTask.h"
#include "Game/Profile/GameProfile.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Graphics/Management/TextureManager.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace
{
constexpr const char* BuildingAnimationSheet = "in_game_hud";
constexpr const char* BuildingAnimationFrame = "building_animation";
constexpr float TowerPickMargin = 20.0f;
constexpr float SharedExperienceFactorLate = 0.3f;
constexpr int32_t SharedExperienceLateRound = 70;
// Tip flags: bit n asks for tip n.
constexpr uint32_t ManualWeaponTip = 0x100;
constexpr uint32_t SubmergeTip = 0x8000;

// Picks the types that IsDrawnBefore puts beneath all other towers, wherever they stand.
bool IsWaterPlatform(const CBaseTower* tower)
{
    const uint64_t type = tower->m_TowerType;
    return type == TowerType::PortableLake || type == TowerType::PortableLakePro ||
           type == TowerType::Pontoon || type == TowerType::PontoonPro;
}

// Left squared to save the root, so callers compare it with a squared radius.
float SquaredDistance(float ax, float ay, float bx, float by)
{
    const float dx = ax - bx;
    const float dy = ay - by;
    return dx * dx + dy * dy;
}

// Whether a circle touches the segment from a to b.
bool CircleTouchesSegment(float cx, float cy, float radius, float ax, float ay, float bx, float by)
{
    const float sx = bx - ax;
    const float sy = by - ay;
    const float lengthSquared = sx * sx + sy * sy;
    // The projection of the centre on the segment, 0 at a and 1 at b; a segment of no length uses
    // a. For (0,0) to (10,0) and a centre at (13,4), t is 1.3, clamped to 1: the nearest point is
    // (10,0), the squared distance 25, and a radius of 5 just touches.
    float t = lengthSquared > 0.0f ? ((cx - ax) * sx + (cy - ay) * sy) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    return SquaredDistance(cx, cy, ax + t * sx, ay + t * sy) <= radius * radius;
}

// Left and Top are the smallest coordinates. Width and Height must not be negative, since
// std::clamp needs its lower bound not to exceed its upper one.
struct SFootprintRect
{
    float Left, Top, Width, Height;
};

SFootprintRect PlacementRectOf(const CBaseTower& tower)
{
    SFootprintRect rect{};
    tower.GetPlacementRect(rect.Left, rect.Top, rect.Width, rect.Height);
    return rect;
}

// Measures from the centre to the nearest point of the rectangle; a centre inside gives distance
// 0. Mere contact is no overlap, unlike in CircleTouchesSegment.
bool CircleOverlapsRect(float cx, float cy, float radius, const SFootprintRect& rect)
{
    const float nearestX = std::clamp(cx, rect.Left, rect.Left + rect.Width);
    const float nearestY = std::clamp(cy, rect.Top, rect.Top + rect.Height);
    return SquaredDistance(cx, cy, nearestX, nearestY) < radius * radius;
}

// The price transform a tower's modifier stack applies to a cost.
SCostTransform CostTransformOf(const CBaseTower& tower)
{
    const CModifierStack& stack = tower.GetModifierStack();
    // Probes the stack at two costs to recover a factor and an addend, which holds only while
    // ModifyCost is linear. If it turned c into 0.85c + 10, cost 0 would give 10 and cost 1 would
    // give 10.85, so the factor is 0.85.
    const float addend = stack.ModifyCost(0.0f);
    return {stack.ModifyCost(1.0f) - addend, addend};
}
} // namespace

// Deletes towers whatever references remain. Timed and deferred towers are not in m_AllTowers
// until Add puts them there, so no tower is deleted twice; those in m_Pending are left to their
// owner.
CTowerManager::~CTowerManager()
{
    ClearTimed();
    for (CBaseTower* tower : m_Deferred)
        delete tower;
    for (CBaseTower* tower : m_AllTowers)
        delete tower;
    m_AllTowers.clear();
    Objects.clear();
}

// Towers come and go during play (timed towers, towers that leave after their pops): their news
// is delivered from the stack.
void CTowerManager::SendTowerEvent(CBaseTowerEvent&& event) const
{
    if (CEventManager* events = SystemPointers ? SystemPointers->m_pEventManager : nullptr)
        events->SendEvent(event);
}

int32_t CTowerManager::LocalPlayer() const
{
    const CGameProfile* game = SystemPointers ? SystemPointers->m_pGameProfile : nullptr;
    // Without a profile the local player is slot 0.
    return game ? game->m_LocalPlayerIndex : 0;
}

// Takes the manager's own reference, given back when the tower leaves Objects. A tower may be
// added only once, or m_AllTowers would delete it twice. The event goes last, so listeners already
// find the tower in the live list. The draw order is not restored here; that is up to SortTowers.
void CTowerManager::Add(CBaseTower* tower)
{
    if (!tower)
        return;
    Objects.push_back(tower);
    m_AllTowers.push_back(tower);
    tower->AddReference();
    tower->OnAddedToManager();
    SendTowerEvent(CTowerSpawnedEvent(tower));
}

// Towers queued elsewhere go too: a tower queued for the next game would otherwise appear in it.
void CTowerManager::Clear()
{
    // Gives back only the manager's reference: a tower still held elsewhere stays in m_AllTowers
    // and is deleted by a later pass. No removal events are sent.
    for (CBaseTower* tower : Objects)
        tower->RemoveReference();
    Objects.clear();
    m_Pending.clear();
    ClearTimed();
    for (CBaseTower* tower : m_Deferred)
        delete tower;
    m_Deferred.clear();
    m_AddDeferred = false;
    // A parent held only by a child deleted in the same pass goes in the next.
    while (DeleteReleasedTowers())
    {
    }
}

void CTowerManager::Process(const GameTime& time)
{
    // Timed towers come first so that a tower that is due also runs in this same pass, while
    // deferred ones, added after the live loop, first run in the next.
    bool added = ProcessTimedTowers(time);
    ProcessLiveTowers(time);
    DeleteReleasedTowers();
    // The call stands on the left so that it runs even when a timed tower was already added; the
    // other way round, || would skip it.
    added = AddDeferredTowers() || added;
    // Pending towers are not in Objects, so the live loop does not refresh their auras.
    for (CBaseTower* tower : m_Pending)
        if (tower->m_ModifiersDirty)
            RefreshAuraLevel(*tower);
    if (added)
        SortTowers();
}

// Due towers join the live list; towers that died while waiting are deleted unseen (their
// waiting aircraft, marked dying with them, go from the aircraft manager's list in its turn).
bool CTowerManager::ProcessTimedTowers(const GameTime& time)
{
    const CGameProfile* game = SystemPointers ? SystemPointers->m_pGameProfile : nullptr;
    bool added = false;
    for (size_t i = 0; i < m_Timed.size();)
    {
        // A copy, because erasing the element would leave a reference to it invalid while the
        // tower is still needed below.
        const STimedTower entry = m_Timed[i];
        // A negative time never falls due: such a tower waits until RemoveTimed takes it or it
        // dies. A time of 12.5 is due in the first pass with m_TimePlayed at 12.5 or more.
        if (game && entry.Time >= 0.0f && entry.Time <= game->m_TimePlayed)
        {
            // Erased before it is added, so the tower is not in both lists when its spawn event
            // goes out.
            m_Timed.erase(m_Timed.begin() + static_cast<std::ptrdiff_t>(i));
            AddBuiltTower(*entry.Tower);
            added = true;
        }
        else if (entry.Tower->IsDying())
        {
            m_Timed.erase(m_Timed.begin() + static_cast<std::ptrdiff_t>(i));
            DropDyingTimedTower(entry);
        }
        else
        {
            entry.Tower->ProcessBuildingAnimation(time);
            ++i;
        }
    }
    return added;
}

// Brings a finished tower into play together with those of its children that wait in the aircraft
// manager's timed list. RemoveTimed returns false for a child that is not waiting there, so a
// child already live is not added a second time. The aircraft manager itself stops before this
// step.
void CTowerManager::AddBuiltTower(CBaseTower& tower)
{
    tower.SetBuildingAnimation(nullptr);
    Add(&tower);
    CTowerManager* aircraftManager = SystemPointers ? SystemPointers->m_pAircraftManager : nullptr;
    if (!aircraftManager || aircraftManager == this)
        return;
    for (CBaseTower* child : tower.GetChildTowers())
        if (aircraftManager->RemoveTimed(child))
            aircraftManager->Add(child);
}

// Deletes directly, since a timed tower has no entry in m_AllTowers. The event must go out first,
// while the pointer is still valid for listeners.
void CTowerManager::DropDyingTimedTower(const STimedTower& entry)
{
    SendTowerEvent(CTowerRemovedEvent(entry.Tower));
    entry.Tower->ReleaseChildTowers();
    delete entry.Tower;
}

void CTowerManager::ProcessLiveTowers(const GameTime& time)
{
    // Walks by index because an index survives Objects growing during a call made here, where an
    // iterator might not.
    for (size_t i = 0; i < Objects.size();)
    {
        CBaseTower* tower = Objects[i];
        // Done before the tower runs, so that it acts on its current auras.
        if (tower->m_ModifiersDirty)
            RefreshAuraLevel(*tower);
        tower->Process(time);
        if (!tower->IsDying())
        {
            ++i;
            continue;
        }
        // Sent while the manager still holds its reference. The tower then only leaves the live
        // list; DeleteReleasedTowers deletes it once nobody else refers to it.
        SendTowerEvent(CTowerRemovedEvent(tower));
        tower->RemoveReference();
        tower->ReleaseChildTowers();
        Objects.erase(Objects.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Makes one pass over the owned towers and tells whether any was deleted, which Clear uses to
// repeat until nothing more goes. Process makes a single pass, so a parent freed by its child's
// deletion may wait for the next frame.
bool CTowerManager::DeleteReleasedTowers()
{
    return std::erase_if(m_AllTowers,
                         [this](CBaseTower* tower)
                         {
                             if (tower->GetReferenceCount() >= 1)
                                 return false;
                             // Draw follows this pointer, so it must not outlive the tower.
                             if (tower == m_pHighlighted)
                                 m_pHighlighted = nullptr;
                             delete tower;
                             return true;
                         }) != 0;
}

bool CTowerManager::AddDeferredTowers()
{
    // The request is used up even when the queue is empty; it does not carry over to towers queued
    // later.
    const bool addNow = m_AddDeferred;
    m_AddDeferred = false;
    for (CBaseTower* tower : m_Deferred)
        if (tower->m_ModifiersDirty)
            RefreshAuraLevel(*tower);
    if (!addNow || m_Deferred.empty())
        return false;
    // Add sends events, and a listener may queue another tower. Swapping the queue out keeps this
    // loop valid and leaves such a tower for a later request.
    std::vector<CBaseTower*> adding;
    adding.swap(m_Deferred);
    for (CBaseTower* tower : adding)
        Add(tower);
    return true;
}

void CTowerManager::Draw()
{
    // All ranges are drawn before any live tower, so that none covers a tower. The highlighted
    // tower is drawn a second time to bring it above its neighbours, and pending towers with their
    // ranges come on top.
    for (CBaseTower* tower : Objects)
        if (tower->m_ShowRange)
            tower->DrawRange();
    for (CBaseTower* tower : Objects)
        tower->Draw(true);
    for (const STimedTower& entry : m_Timed)
        entry.Tower->Draw(true);
    if (m_pHighlighted)
        m_pHighlighted->Draw(true);
    for (CBaseTower* tower : m_Pending)
    {
        tower->DrawRange();
        tower->Draw(true);
    }
}

// Takes neither a reference nor ownership: the tower must be taken out with RemovePending before
// it is deleted, because Process and Draw follow the pointer.
void CTowerManager::AddPending(CBaseTower* tower)
{
    if (tower)
        m_Pending.push_back(tower);
}

void CTowerManager::RemovePending(CBaseTower* tower)
{
    const auto found = std::find(m_Pending.begin(), m_Pending.end(), tower);
    if (found != m_Pending.end())
        m_Pending.erase(found);
}

// Takes ownership: a tower still queued at Clear or destruction is deleted there.
void CTowerManager::AddDeferred(CBaseTower* tower)
{
    if (tower)
        m_Deferred.push_back(tower);
}

// Takes ownership until the tower is due or RemoveTimed hands it back. For a tower with children
// the first child shows the animation in its place.
void CTowerManager::AddTimed(CBaseTower* tower, float time)
{
    if (!tower)
        return;
    if (m_ShowsBuildingAnimations)
        GiveBuildingAnimation(tower->GetChildTowers().empty() ? *tower : *tower->GetChildTowers().front());
    m_Timed.push_back({time, tower});
}

void CTowerManager::GiveBuildingAnimation(CBaseTower& tower) const
{
    CTextureManager* textures = SystemPointers ? SystemPointers->m_pTextureManager : nullptr;
    SSpriteInfo* frame =
        textures ? textures->GetSpriteInfoPtr(BuildingAnimationSheet, BuildingAnimationFrame) : nullptr;
    // Without the sprite the tower waits just the same, only with no animation.
    if (frame)
        tower.SetBuildingAnimation(
            std::make_unique<CSpinner>(frame, CSpinner::DefaultStepInterval, CSpinner::DefaultStepAngle));
}

// Hands ownership back to the caller. For a tower that is not waiting it returns false without
// touching the pointer.
bool CTowerManager::RemoveTimed(CBaseTower* tower)
{
    if (std::erase_if(m_Timed, [tower](const STimedTower& entry) { return entry.Tower == tower; }) == 0)
        return false;
    tower->SetBuildingAnimation(nullptr);
    return true;
}

void CTowerManager::ClearTimed()
{
    for (const STimedTower& entry : m_Timed)
        delete entry.Tower;
    m_Timed.clear();
}

// Water platforms come first, then towers by rising Y, so a tower lower on the screen covers the
// one behind it. A pontoon at Y 400 is still drawn before another kind of tower at Y 100.
bool CTowerManager::IsDrawnBefore(const CBaseTower* a, const CBaseTower* b)
{
    const bool aWater = IsWaterPlatform(a);
    if (aWater != IsWaterPlatform(b))
        return aWater;
    return a->GetY() < b->GetY();
}

void CTowerManager::SortTowers()
{
    // Stable, so towers with equal Y keep their order and do not swap places on screen from one
    // sort to the next.
    std::stable_sort(Objects.begin(), Objects.end(), IsDrawnBefore);
}

void CTowerManager::HideAllRanges()
{
    for (CBaseTower* tower : Objects)
        tower->m_ShowRange = false;
}

// Searches live towers only; waiting ones are found by FindTimedTowerById, and pending or deferred
// ones by neither.
CBaseTower* CTowerManager::FindTowerById(int32_t id) const
{
    for (CBaseTower* tower : Objects)
        if (tower->GetTowerId() == id)
            return tower;
    return nullptr;
}

CBaseTower* CTowerManager::FindTimedTowerById(int32_t id) const
{
    for (const STimedTower& entry : m_Timed)
        if (entry.Tower->GetTowerId() == id)
            return entry.Tower;
    return nullptr;
}

// Of all towers hit, returns the one whose centre is nearest, since margins let neighbouring
// towers share a point. On a tie the earlier one in the list wins.
CBaseTower* CTowerManager::GetTowerAtPoint(bool includeShowingRange, bool localOnly, float x, float y) const
{
    const int32_t local = LocalPlayer();
    CBaseTower* best = nullptr;
    float bestDistance = 1e37f;
    for (CBaseTower* tower : Objects)
    {
        if ((tower->m_ShowRange && !includeShowingRange) || (localOnly && tower->m_PlayerSlot != local))
            continue;
        float distance = 0.0f;
        if (HitTestTower(*tower, distance, x, y, 1.0f, TowerPickMargin) && distance < bestDistance)
        {
            best = tower;
            bestDistance = distance;
        }
    }
    return best;
}

// Writes squaredDistance only on a hit, and measures it to the centre for both shapes so that
// GetTowerAtPoint can compare them. The scale affects round footprints only.
bool CTowerManager::HitTestTower(const CBaseTower& tower, float& squaredDistance, float x, float y,
                                 float scale, float margin)
{
    const float distance = SquaredDistance(x, y, tower.GetX(), tower.GetY());
    bool hit = false;
    if (tower.m_Properties.UseRadiusPlacement)
    {
        // A radius of 30 at scale 1 with a margin of 20 reaches 50, so a point 30 across and 40
        // down still hits.
        const float reach = tower.m_Properties.PlacementRadius * scale + margin;
        hit = distance <= reach * reach;
    }
    else
    {
        const SFootprintRect r = PlacementRectOf(tower);
        const float right = r.Left + r.Width;
        const float bottom = r.Top + r.Height;
        // Hits inside the rectangle or within the margin of an edge, which rounds the corners.
        // With a margin of 20, a point 15 beyond one edge hits, but one 15 beyond two edges at a
        // corner misses, as 450 exceeds 400.
        hit = (r.Left < x && x < right && r.Top < y && y < bottom) ||
              CircleTouchesSegment(x, y, margin, r.Left, r.Top, right, r.Top) ||
              CircleTouchesSegment(x, y, margin, r.Left, r.Top, r.Left, bottom) ||
              CircleTouchesSegment(x, y, margin, right, r.Top, right, bottom) ||
              CircleTouchesSegment(x, y, margin, r.Left, bottom, right, bottom);
    }
    if (hit)
        squaredDistance = distance;
    return hit;
}

// Every comparison is strict, so towers may stand edge to edge: radii of 20 and 30 with centres
// exactly 50 apart do not overlap.
bool CTowerManager::FootprintsOverlap(const CBaseTower& a, const CBaseTower& b)
{
    const bool aRound = a.m_Properties.UseRadiusPlacement;
    const bool bRound = b.m_Properties.UseRadiusPlacement;
    if (aRound && bRound)
    {
        const float reach = a.m_Properties.PlacementRadius + b.m_Properties.PlacementRadius;
        return SquaredDistance(a.GetX(), a.GetY(), b.GetX(), b.GetY()) < reach * reach;
    }
    if (aRound != bRound)
    {
        const CBaseTower& round = aRound ? a : b;
        return CircleOverlapsRect(round.GetX(), round.GetY(), round.m_Properties.PlacementRadius,
                                  PlacementRectOf(aRound ? b : a));
    }
    const SFootprintRect ra = PlacementRectOf(a);
    const SFootprintRect rb = PlacementRectOf(b);
    return ra.Left < rb.Left + rb.Width && rb.Left < ra.Left + ra.Width && ra.Top < rb.Top + rb.Height &&
           rb.Top < ra.Top + ra.Height;
}

bool CTowerManager::OverlapsAnyTower(const CBaseTower& tower) const
{
    // This exempts only the tower being tested. As an obstacle, a tower that can stand on the path
    // still blocks others unless CanBeOverlapped is set.
    if (tower.m_Properties.CanBePlacedOnPath)
        return false;
    const auto blocks = [&tower](const CBaseTower* other)
    { return other != &tower && !other->m_Properties.CanBeOverlapped && FootprintsOverlap(tower, *other); };
    // Timed towers count too, because their ground is already taken while they are being built.
    return std::any_of(Objects.begin(), Objects.end(), blocks) ||
           std::any_of(m_Timed.begin(), m_Timed.end(), [&](const STimedTower& e) { return blocks(e.Tower); });
}

// Tests centres, not footprints, and a centre exactly at the radius is out. Results are appended,
// so the caller clears the list if it needs to.
void CTowerManager::GetTowersInRange(std::vector<CBaseTower*>& out, float x, float y, float radius) const
{
    for (CBaseTower* tower : Objects)
        if (m_TowerFilter.Passes(tower) &&
            SquaredDistance(x, y, tower->GetX(), tower->GetY()) < radius * radius)
            out.push_back(tower);
}

void CTowerManager::GetTowersInRect(std::vector<CBaseTower*>& out, float x, float y, float width,
                                    float height) const
{
    // The point is the middle of the rectangle and its edges count: x 200 with width 100 takes
    // centres from 150 to 250.
    for (CBaseTower* tower : Objects)
        if (m_TowerFilter.Passes(tower) && std::fabs(tower->GetX() - x) <= width * 0.5f &&
            std::fabs(tower->GetY() - y) <= height * 0.5f)
            out.push_back(tower);
}

void CTowerManager::GetTowersByMoneySpent(std::vector<CBaseTower*>& out) const
{
    // Replaces what the list held, unlike the range queries. Towers with equal spending come in no
    // fixed order.
    out = Objects;
    std::sort(out.begin(), out.end(),
              [](const CBaseTower* a, const CBaseTower* b) { return a->m_MoneySpent > b->m_MoneySpent; });
}

// Children are left out, so a tower with its children counts as one; CountTowersOfType does count
// them.
uint32_t CTowerManager::CountPlacedTowers() const
{
    return static_cast<uint32_t>(std::count_if(
        Objects.begin(), Objects.end(),
        [](const CBaseTower* tower) { return tower->GetReferenceCount() > 0 && !tower->GetParentTower(); }));
}

uint32_t CTowerManager::CountTowersOfType(uint64_t type) const
{
    return static_cast<uint32_t>(std::count_if(Objects.begin(), Objects.end(),
                                               [type](const CBaseTower* tower) {
                                                   return tower->GetReferenceCount() > 0 &&
                                                          tower->m_TowerType == type;
                                               }));
}

// Returns -1 when the definition or the rules are missing, so callers must check before using it
// as an amount.
int32_t CTowerManager::GetTowerPrice(const CBaseTower& tower) const
{
    CTowerFactory* factory = SystemPointers ? SystemPointers->m_pTowerFactory : nullptr;
    const STowerInfo* info = factory ? factory->GetTowerInfo(tower.m_TowerType) : nullptr;
    const CGameRules* rules = SystemPointers ? SystemPointers->m_pGameRules : nullptr;
    if (!info || !rules)
        return -1;
    return rules->GetTowerPrice(tower.m_TowerType, info->BaseCost, CostTransformOf(tower));
}

int32_t CTowerManager::GetUpgradePrice(const CBaseTower& tower, uint32_t path) const
{
    CTowerFactory* factory = SystemPointers ? SystemPointers->m_pTowerFactory : nullptr;
    const STowerInfo* info = factory ? factory->GetTowerInfo(tower.m_TowerType) : nullptr;
    const CGameRules* rules = SystemPointers ? SystemPointers->m_pGameRules : nullptr;
    if (!info || !rules || path > 1)
        return -1;
    // The current level is also the index of the next upgrade: at level 2 the third price applies,
    // and on a path of four prices level 4 has nothing left to buy and gives -1.
    const auto level = static_cast<size_t>(tower.GetUpgradeLevel(path));
    if (level >= info->UpgradePrices[path].size())
        return -1;
    return rules->GetUpgradePrice(tower.m_TowerType, info->UpgradePrices[path][level],
                                  CostTransformOf(tower));
}

bool CTowerManager::UpgradeTower(CBaseTower* tower, uint32_t path, bool chargeMoney)
{
    CTowerFactory* factory = SystemPointers ? SystemPointers->m_pTowerFactory : nullptr;
    STowerInfo* info = tower && factory ? factory->GetTowerInfo(tower->m_TowerType) : nullptr;
    if (!info || path > 1)
    {
        SKY_LOG("No upgrade on path %u for this tower: no definition or no such path", path);
        return false;
    }
    // Read before the level is raised, because it names both the upgrade to apply and its price;
    // afterwards it would point to the next one.
    const auto level = static_cast<uint32_t>(tower->GetUpgradeLevel(path));
    // Refused before anything is charged or announced.
    if (!factory->ApplyUpgrade(info, tower, {path, level}, path))
        return false;
    tower->RaiseUpgradeLevel(path);
    factory->UpdateSpriteGraphic(tower, info);
    // Only the tower's record of money spent grows here; no player's cash is touched.
    // SystemPointers needs no test, as the factory came from it.
    if (chargeMoney && SystemPointers->m_pGameRules && level < info->UpgradePrices[path].size())
        tower->m_MoneySpent += static_cast<uint32_t>(SystemPointers->m_pGameRules->GetUpgradePrice(
            tower->m_TowerType, info->UpgradePrices[path][level], CostTransformOf(*tower)));
    SendTowerEvent(CTowerUpgradedEvent(tower));
    tower->Process(GameTime{});
    tower->RefreshWeaponsAfterUpgrade();
    for (CBaseTower* child : tower->GetChildTowers())
        child->RefreshWeaponsAfterUpgrade();
    C_GameSFXManager::GetInstance()->Play(m_UpgradeSound);
    if (tower->m_PlayerSlot == LocalPlayer())
        SendUpgradeTips(*tower);
    return true;
}

// Relies on UpgradeTower having found SystemPointers. The submerge tip is asked for at each
// upgrade after which the mode is available, not just the first.
void CTowerManager::SendUpgradeTips(const CBaseTower& tower) const
{
    CEventManager* events = SystemPointers->m_pEventManager;
    if (!events)
        return;
    const std::vector<uint32_t>& modes = tower.m_AvailableTargetModes;
    if (tower.m_TowerType == TowerType::VuduzuVod &&
        std::find(modes.begin(), modes.end(), TargetMode::Submerge) != modes.end())
        events->SendEvent(new CTipPopupEvent(SubmergeTip));
    SendManualWeaponTips(tower);
}

void CTowerManager::SendManualWeaponTips(const CBaseTower& tower) const
{
    CEventManager* events = SystemPointers ? SystemPointers->m_pEventManager : nullptr;
    if (!events || tower.m_TowerType == TowerType::AngrySquirrel ||
        tower.m_TowerType == TowerType::AngrySquirrelPro)
        return;
    // Sends one event per enabled slot with a manually fired weapon, so two such weapons send two.
    for (size_t index = 0; index < tower.GetWeaponSlotCount(); ++index)
    {
        const CWeaponSlot* slot = tower.GetWeaponSlot(index);
        if (slot->IsEnabled() && slot->GetWeapon() && slot->GetWeapon()->Settings.ManuallyFired)
            events->SendEvent(new CTipPopupEvent(ManualWeaponTip));
    }
}

void CTowerManager::AddTowerExperience(uint64_t type, uint32_t amount)
{
    CTowerFactory* factory = SystemPointers ? SystemPointers->m_pTowerFactory : nullptr;
    CPlayerProfileV1* profile = SystemPointers ? SystemPointers->m_pPlayerProfile : nullptr;
    // Experience is kept under the plain type, so a Pro tower's amount is credited to its plain
    // form.
    const uint64_t plain = CTowerFactory::IsProVersion(type) ? CTowerFactory::GetNonProVersion(type) : type;
    const STowerInfo* info = factory ? factory->GetTowerInfo(plain) : nullptr;
    if (!profile || !info || info->UpgradeGateways[0].empty())
    {
        SKY_LOG("Agent type %llu has no first path-A gateway: no experience added",
                static_cast<unsigned long long>(plain));
        return;
    }
    const float threshold = info->UpgradeGateways[0].front().XP;
    // A type already at the threshold gains nothing more, so the unlocking below happens only in
    // the call that reaches it. With a threshold of 1000, a type at 950 given 100 unlocks its Pro
    // form, and the next call stops here.
    if (profile->GetTowerXP(plain) >= threshold)
        return;
    profile->AddTowerXP(plain, static_cast<float>(amount));
    if (profile->GetTowerXP(plain) < threshold)
        return;
    const uint64_t pro = CTowerFactory::GetProVersion(plain);
    if (pro == 0)
        return;
    profile->ReplaceTowerInventoryType(plain, pro);
    C_GameSFXManager::GetInstance()->Play(m_LevelUpSound);
    if (CEventManager* events = SystemPointers->m_pEventManager)
        events->SendEvent(new CTowerLeveledUpEvent(pro, 0, 0));
}

// Kept as designed: the late-game factor applies from round 70 on, and no Pro form is unlocked
// by shared experience.
void CTowerManager::DistributeExperience(int32_t round, uint32_t amount)
{
    CPlayerProfileV1* profile = SystemPointers ? SystemPointers->m_pPlayerProfile : nullptr;
    if (!profile)
        return;
    const int32_t local = LocalPlayer();
    std::map<uint64_t, float> spentByType;
    float total = 0.0f;
    for (const CBaseTower* tower : Objects)
        if (tower->m_PlayerSlot == local)
        {
            // Summed by type first, so several towers of one type receive a single joint share.
            spentByType[tower->m_TowerType] += static_cast<float>(tower->m_MoneySpent);
            total += static_cast<float>(tower->m_MoneySpent);
        }
    // Nothing spent means no shares, and the division below would be by zero.
    if (total == 0.0f)
        return;
    const float factor = round < SharedExperienceLateRound ? 1.0f : SharedExperienceFactorLate;
    // In round 70 with an amount of 1000, types with 3000 and 1000 spent receive 0.3 * 1000 * 0.75
    // = 225 and 75; in round 69 they would receive 750 and 250.
    for (const auto& [type, spent] : spentByType)
        profile->AddTowerXP(type, factor * static_cast<float>(amount) * (spent / total));
}

// Looks the names up once so that playing needs only an index; it has to run before the first
// sound is played.
void CTowerManager::LoadSounds()
{
    const C_GameSFXManager* sounds = C_GameSFXManager::GetInstance();
    m_SellSound = sounds->GetSoundIndex("TOWER_SELL");
    m_PlaceSound = sounds->GetSoundIndex("TOWER_PLACE");
    m_UpgradeSound = sounds->GetSoundIndex("TOWER_UPGRADE");
    m_LevelUpSound = sounds->GetSoundIndex("TOWER_LEVEL_UP");
}

void CTowerManager::PlaySellSound() const
{
    C_GameSFXManager::GetInstance()->Play(m_SellSound);
}

void CTowerManager::PlayPlaceSound() const
{
    C_GameSFXManager::GetInstance()->Play(m_PlaceSound);
}

// A hovering pointer highlights the tower under it; a touch inside the play area aims every
// local tower in the manual passive mode whose footprint it is not on.
void CTowerManager::ProcessInput(const IBasePointers& pointers)
{
    const CInput* input = pointers.m_pInput;
    if (!input)
        return;
    const bool hovering = input->TouchHasFlags(0, TOUCH_HOVER);
    const STouchPoint point =
        input->GetTouchPosition(0, hovering ? TOUCH_SAMPLE_HOVER : TOUCH_SAMPLE_CURRENT);
    // Flags are cleared on every tower first, so the highlight goes as soon as the pointer moves
    // off or stops hovering.
    for (CBaseTower* tower : Objects)
        tower->SetHighlighted(false);
    m_pHighlighted = nullptr;
    if (hovering)
    {
        m_pHighlighted = GetTowerAtPoint(true, true, point.x, point.y);
        if (m_pHighlighted)
            m_pHighlighted->SetHighlighted(true);
    }
    const CMap* map = SystemPointers ? SystemPointers->m_pMap : nullptr;
    // Without a map this test is skipped and any point may aim.
    if (map && map->IsOutsidePlayArea(CVec2(point.x, point.y), 1.0f))
        return;
    const int32_t local = LocalPlayer();
    for (CBaseTower* tower : Objects)
    {
        // Needed only as the output of HitTestTower. Leaving out points on the tower itself,
        // margin included, lets a player touch it without changing its aim.
        float distance = 0.0f;
        if (tower->m_PlayerSlot == local && tower->GetTargetMode() == TargetMode::ManualPassive &&
            !HitTestTower(*tower, distance, point.x, point.y, 1.0f, TowerPickMargin))
            tower->SetTargetPosition(point.x, point.y);
    }
}

// Each player reports only their own towers.
void CTowerManager::CollectSyncUpdates(SGameNetTick& tick)
{
    const int32_t local = LocalPlayer();
    for (CBaseTower* tower : Objects)
        if (tower->m_PlayerSlot == local)
            tower->CollectSyncUpdate(tick);
}

// Rebuilds level 0 of the tower's modifier stack, which holds the auras, and leaves the other
// levels alone. It runs for towers flagged m_ModifiersDirty, so an aura change shows only once
// that flag is set.
void CTowerManager::RefreshAuraLevel(CBaseTower& tower)
{
    tower.GetModifierStack().ClearLevel(0);
    tower.m_ModifiersDirty = false;
    const CWeaponTaskManager* tasks = SystemPointers ? SystemPointers->m_pWeaponTaskManager : nullptr;
    if (!tasks)
        return;
    CTowerStatModifier merged;
    bool covered = false;
    // Active auras come before pending ones, and since the merge favours what it already has, this
    // order decides which aura wins.
    for (const std::vector<CApplyTowerModifierTask*>* list : {&tasks->GetAuras(), &tasks->GetPendingAuras()})
        for (const CApplyTowerModifierTask* aura : *list)
            if (aura->GivesAuraTo(tower))
            {
                merged = MergeAuraModifiers(merged, aura->Modifier);
                covered = true;
            }
    if (covered)
        tower.GetModifierStack().AddModifier(merged, 0);
}

// Auras do not add up: for each stat the first modifier that changes it wins. If the first cuts
// the cost by 15% and the second by 10%, the result is 15%.
CTowerStatModifier CTowerManager::MergeAuraModifiers(const CTowerStatModifier& first,
                                                     const CTowerStatModifier& second)
{
    // Tries the modifier on a sample of 100 and ignores differences up to 0.01, so rounding does
    // not pass for a change.
    const auto changes = [](const CTowerStatModifier& modifier, eTowerStat stat)
    { return std::fabs(modifier.Apply(stat, 100.0f) - 100.0f) > 0.01f; };
    CTowerStatModifier merged;
    // Only the stats listed here reach the merged modifier; an aura on any other stat has no
    // effect until it is added to the list.
    for (const eTowerStat stat :
         {eTowerStat::Cost, eTowerStat::TargetRange, eTowerStat::FireDelay, eTowerStat::Cooldown,
          eTowerStat::AbilityCooldown, eTowerStat::CashPerPop, eTowerStat::PoppingPower})
    {
        if (changes(first, stat))
            merged.Stat(stat) = first.Stat(stat);
        else if (changes(second, stat))
            merged.Stat(stat) = second.Stat(stat);
    }
    // Overrides are taken whole from the first modifier that sets them, not combined.
    merged.CamoOverride = first.CamoOverride.Sets ? first.CamoOverride : second.CamoOverride;
    merged.PopAllOverride = first.PopAllOverride.Sets ? first.PopAllOverride : second.PopAllOverride;
    return merged;
}
