/*
 * Grants a tower bonus by adding one agent per count to the game found when Apply runs.
 */
#include "Game/Managers/RoundBonus.h"

#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"

void CInventoryTowerRoundBonus::Apply()
{
    CGameProfile* game = m_pSystemPointers ? m_pSystemPointers->m_pGameProfile : nullptr;
    if (!game)
        return;
    for (uint32_t i = 0; i < m_Count; ++i)
        game->AddToInventory(m_TowerType);
}
