/*
 * Keeps one puffet pointer and clears it when a popped, escaped or upgraded event names that same
 * puffet; events about other puffets leave it alone.
 */
#include "Game/Objects/Puffets/PuffetHandle.h"

void CPuffetHandle::Set(CPuffet* puffet, CEventManager* events)
{
    m_pPuffet = events ? puffet : nullptr;
    // Returns before subscribing, and cancels no earlier subscription; later events then find no
    // match.
    if (!m_pPuffet)
        return;
    CObserver<CPuffetPoppedEvent>::Subscribe(events);
    CObserver<CPuffetEscapedEvent>::Subscribe(events);
    CObserver<CPuffetUpgradedEvent>::Subscribe(events);
}

void CPuffetHandle::ForgetIfHeld(const CPuffet* leaving)
{
    if (leaving && leaving == m_pPuffet)
        m_pPuffet = nullptr;
}

void CPuffetHandle::HandleEvent(CPuffetPoppedEvent* event, bool& /*consumed*/)
{
    ForgetIfHeld(event->Puffet);
}

void CPuffetHandle::HandleEvent(CPuffetEscapedEvent* event, bool& /*consumed*/)
{
    ForgetIfHeld(event->Puffet);
}

void CPuffetHandle::HandleEvent(CPuffetUpgradedEvent* event, bool& /*consumed*/)
{
    ForgetIfHeld(event->Puffet);
}
