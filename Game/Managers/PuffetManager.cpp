/*
 * Moves the puffets in play through their life: placed on a path, stepped, then escaped, popped
 * into children or replaced. Those leaving go through RetirePuffet, which keeps the object alive
 * until the next Process deletes it. Children and replacements wait in Arrivals during the walk
 * and join Objects after it, and the grid index is rebuilt last so that it describes the finished
 * step. Code that empties Objects outside a step must forget the index too, since it still names
 * the puffets that went.
 */
#include "Game/Managers/PuffetManager.h"

#include "BaseApplication/GameTime.h"
#include "Events/EventManager.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/GameSFXManager.h"
#include "Game/Objects/PopEffectPool.h"
#include "Game/Objects/Puffets/StatusEffects/LineStatusEffects.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <cmath>

namespace
{
// Upper limit of the gap, in distance along the path, between the children of one pop.
constexpr float MaxChildSpacing = 20.0f;

// A grid index for a coordinate already divided by the cell size; NaN counts as 0.
int32_t ClampCell(float cell, int32_t last)
{
    if (!(cell >= 0.0f))
        return 0;
    // Compared as a float before the cast, because converting a float too large for int32_t is
    // undefined.
    return cell >= static_cast<float>(last) ? last : static_cast<int32_t>(cell);
}

int32_t CellOf(float coordinate, float cellSize, int32_t offset, int32_t last)
{
    // With cells 40 wide, coordinate 130 gives floor(3.25) = 3; offset -1 makes it 2 and offset 1
    // makes it 4, then the clamp keeps it within 0 and last.
    return ClampCell(std::floor(coordinate / cellSize) + static_cast<float>(offset), last);
}
} // namespace

CPuffetManager::CPuffetManager() : CurrentFilter(&DefaultFilter), CurrentPuffetFilter(&DefaultFilter)
{
    // Room for one cursor per cell plus one for the list of large puffets: 24 * 16 + 1 = 385.
    Cursors.reserve(GridCells + 1);
}

