#include "Game/Managers/PuffetManager.h"

#include "BaseApplication/GameTime.h"
#include "Events/EventManager.h"
#include "Game/Application/GameSystemPointers.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Objects/PopEffectPool.h"
#include "Game/Objects/Puffets/StatusEffects/LineStatusEffects.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float MaxChildSpacing = 20.0f;
constexpr float FarAway = 1e37f;

// A grid index for a coordinate already divided by the cell size; NaN counts as 0.
int32_t ClampCell(float cell, int32_t last)
{
    if (!(cell >= 0.0f))
        return 0;
    return cell >= static_cast<float>(last) ? last : static_cast<int32_t>(cell);
}

int32_t CellOf(float coordinate, float cellSize, int32_t offset, int32_t last)
{
    return ClampCell(std::floor(coordinate / cellSize) + static_cast<float>(offset), last);
}

float SquaredDistance(const CPuffet& puffet, float x, float y)
{
    const float dx = puffet.Position().x - x;
    const float dy = puffet.Position().y - y;
    return dx * dx + dy * dy;
}
} // namespace

CPuffetManager::CPuffetManager() : CurrentFilter(&DefaultFilter) {}

CPuffetManager::~CPuffetManager()
{
    PopEffects.reset();
    for (CPuffet* retired : RetiredPuffets)
        delete retired;
    UnlinkAll();
}

void CPuffetManager::CreatePopEffects()
{
    PopEffects = std::make_unique<CPopEffectPool>(
        SystemPointers ? SystemPointers->m_pTextureManager : nullptr, PopEffectCount);
}

void CPuffetManager::LoadSounds()
{
    C_GameSFXManager* sounds = C_GameSFXManager::GetInstance();
    PopSound = sounds->GetSoundIndex("POPS");
    VaziDestroySound = sounds->GetSoundIndex("VAZI_DESTROY");
}

void CPuffetManager::SendEvent(IEvent* event) const
{
    if (CEventManager* events = SystemPointers ? SystemPointers->m_pEventManager : nullptr)
        events->SendEvent(event);
    else
        delete event;
}

void CPuffetManager::Add(CPuffet* puffet)
{
    PlaceNew(puffet, puffet && puffet->IsBoss ? BossPath : SpawnPath);
}

void CPuffetManager::AddOnAlternatePath(CPuffet* puffet)
{
    PlaceNew(puffet, AlternatePath);
}

// A puffet with nowhere to go leaves play at once, unannounced.
void CPuffetManager::PlaceNew(CPuffet* puffet, CPath* path)
{
    if (!puffet)
        return;
    if (!path)
    {
        SKY_LOG("CPuffetManager::Add: no path for puffet type %u; it is retired", puffet->GetType());
        RetirePuffet(puffet);
        return;
    }
    Objects.push_back(puffet);
    puffet->SetXY(path->GetStartPosition());
    puffet->Path = path;
    puffet->MoveAlongPath(0.0f, 0.0f);
    SendEvent(new CPuffetSpawnedEvent(puffet));
}

void CPuffetManager::Clear()
{
    SendEvent(new CPuffetsClearedEvent);
    // Out of play before their effects go, so no effect hands a puffet back to the game.
    for (CPuffet* puffet : Objects)
        puffet->Removed = true;
    ClearObjects();
    ForgetCollisionIndex();
    if (PopEffects)
        PopEffects->ClearPops();
}

void CPuffetManager::Process(const GameTime& time)
{
    for (CPuffet* retired : RetiredPuffets)
        delete retired;
    RetiredPuffets.clear();
    // The index may name puffets just deleted until the rebuild at the end of the step.
    ForgetCollisionIndex();
    for (size_t index = 0; index < Objects.size();)
    {
        if (StepPuffet(Objects[index], time))
            ++index;
        else
            EraseAt(index);
    }
    Objects.insert(Objects.end(), Arrivals.begin(), Arrivals.end());
    Arrivals.clear();
    if (PopEffects)
        PopEffects->Process(time);
    RebuildSpatialLists();
}

