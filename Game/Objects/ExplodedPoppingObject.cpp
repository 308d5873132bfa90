/*
 * Staggers the pops of a group of popping objects. PopIn, PopOut and a popping state given to
 * SetState all lead to PopChildren, which sets each member's delay from StartDelay and starts it.
 * The members then run by themselves, and Process reads their states back until none is popping.
 */
#include "Game/Objects/ExplodedPoppingObject.h"

#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <utility>

CExplodedPoppingObject::CExplodedPoppingObject(CGameSystemPointers* pointers, int32_t orderMode,
                                               int32_t state, int32_t popInType, int32_t popOutType,
                                               float spread, float duration)
    : CPoppingObject(pointers, state, popInType, popOutType, duration), OrderMode(orderMode), Spread(spread)
{
    SetScale(1.0f, 1.0f);
    // Members is still empty here, so this sets only the group's own state; members take it over
    // when they are added.
    SetState(state);
}

void CExplodedPoppingObject::AddChild(CPoppingObject* child)
{
    if (!child)
        return;
    child->SetState(State);
    Members.push_back(child);
}

CPoppingObject* CExplodedPoppingObject::Wrap(CBasePositionableObject* object)
{
    if (!object)
        return nullptr;
    auto* popping = new CPoppingObject(Pointers, State, PopInType, PopOutType, Duration);
    popping->SetXY(object->GetXY());
    // Before the object, so the draw order among its siblings stays.
    if (CBasePositionableObject* parent = object->GetParent())
        parent->AddChildBefore(popping, object);
    // The wrapper now holds the position, so the object moves to its origin; keeping the old
    // offset would count it twice.
    object->SetXY(0.0f, 0.0f);
    object->SetParent(popping);
    AddChild(popping);
    return popping;
}

// Popping states are reached through the pop, so the members first show where it starts.
void CExplodedPoppingObject::SetState(int32_t state)
{
    State = state == POPPING_IN ? HIDDEN : state == POPPING_OUT ? SHOWN : state;
    for (CPoppingObject* child : Members)
        child->SetState(State);
    if (state == POPPING_IN)
        PopIn();
    else if (state == POPPING_OUT)
        PopOut();
}

void CExplodedPoppingObject::PopIn()
{
    PopInChildren(0.0f);
}

void CExplodedPoppingObject::PopOut()
{
    PopOutChildren(0.0f);
}

void CExplodedPoppingObject::PopInChildren(float startDelay)
{
    PopChildren(startDelay, POPPING_IN);
}

void CExplodedPoppingObject::PopOutChildren(float startDelay)
{
    PopChildren(startDelay, POPPING_OUT);
}

void CExplodedPoppingObject::PopChildren(float startDelay, int32_t state)
{
    State = state;
    if (OrderMode != ORDER_RANDOM && OrderMode != ORDER_DISTANCE && OrderMode != ORDER_LIST)
        return;
    // Shuffled before the delays are handed out, since a delay depends on the member's index in
    // the list.
    if (OrderMode == ORDER_RANDOM)
        ShuffleMembers();
    for (size_t i = 0; i < Members.size(); ++i)
    {
        CPoppingObject* child = Members[i];
        child->Delay = StartDelay(i, startDelay, state == POPPING_OUT);
        if (state == POPPING_IN)
            child->PopIn();
        else
            child->PopOut();
    }
}

// By distance the factor is capped at a screen diagonal; otherwise the delays step evenly
// through the list.
float CExplodedPoppingObject::StartDelay(size_t index, float startDelay, bool outerFirst) const
{
    // A spread of 1 over four members gives delays of 0, 0.25, 0.5 and 0.75 after startDelay, so
    // the last starts before the full spread has passed.
    if (OrderMode != ORDER_DISTANCE)
        return startDelay + Spread / static_cast<float>(Members.size()) * static_cast<float>(index);
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    const float diagonal =
        CVec2(static_cast<float>(screen.width), static_cast<float>(screen.height)).Length();
    if (diagonal == 0.0f)
        return startDelay;
    const CVec3 position = Members[index]->GetAbsolutePosition();
    const float distance = CVec2(position.x - Centre.x, position.y - Centre.y).Length();
    // On a 300 by 400 screen the diagonal is 500: a member 250 from the centre has factor 0.5 and
    // starts halfway through the spread. Popping out turns the factor round, so the farthest
    // members go first.
    const float factor = std::min(distance, diagonal) / diagonal;
    return startDelay + (outerFirst ? 1.0f - factor : factor) * Spread;
}

// Each position swaps with one drawn uniformly at or after it.
void CExplodedPoppingObject::ShuffleMembers()
{
    for (size_t i = 0; i < Members.size(); ++i)
        std::swap(Members[i], Members[i + ShuffleRandom() % (Members.size() - i)]);
}

// The members are stepped by the scene tree; the group only follows them.
void CExplodedPoppingObject::Process(const GameTime&)
{
    if (State != POPPING_IN && State != POPPING_OUT)
        return;
    // Without members there is nothing to wait for, so the pop ends at once.
    if (Members.empty())
    {
        State = State == POPPING_IN ? SHOWN : HIDDEN;
        return;
    }
    for (const CPoppingObject* child : Members)
    {
        // One member still popping keeps the whole group popping; once none is, the last member's
        // state stays as the group's.
        State = child->GetState();
        if (State == POPPING_IN || State == POPPING_OUT)
            return;
    }
}
