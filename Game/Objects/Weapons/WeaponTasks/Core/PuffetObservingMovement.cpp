/*
 * Narrows the puffet events it hears to those of the movement's own target: a pop or an upgrade
 * goes to its hook, an escape to LoseTarget. While there is no target, these events are ignored.
 */
#include "Game/Objects/Weapons/WeaponTasks/Core/PuffetObservingMovement.h"

#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"
#include "Game/Registry/GameSystemPointers.h"

void CPuffetObservingMovement::HandleEvent(CPuffetPoppedEvent* event, bool& /*consumed*/)
{
    if (m_pTarget && event->Puffet == m_pTarget)
        OnTargetPopped(*event);
}

void CPuffetObservingMovement::HandleEvent(CPuffetEscapedEvent* event, bool& /*consumed*/)
{
    if (m_pTarget && event->Puffet == m_pTarget)
        LoseTarget();
}

void CPuffetObservingMovement::HandleEvent(CPuffetUpgradedEvent* event, bool& /*consumed*/)
{
    if (m_pTarget && event->Puffet == m_pTarget)
        OnTargetUpgraded(*event);
}

void CPuffetObservingMovement::SubscribeToPuffets()
{
    // m_pTask must be set before this call; otherwise it returns without subscribing and the
    // handlers hear nothing.
    const CGameSystemPointers* registry = m_pTask ? m_pTask->GetSystemPointers() : nullptr;
    if (!registry || !registry->m_pEventManager)
        return;
    CObserver<CPuffetPoppedEvent>::Subscribe(registry->m_pEventManager);
    CObserver<CPuffetEscapedEvent>::Subscribe(registry->m_pEventManager);
    CObserver<CPuffetUpgradedEvent>::Subscribe(registry->m_pEventManager);
}