// One puffet of the step: false when it left play (escaped, popped or replaced).
bool CPuffetManager::StepPuffet(CPuffet* puffet, const GameTime& time)
{
    if (puffet->HasReachedEnd())
    {
        SendEvent(new CPuffetEscapedEvent(puffet));
        RetirePuffet(puffet);
        return false;
    }
    puffet->Process(time);
    if (puffet->Popped)
    {
        if (PopEffects)
            PopEffects->AddPop(puffet->GetXY());
        ScratchChildren.clear();
        PopPuffet(puffet, ScratchChildren, false);
        PopOverkilledChildren(ScratchChildren);
        for (CPuffet* child : ScratchChildren)
            child->RemoveStatusEffects(StatusEffect::MultiLayerDamage);
        Arrivals.insert(Arrivals.end(), ScratchChildren.begin(), ScratchChildren.end());
        PlayPopSound(puffet->GetType());
        RetirePuffet(puffet);
        return false;
    }
    if (puffet->UpgradeToType != 0)
    {
        UpgradePuffet(puffet, Arrivals);
        RetirePuffet(puffet);
        return false;
    }
    return true;
}

void CPuffetManager::PlayPopSound(uint32_t puffetType)
{
    C_GameSFXManager::GetInstance()->Play(puffetType < PuffetType::VAZI ? PopSound : VaziDestroySound);
}

void CPuffetManager::Draw()
{
    for (CPuffet* puffet : Objects)
        puffet->DrawWithEffects();
}

void CPuffetManager::DrawLayers(uint32_t layerMask)
{
    for (CPuffet* puffet : Objects)
        if (puffet->DrawLayer & layerMask)
            puffet->DrawWithEffects();
}

void CPuffetManager::DrawPopEffects()
{
    if (PopEffects)
        PopEffects->Draw();
}

CPuffetFactory* CPuffetManager::Factory() const
{
    return SystemPointers ? SystemPointers->m_pPuffetFactory : nullptr;
}

void CPuffetManager::PopPuffet(CPuffet* puffet, std::vector<CPuffet*>& children, bool noChildren)
{
    const auto* layered =
        static_cast<const CMultiLayerDamageEffect*>(puffet->GetStatusEffect(StatusEffect::MultiLayerDamage));
    const bool destroyedOutright =
        noChildren || (layered && layered->Kill && -puffet->Health > static_cast<float>(puffet->GetRPE()));
    const size_t first = children.size();
    if (!destroyedOutright)
        if (CPuffetFactory* factory = Factory())
            factory->CreateChildren(puffet, children);
    const size_t count = children.size() - first;
    SendEvent(new CPuffetPoppedEvent(puffet, count ? children[first] : nullptr, destroyedOutright));
    if (count == 0)
        return;
    puffet->ReleaseStatusEffects(true);
    CStatusEffect* overkill = puffet->GetStatusEffect(StatusEffect::MultiLayerDamage);
    const float spacing = std::min(MaxChildSpacing, (puffet->GetMaxX() - puffet->GetMinX()) * 0.5f);
    float distance = puffet->Distance - spacing * static_cast<float>(count / 2);
    for (size_t i = first; i < children.size(); ++i)
    {
        CPuffet& child = *children[i];
        PlaceLikeParent(*puffet, child, distance);
        child.TimeAlive = puffet->TimeAlive;
        InheritMemory(*puffet, child);
        if (overkill && puffet->Health < 0.0f)
        {
            child.CashValue = std::trunc(puffet->CashValue);
            child.ApplyDamage(puffet->LastDamageType, false, -puffet->Health);
            if (child.Popped)
            {
                child.PoppedByTower = puffet->PoppedByTower;
                overkill->CreditPops(1);
            }
        }
        distance += spacing;
        InheritEffects(*puffet, child, i == first);
    }
}

void CPuffetManager::PlaceLikeParent(const CPuffet& parent, CPuffet& child, float distance)
{
    if (!parent.Path)
        return;
    child.PlaceOnPath(parent.Path, distance);
    child.Location = parent.Location;
}

void CPuffetManager::InheritMemory(const CPuffet& parent, CPuffet& child)
{
    if (parent.GetType() >= PuffetType::VAZI)
        child.AncestorIds.Push(parent.GetId());
    parent.AncestorIds.PushAllInto(child.AncestorIds);
    parent.HitByIds.PushAllInto(child.HitByIds);
}

