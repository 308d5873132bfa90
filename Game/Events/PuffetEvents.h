#pragma once

#include "Events/Event.h"
#include "Math/Vec2.h"

class CPuffet;

// The puffet manager's news; the event manager deletes them after delivery.
class CBasePuffetEvent : public IEvent
{
public:
    explicit CBasePuffetEvent(CPuffet* puffet) : Puffet(puffet) {}
    CPuffet* Puffet;
};

class CPuffetSpawnedEvent : public CBasePuffetEvent
{
public:
    using CBasePuffetEvent::CBasePuffetEvent;
};

// The puffet reached its path's end; observers take lives (its RPE while its health is above 0).
class CPuffetEscapedEvent : public CBasePuffetEvent
{
public:
    using CBasePuffetEvent::CBasePuffetEvent;
};

// Sent after the children are made, before they are placed. DestroyedOutright: no children were
// made, so observers count the whole RPE as pops.
class CPuffetPoppedEvent : public CBasePuffetEvent
{
public:
    CPuffetPoppedEvent(CPuffet* puffet, CPuffet* firstChild, bool destroyedOutright)
        : CBasePuffetEvent(puffet), FirstChild(firstChild), DestroyedOutright(destroyedOutright)
    {
    }
    CPuffet* FirstChild;
    bool DestroyedOutright;
};

// A regrowing puffet is replaced; NewPuffet is null when the factory made none.
class CPuffetUpgradedEvent : public CBasePuffetEvent
{
public:
    CPuffetUpgradedEvent(CPuffet* puffet, CPuffet* newPuffet) : CBasePuffetEvent(puffet), NewPuffet(newPuffet)
    {
    }
    CPuffet* NewPuffet;
};

class CPuffetDamagedEvent : public CBasePuffetEvent
{
public:
    CPuffetDamagedEvent(CPuffet* puffet, bool damaged, float amount)
        : CBasePuffetEvent(puffet), Damaged(damaged), Amount(amount)
    {
    }
    bool Damaged;
    float Amount;
};

// A puffet held inside a tower's store was thrown back out alive; the store lets it go.
class CPuffetLeftStoreEvent : public CBasePuffetEvent
{
public:
    using CBasePuffetEvent::CBasePuffetEvent;
};

// Every puffet left play at once without pops or escapes (the game was reset); holders of puffet
// pointers drop them all.
class CPuffetsClearedEvent : public IEvent
{
};

// A projectile was stopped by a puffet that throws sparks (a shielded boss); Angle is the
// projectile's angle less 270 degrees.
class CPuffetSparkEvent : public CBasePuffetEvent
{
public:
    CPuffetSparkEvent(CPuffet* puffet, CVec2 position, float angle)
        : CBasePuffetEvent(puffet), Position(position), Angle(angle)
    {
    }
    CVec2 Position;
    float Angle;
};

// A boss threw a stun projectile from its position at a tower's; the game screen shows it.
class CPuffetStunProjectileEvent : public CBasePuffetEvent
{
public:
    CPuffetStunProjectileEvent(CPuffet* puffet, CVec2 from, CVec2 to)
        : CBasePuffetEvent(puffet), From(from), To(to)
    {
    }
    CVec2 From;
    CVec2 To;
};