CPuffetManager::~CPuffetManager()
{
    GridIndex.Forget();
    PopEffects.reset();
    // Retired puffets have already left Objects, so they have to be deleted from this list.
    for (CPuffet* retired : RetiredPuffets)
        delete retired;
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

// Spawns, escapes and pops come by the hundred a second: their news is delivered from the stack.
void CPuffetManager::SendEvent(IEvent&& event) const
{
    if (CEventManager* events = SystemPointers ? SystemPointers->m_pEventManager : nullptr)
        events->SendEvent(event);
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
    // The puffet is in Objects and on its path before the event goes out, so listeners see it
    // placed. Grid queries do not find it until the next rebuild.
    Objects.push_back(puffet);
    puffet->SetXY(path->GetStartPosition());
    puffet->Path = path;
    puffet->MoveAlongPath(0.0f, 0.0f);
    SendEvent(CPuffetSpawnedEvent(puffet));
}

void CPuffetManager::Clear()
{
    // Sent while the puffets are still in Objects, so a listener can still look at them.
    SendEvent(CPuffetsClearedEvent());
    // Out of play before their effects go, so no effect hands a puffet back to the game.
    for (CPuffet* puffet : Objects)
        puffet->Removed = true;
    GridIndex.Forget();
    ClearObjects();
    if (PopEffects)
        PopEffects->ClearPops();
}

void CPuffetManager::Process(const GameTime& time)
{
    const CBlockPool::CUse pooled(&Pool);
    // The puffets retired since the last rebuild are not deleted yet, so the queries of this
    // step until its rebuild may still meet them in the index; every one deleted here was
    // retired before that rebuild, or with the index forgotten.
    for (CPuffet* retired : RetiredPuffets)
        delete retired;
    RetiredPuffets.clear();
    // The size is read again on each pass and puffets are reached by index, so one added by an
    // event listener during the walk does no harm and is stepped too. After an erase the next
    // puffet has moved into this slot, so the index stays.
    for (size_t index = 0; index < Objects.size();)
    {
        PrefetchAhead(index);
        if (StepPuffet(Objects[index], time))
            ++index;
        else
            EraseAt(index);
    }
    // Joining only now, children and replacements get their first step in the next Process, yet
    // are already in the grid rebuilt below.
    Objects.insert(Objects.end(), Arrivals.begin(), Arrivals.end());
    Arrivals.clear();
    if (PopEffects)
        PopEffects->Process(time);
    RebuildSpatialLists();
}

// The puffets and their animations live apart on the heap, so a step waits for each in turn
// unless asked for ahead: the puffet some places on is fetched, and the animation of one nearer,
// whose pointer has arrived by then.
void CPuffetManager::PrefetchAhead(size_t index) const
{
    constexpr size_t PuffetsAhead = 8;
    constexpr size_t AnimationsAhead = 4;
    if (index + PuffetsAhead < Objects.size())
        Objects[index + PuffetsAhead]->Prefetch();
    if (SpritesAnimated && index + AnimationsAhead < Objects.size())
        Objects[index + AnimationsAhead]->PrefetchAnimation();
}

// One puffet of the step: false when it left play (escaped, popped or replaced).
bool CPuffetManager::StepPuffet(CPuffet* puffet, const GameTime& time)
{
    // Tested before the puffet moves, so one that reaches the end in this step escapes in the
    // next.
    if (puffet->HasReachedEnd())
    {
        SendEvent(CPuffetEscapedEvent(puffet));
        RetirePuffet(puffet);
        return false;
    }
    if (SpritesAnimated)
        puffet->Process(time);
    else
        puffet->ProcessPlay(time);
    // The flag may have been set by the processing just done or by a hit since the last step. It
    // is tested before the upgrade, so a popped puffet is never replaced.
    if (puffet->Popped)
    {
        if (PopEffects)
            PopEffects->AddPop(puffet->GetXY());
        ScratchChildren.clear();
        PopPuffet(puffet, ScratchChildren, false);
        PopOverkilledChildren(ScratchChildren);
        // The survivors inherited this effect from the popped parent. The overkill has been dealt
        // out by now, so it is taken off before it can act on a later pop.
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
    // Health below zero is the overkill. With Kill set, Health -12 and an RPE of 10, 12 > 10
    // leaves no children; Health -10 would still leave them.
    const bool destroyedOutright =
        noChildren || (layered && layered->Kill && -puffet->Health > static_cast<float>(puffet->GetRPE()));
    // The vector may already hold the children of other parents, as in PopOverkilledChildren, so
    // only the entries from here on belong to this puffet.
    const size_t first = children.size();
    if (!destroyedOutright)
        if (CPuffetFactory* factory = Factory())
            factory->CreateChildren(puffet, children);
    const size_t count = children.size() - first;
    // Sent before the children are placed or given anything of the parent's; the first child is
    // null when there are none.
    SendEvent(CPuffetPoppedEvent(puffet, count ? children[first] : nullptr, destroyedOutright));
    if (count == 0)
        return;
    puffet->ReleaseStatusEffects(true);
    // Looked up again rather than taken from the pointer above, as the release in between may
    // change which effects the puffet holds.
    CStatusEffect* overkill = puffet->GetStatusEffect(StatusEffect::MultiLayerDamage);
    const float spacing = std::min(MaxChildSpacing, (puffet->GetMaxX() - puffet->GetMinX()) * 0.5f);
    // Spreads the children around the parent's place. For a parent 30 wide at distance 100 with 3
    // children, spacing is min(20, 15) = 15 and they stand at 85, 100 and 115; 2 children stand at
    // 85 and 100.
    float distance = puffet->GetDistance() - spacing * static_cast<float>(count / 2);
    for (size_t i = first; i < children.size(); ++i)
    {
        CPuffet& child = *children[i];
        PlaceLikeParent(*puffet, child, distance);
        child.TimeAlive = puffet->TimeAlive;
        InheritMemory(*puffet, child);
        if (overkill && puffet->Health < 0.0f)
        {
            child.CashValue = std::trunc(puffet->CashValue);
            // Each child takes the whole overkill, not a share: a parent at Health -3 deals 3 to
            // every one of them.
            child.ApplyDamage(puffet->LastDamageType, false, -puffet->Health);
            if (child.Popped)
            {
                child.PoppedByTower = puffet->PoppedByTower;
                overkill->CreditPops(1);
            }
        }
        distance += spacing;
        // Comes after the damage, and popped children get the clones too: PopPuffet needs their
        // MultiLayerDamage to carry the overkill on to the next generation.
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
    // Only parents of type VAZI and above add their own id; the ids they inherited or were hit by
    // pass on whatever the type.
    if (parent.GetType() >= PuffetType::VAZI)
        child.AncestorIds.Push(parent.GetId());
    parent.AncestorIds.PushAllInto(child.AncestorIds);
    parent.HitByIds.PushAllInto(child.HitByIds);
}

void CPuffetManager::InheritEffects(const CPuffet& parent, CPuffet& child, bool firstChild)
{
    for (const auto& [type, effect] : parent.GetStatusEffects())
    {
        // Each child gets its own clone, so no effect is shared with the parent. Only the first
        // child continues the parent's Regen timer.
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
        // The next child slides into this index, so it is not advanced. On return the vector holds
        // only unpopped puffets, the surviving children before the later generations.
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
        // With noChildren set nothing is created, so the scratch vector stays empty and nobody
        // arrives in the place of the popped.
        PopPuffet(puffet, ScratchChildren, true);
    }
    for (CPuffet* puffet : Objects)
        RetirePuffet(puffet);
    Objects.clear();
    // No rebuild follows here, and the next Process deletes these puffets before its own rebuild.
    GridIndex.Forget();
}

// The effects go before the puffet is marked popped: an escaping or regrown puffet's effects
// must not take it for popped.
void CPuffetManager::RetirePuffet(CPuffet* puffet)
{
    puffet->ReleaseStatusEffects(false);
    puffet->Popped = true;
    puffet->Retired = true;
    // Must happen once per puffet, or it would be deleted twice; taking it out of Objects is left
    // to the caller.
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
    // Sent even when no replacement could be made, with a null; StepPuffet then retires the puffet
    // and nothing takes its place.
    SendEvent(CPuffetUpgradedEvent(puffet, replacement));
    if (!replacement)
        return;
    puffet->ReleaseStatusEffects(true);
    PlaceLikeParent(*puffet, *replacement, puffet->GetDistance());
    // Zero means no upgrade is pending, so the replacement is not itself replaced in its first
    // step.
    replacement->UpgradeToType = 0;
    replacement->LastDamageType = puffet->LastDamageType;
    InheritMemory(*puffet, *replacement);
    InheritEffects(*puffet, *replacement, false);
    replacements.push_back(replacement);
}

bool CPuffetManager::IsFurtherAlong(const CPuffet& a, const CPuffet& b)
{
    // Equal distances fall back to RPE. Two puffets equal in both compare false either way, as a
    // sort's ordering requires.
    if (a.GetDistance() != b.GetDistance())
        return a.GetDistance() > b.GetDistance();
    return a.GetRPE() > b.GetRPE();
}

bool CPuffetManager::IsStronger(const CPuffet& a, const CPuffet& b)
{
    if (a.GetRPE() != b.GetRPE())
        return a.GetRPE() > b.GetRPE();
    return a.GetDistance() > b.GetDistance();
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
// Every puffet is asked for ahead of its turn, so that the waits for them overlap.
void CPuffetManager::RebuildSpatialLists()
{
    constexpr size_t PuffetsAhead = 8;
    const CScreenInfo* screen = CScreenInfo::GetInstance();
    // The division drops the remainder: a width of 1000 gives cells 41 wide, and the last 16 units
    // fall into the final column through the clamp.
    CellWidth = static_cast<float>(std::max(1, screen->width / GridColumns));
    CellHeight = static_cast<float>(std::max(1, screen->height / GridRows));
    // Queries look just one cell beyond their box, so a puffet with a radius above the shorter
    // cell side could be missed from its own cell. Such puffets go into the extra cell GridCells
    // instead.
    const float largest = std::min(CellWidth, CellHeight);
    CellOfPuffet.clear();
    for (size_t index = 0; index < Objects.size(); ++index)
    {
        if (index + PuffetsAhead < Objects.size())
            Objects[index + PuffetsAhead]->PrefetchGeometry();
        const CPuffet& puffet = *Objects[index];
        // Cells are numbered column by column: column 2, row 5 is 2 * 16 + 5 = 37. The entries run
        // parallel to Objects.
        CellOfPuffet.push_back(puffet.GetRadius() > largest
                                   ? static_cast<uint32_t>(GridCells)
                                   : static_cast<uint32_t>(ColumnOf(puffet.Position().x) * GridRows +
                                                           RowOf(puffet.Position().y)));
    }
    GridIndex.Build(Objects, CellOfPuffet, GridCells);
}

CPuffetManager::SCellRange CPuffetManager::CellsAround(float x, float y, float radius) const
{
    return CellsAroundBox(x - radius, y - radius, x + radius, y + radius);
}

CPuffetManager::SCellRange CPuffetManager::CellsAroundBox(float minX, float minY, float maxX,
                                                          float maxY) const
{
    // With cells 41 wide, a box from x 100 to 200 covers columns 2 to 4 and is widened to 1 to 5.
    return {CellOf(minX, CellWidth, -1, GridColumns - 1), CellOf(maxX, CellWidth, 1, GridColumns - 1),
            CellOf(minY, CellHeight, -1, GridRows - 1), CellOf(maxY, CellHeight, 1, GridRows - 1)};
}

void CPuffetManager::ForgetIfGone(CPuffet*& puffet) const
{
    // Reads the puffet itself, so a kept pointer has to be checked before the Process that deletes
    // the retired ones; until then their Popped flag clears it here.
    if (puffet && (puffet->Popped || puffet->HasReachedEnd() || puffet->UpgradeToType != 0))
        puffet = nullptr;
}
