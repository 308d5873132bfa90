#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/Weapon.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTaskOwner.h"
#include "Game/Registry/GameSystemPointers.h"

CWeaponTask::CWeaponTask(CWeaponFactory* factory) : m_pWeaponFactory(factory) {}

CWeaponTask::CWeaponTask(const CWeaponTask& source)
    : CBasePositionableObject(), m_SubtaskFilter(source.m_SubtaskFilter), m_TaskType(source.m_TaskType),
      m_DrawLayers(source.m_DrawLayers), m_Key(source.m_Key), m_Address(source.m_Address),
      m_ModifierStack(source.m_ModifierStack), m_pWeapon(source.m_pWeapon),
      m_pSystemPointers(source.m_pSystemPointers), m_pWeaponFactory(source.m_pWeaponFactory),
      m_pMovement(source.m_pMovement ? source.m_pMovement->Clone() : nullptr),
      m_Terminated(source.m_Terminated), m_CanTargetCamo(source.m_CanTargetCamo)
{
    SetTower(source.m_pTower);
}

CWeaponTask::~CWeaponTask()
{
    // Whoever deletes a task, its weapon never keeps it.
    if (m_pWeapon)
        m_pWeapon->ForgetLiveTask(this);
    if (m_pTower)
        m_pTower->RemoveReference();
}

CWeapon* CWeaponTask::GetWeapon() const
{
    return m_pWeapon ? m_pWeapon->GetWeapon() : nullptr;
}

void CWeaponTask::EndGivingCooldownBack()
{
    if (CWeapon* weapon = GetWeapon())
        weapon->SetReady();
    Terminate();
}

void CWeaponTask::SetTower(CBaseTower* tower)
{
    if (tower)
        tower->AddReference();
    if (m_pTower)
        m_pTower->RemoveReference();
    m_pTower = tower;
    if (!tower || !m_pSystemPointers)
        return;
    // Sub-tasks are made by the factory of the player who owns the tower.
    const int32_t player = tower->m_PlayerSlot;
    const auto& factories = m_pSystemPointers->m_pWeaponFactory;
    if (player >= 0 && static_cast<size_t>(player) < factories.size() &&
        factories[static_cast<size_t>(player)])
        m_pWeaponFactory = factories[static_cast<size_t>(player)];
}

void CWeaponTask::CopyBaseTo(CWeaponTask* other) const
{
    if (other != this)
        other->m_ModifierStack = m_ModifierStack;
    other->m_CanTargetCamo = other->m_ModifierStack.CanTargetCamo(m_CanTargetCamo);
    other->m_pWeapon = m_pWeapon;
    other->SetTower(m_pTower);
}
