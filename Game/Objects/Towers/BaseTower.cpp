#include "Game/Objects/Towers/BaseTower.h"

#include "Game/Objects/Puffets/Puffet.h"

CBaseTower::CBaseTower(int32_t playerSlot) : m_PlayerSlot(playerSlot) {}

CBaseTower::~CBaseTower()
{
    SetParentTower(nullptr);
}

void CBaseTower::RaiseUpgradeLevel(uint32_t path)
{
    if (path > 1)
        return;
    ++m_UpgradeLevels[path];
    m_UpgradeWord =
        (static_cast<uint32_t>(m_UpgradeLevels[0]) << 8) | static_cast<uint32_t>(m_UpgradeLevels[1]);
}

void CBaseTower::SetParentTower(CBaseTower* parent)
{
    if (parent == m_pParentTower)
        return;
    if (m_pParentTower)
        m_pParentTower->RemoveReference();
    m_pParentTower = parent;
    if (m_pParentTower)
        m_pParentTower->AddReference();
}

void CBaseTower::AddPops(uint32_t count, CPuffet* puffet)
{
    m_PopCount += count;
    if (m_pParentTower)
        m_pParentTower->AddPops(count, puffet);
    else if (puffet)
        puffet->PoppedByTower = {m_TowerType, m_UpgradeWord};
}
