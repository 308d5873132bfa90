/*
 * Opens the tower selection screen as a child of the game screen, handing it the firing tower and
 * weapon. FireAt records in m_Opened whether that worked, and the next Process ends the task
 * accordingly.
 */
#include "Game/Objects/Weapons/WeaponTasks/TowerCreation/RedeployTowerTask.h"

#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/ScreenFactory.h"
#include "Utilities/Logger.h"

std::unique_ptr<CWeaponTask> CRedeployTowerTask::Clone() const
{
    return std::make_unique<CRedeployTowerTask>(*this);
}

void CRedeployTowerTask::FireAt(CPuffet* /*target*/, CVec2 /*position*/, CVec2 /*direction*/)
{
    CGameSystemPointers* registry = GetSystemPointers();
    CGameScreen* game = registry ? registry->m_pGameScreen : nullptr;
    if (!game)
    {
        SKY_LOG(
            "RedeployTower: no game screen to choose a tower on; nothing is redeployed and the cooldown is "
            "given back");
        return;
    }
    SInGameTowerSelectionData selection;
    selection.Tower = GetTower();
    selection.Weapon = GetWeapon();
    m_Opened = OpenChildScreen(game, SelectionScreenName, registry, &selection, 0, -1.0f);
    if (!m_Opened)
        SKY_LOG("RedeployTower: the tower selection could not be opened; nothing is redeployed and the "
                "cooldown is given back");
}

void CRedeployTowerTask::Process(const GameTime& /*time*/)
{
    // m_Opened is still false when FireAt found no game screen, so that case also ends with the
    // cooldown given back.
    if (m_Opened)
        Terminate();
    else
        EndGivingCooldownBack();
}
