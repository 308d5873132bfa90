#pragma once

#include "Events/Observer.h"
#include "Game/Events/PuffetEvents.h"

class CEventManager;
class CPuffet;

// A puffet pointer that empties itself when the puffet leaves play (pops, escapes or is replaced
// by a regrown one), so a holder that outlives the puffet never reads freed memory. It listens
// to the game's event manager while it holds a puffet; without a manager it cannot tell, so it
// holds nothing.
class CPuffetHandle : public CObserver<CPuffetPoppedEvent>,
                      public CObserver<CPuffetEscapedEvent>,
                      public CObserver<CPuffetUpgradedEvent>
{
public:
    CPuffetHandle() = default;

    void Set(CPuffet* puffet, CEventManager* events);
    void Reset() { m_pPuffet = nullptr; }
    CPuffet* Get() const { return m_pPuffet; }

    void HandleEvent(CPuffetPoppedEvent* event, bool& consumed) override;
    void HandleEvent(CPuffetEscapedEvent* event, bool& consumed) override;
    void HandleEvent(CPuffetUpgradedEvent* event, bool& consumed) override;
    using CObserver<CPuffetPoppedEvent>::HandleEvent;
    using CObserver<CPuffetEscapedEvent>::HandleEvent;
    using CObserver<CPuffetUpgradedEvent>::HandleEvent;

private:
    void ForgetIfHeld(const CPuffet* leaving);

    CPuffet* m_pPuffet = nullptr; // not owned
};