void CPuffetManager::InheritEffects(const CPuffet& parent, CPuffet& child, bool firstChild)
{
    for (const auto& [type, effect] : parent.GetStatusEffects())
    {
        CStatusEffect* clone = effect->Clone();
        if (type == StatusEffect::Regen && firstChild)
            static_cast<CRegenStatusEffect*>(clone)->TakeOverTimer(
                *static_cast<const CRegenStatusEffect*>(effect));
        child.AddStatusEffect(clone, false);
    }
}

// Overkill pops as many generations as it reaches, in the same step and without pop effects.
void CPuffetManager::PopOverkilledChildren(std::vector<CPuffet*>& children)
{
    std::vector<CPuffet*> grandchildren;
    for (size_t i = 0; i < children.size();)
    {
        CPuffet* child = children[i];
        if (!child->Popped)
        {
            ++i;
            continue;
        }
        PopPuffet(child, grandchildren, false);
        RetirePuffet(child);
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (grandchildren.empty())
        return;
    PopOverkilledChildren(grandchildren);
    children.insert(children.end(), grandchildren.begin(), grandchildren.end());
}

void CPuffetManager::PopAll()
{
    for (CPuffet* puffet : Objects)
    {
        puffet->Popped = true;
        if (PopEffects)
            PopEffects->AddPop(puffet->GetXY());
        ScratchChildren.clear();
        PopPuffet(puffet, ScratchChildren, true);
    }
    for (CPuffet* puffet : Objects)
        RetirePuffet(puffet);
    Objects.clear();
}

// The effects go before the puffet is marked popped: an escaping or regrown puffet's effects
// must not take it for popped.
void CPuffetManager::RetirePuffet(CPuffet* puffet)
{
    puffet->ReleaseStatusEffects(false);
    puffet->Popped = true;
    puffet->PuffetByDistanceHook::unlink();
    puffet->PuffetByStrengthHook::unlink();
    RetiredPuffets.push_back(puffet);
}

void CPuffetManager::UpgradePuffet(CPuffet* puffet, std::vector<CPuffet*>& replacements)
{
    CPuffetFactory* factory = Factory();
    CPuffet* replacement = nullptr;
    if (factory)
    {
        const std::string name = factory->FlagToString(0, puffet->UpgradeToType) + CPuffetFactory::Extension;
        replacement = factory->InstantiateByName(name, 0).release();
    }
    SendEvent(new CPuffetUpgradedEvent(puffet, replacement));
    if (!replacement)
        return;
    puffet->ReleaseStatusEffects(true);
    PlaceLikeParent(*puffet, *replacement, puffet->Distance);
    replacement->UpgradeToType = 0;
    replacement->LastDamageType = puffet->LastDamageType;
    InheritMemory(*puffet, *replacement);
    InheritEffects(*puffet, *replacement, false);
    replacements.push_back(replacement);
}

bool CPuffetManager::IsFurtherAlong(const CPuffet& a, const CPuffet& b)
{
    if (a.Distance != b.Distance)
        return a.Distance > b.Distance;
    return a.GetRPE() > b.GetRPE();
}

bool CPuffetManager::IsStronger(const CPuffet& a, const CPuffet& b)
{
    if (a.GetRPE() != b.GetRPE())
        return a.GetRPE() > b.GetRPE();
    return a.Distance > b.Distance;
}

void CPuffetManager::UnlinkAll()
{
    for (tDistanceList& cell : DistanceGrid)
        cell.clear();
    for (tStrengthList& cell : StrengthGrid)
        cell.clear();
    LargeByDistance.clear();
    LargeByStrength.clear();
}

int32_t CPuffetManager::ColumnOf(float x) const
{
    return CellOf(x, CellWidth, 0, GridColumns - 1);
}

int32_t CPuffetManager::RowOf(float y) const
{
    return CellOf(y, CellHeight, 0, GridRows - 1);
}

// Cells come from the screen's size; a screen smaller than the grid still gets cells 1 wide.
void CPuffetManager::RebuildSpatialLists()
{
    const CScreenInfo* screen = CScreenInfo::GetInstance();
    CellWidth = static_cast<float>(std::max(1, screen->width / GridColumns));
    CellHeight = static_cast<float>(std::max(1, screen->height / GridRows));
    UnlinkAll();
    const float largest = std::min(CellWidth, CellHeight);
    for (CPuffet* puffet : Objects)
    {
        if (puffet->GetRadius() > largest)
        {
            LargeByDistance.push_back(*puffet);
            LargeByStrength.push_back(*puffet);
            continue;
        }
        const int32_t cell = ColumnOf(puffet->Position().x) * GridRows + RowOf(puffet->Position().y);
        DistanceGrid[cell].push_back(*puffet);
        StrengthGrid[cell].push_back(*puffet);
    }
    const auto further = [](const CPuffet& a, const CPuffet& b) { return IsFurtherAlong(a, b); };
    const auto stronger = [](const CPuffet& a, const CPuffet& b) { return IsStronger(a, b); };
    // Puffets rarely overtake each other, so most lists are in order already.
    const auto sortList = [](auto& list, const auto& order)
    {
        if (!std::is_sorted(list.begin(), list.end(), order))
            list.sort(order);
    };
    for (tDistanceList& cell : DistanceGrid)
        sortList(cell, further);
    for (tStrengthList& cell : StrengthGrid)
        sortList(cell, stronger);
    sortList(LargeByDistance, further);
    sortList(LargeByStrength, stronger);
    IndexForCollisions();
}

// Projectiles test many more candidates than they hit: a compact copy of each cell's places and
// sizes keeps the far ones from being read out of the puffets themselves.
void CPuffetManager::ForgetCollisionIndex()
{
    CollisionEntries.clear();
    CollisionCellStart.fill(0);
}

void CPuffetManager::IndexForCollisions()
{
    CollisionEntries.clear();
    CollisionEntries.reserve(Objects.size());
    for (size_t cell = 0; cell < DistanceGrid.size(); ++cell)
    {
        CollisionCellStart[cell] = static_cast<uint32_t>(CollisionEntries.size());
        for (CPuffet& puffet : DistanceGrid[cell])
            CollisionEntries.push_back({puffet.Position(), puffet.GetRadius(), &puffet});
    }
    CollisionCellStart[DistanceGrid.size()] = static_cast<uint32_t>(CollisionEntries.size());
}

CPuffetManager::SCellRange CPuffetManager::CellsAround(float x, float y, float radius) const
{
    return CellsAroundBox(x - radius, y - radius, x + radius, y + radius);
}

CPuffetManager::SCellRange CPuffetManager::CellsAroundBox(float minX, float minY, float maxX,
                                                          float maxY) const
{
    return {CellOf(minX, CellWidth, -1, GridColumns - 1), CellOf(maxX, CellWidth, 1, GridColumns - 1),
            CellOf(minY, CellHeight, -1, GridRows - 1), CellOf(maxY, CellHeight, 1, GridRows - 1)};
}

bool CPuffetManager::IsAcceptable(const CPuffet& puffet) const
{
    return !puffet.Popped && !puffet.Removed && puffet.Targetable && CurrentFilter->Passes(&puffet);
}

bool CPuffetManager::IsInRange(const CPuffet& puffet, float x, float y, float radius)
{
    const float reach = puffet.GetHitRadiusAddon() + radius;
    return SquaredDistance(puffet, x, y) <= reach * reach;
}

// The first qualifying puffet of a sorted list that may replace the best so far (or the best).
// The list is in the query's order, so once a candidate cannot beat the best none after it can.
template <typename List, typename Better>
CPuffet* CPuffetManager::BestIn(List& list, bool fromTail, CPuffet* best, const SQuery& query, Better better)
{
    const auto walk = [&](auto first, auto last)
    {
        for (; first != last; ++first)
        {
            CPuffet& candidate = *first;
            if (best && !better(candidate, *best))
                return best;
            if ((!query.Ranged || IsInRange(candidate, query.X, query.Y, query.Radius)) &&
                IsAcceptable(candidate))
                return &candidate;
        }
        return best;
    };
    return fromTail ? walk(list.rbegin(), list.rend()) : walk(list.begin(), list.end());
}

template <typename Better>
CPuffet* CPuffetManager::BestOfDistance(const SCellRange& cells, const SQuery& query, bool fromTail,
                                        Better better)
{
    CPuffet* best = nullptr;
    for (int32_t column = cells.FirstColumn; column <= cells.LastColumn; ++column)
        for (int32_t row = cells.FirstRow; row <= cells.LastRow; ++row)
            best = BestIn(DistanceGrid[column * GridRows + row], fromTail, best, query, better);
    return BestIn(LargeByDistance, fromTail, best, query, better);
}

CPuffet* CPuffetManager::BestOfStrength(const SCellRange& cells, const SQuery& query)
{
    const auto stronger = [](const CPuffet& a, const CPuffet& b) { return IsStronger(a, b); };
    CPuffet* best = BestIn(LargeByStrength, false, nullptr, query, stronger);
    for (int32_t column = cells.FirstColumn; column <= cells.LastColumn; ++column)
        for (int32_t row = cells.FirstRow; row <= cells.LastRow; ++row)
            best = BestIn(StrengthGrid[column * GridRows + row], false, best, query, stronger);
    return best;
}

CPuffet* CPuffetManager::FindFirstInRange(float x, float y, float radius)
{
    return BestOfDistance(CellsAround(x, y, radius), {true, x, y, radius}, false,
                          [](const CPuffet& a, const CPuffet& b) { return IsFurtherAlong(a, b); });
}

// Ties go to the later candidate.
CPuffet* CPuffetManager::FindLastInRange(float x, float y, float radius)
{
    return BestOfDistance(CellsAround(x, y, radius), {true, x, y, radius}, true,
                          [](const CPuffet& a, const CPuffet& b) { return !IsFurtherAlong(a, b); });
}

CPuffet* CPuffetManager::FindStrongestInRange(float x, float y, float radius)
{
    return BestOfStrength(CellsAround(x, y, radius), {true, x, y, radius});
}

CPuffet* CPuffetManager::FindFirst()
{
    return BestOfDistance(AllCells(), {}, false,
                          [](const CPuffet& a, const CPuffet& b) { return IsFurtherAlong(a, b); });
}

CPuffet* CPuffetManager::FindStrongest()
{
    return BestOfStrength(AllCells(), {});
}

// Later candidates win ties.
CPuffet* CPuffetManager::FindClosestInRange(float x, float y, float radius)
{
    CPuffet* best = nullptr;
    float bestDistance = FarAway;
    const auto consider = [&](CPuffet& candidate)
    {
        if (!IsInRange(candidate, x, y, radius) || !IsAcceptable(candidate))
            return;
        const float squared = SquaredDistance(candidate, x, y);
        if (squared <= bestDistance)
        {
            bestDistance = squared;
            best = &candidate;
        }
    };
    ForEachInCells(CellsAround(x, y, radius), consider);
    return best;
}

void CPuffetManager::FindAllInRange(std::vector<CPuffet*>& out, float x, float y, float radius)
{
    const SCellRange cells = CellsAround(x, y, radius);
    size_t room = 0;
    ForEachInCells(cells, [&](CPuffet&) { ++room; });
    out.reserve(out.size() + room);
    ForEachInCells(cells,
                   [&](CPuffet& candidate)
                   {
                       if (IsAcceptable(candidate) && IsInRange(candidate, x, y, radius))
                           out.push_back(&candidate);
                   });
}

template <typename Visit> void CPuffetManager::ForEachInCells(const SCellRange& cells, Visit visit)
{
    for (int32_t column = cells.FirstColumn; column <= cells.LastColumn; ++column)
        for (int32_t row = cells.FirstRow; row <= cells.LastRow; ++row)
            for (CPuffet& candidate : DistanceGrid[column * GridRows + row])
                visit(candidate);
    for (CPuffet& candidate : LargeByDistance)
        visit(candidate);
}

void CPuffetManager::ForgetIfGone(CPuffet*& puffet) const
{
    if (puffet && (puffet->Popped || puffet->HasReachedEnd() || puffet->UpgradeToType != 0))
        puffet = nullptr;
}
