/*
 * Waits for the player to pick a tower and then turns the pick into sub-tasks. FireAt opens the
 * screen and hands it this task, the screen answers through Choose, and Process looks at the
 * outcome each frame. Choose only stores the point, so the sub-tasks are launched from Process and
 * not from inside the screen's call.
 */
#include "Game/Objects/Weapons/WeaponTasks/TowerModifiers/OverclockTowerTask.h"

#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/TaskChildren.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/ScreenFactory.h"
#include "Utilities/Logger.h"

std::unique_ptr<CWeaponTask> COverclockTowerTask::Clone() const
{
    return std::make_unique<COverclockTowerTask>(*this);
}

void COverclockTowerTask::FireAt(CPuffet* /*target*/, CVec2 /*position*/, CVec2 /*direction*/)
{
    if (!GetTower())
    {
        SKY_LOG("An overclock fired without a tower has no tower to offer; it ends");
        Terminate();
        return;
    }
    CGameSystemPointers* registry = GetSystemPointers();
    m_pGameScreen = registry ? registry->m_pGameScreen : nullptr;
    // A choice made before firing needs no screen; the next Process acts on it.
    if (m_Chosen)
        return;
    STowerTargetScreenData data;
    data.Tower = GetTower();
    data.Task = this;
    // Without the screen no choice can come: the task ends on its next frame.
    m_CannotBeChosen = !OpenChildScreen(m_pGameScreen, TargetScreenName, registry, &data, 0, -1.0f);
    if (m_CannotBeChosen)
        SKY_LOG("The overclock could not open \"%s\": it ends and gives its cooldown back", TargetScreenName);
}

bool COverclockTowerTask::Choose(CVec2 point)
{
    // The first choice stands, and a pick that arrives after the task has ended is refused.
    if (m_Chosen || IsTerminated())
        return false;
    m_Chosen = true;
    m_ChosenPoint = point;
    return true;
}

void COverclockTowerTask::Process(const GameTime& /*time*/)
{
    if (IsTerminated())
        return;
    if (!m_Chosen)
    {
        if (m_CannotBeChosen)
            EndGivingCooldownBack();
        return;
    }
    // The tower is asked for again, because it may have gone while the screen was open.
    CBaseTower* tower = GetTower();
    if (!tower)
    {
        SKY_LOG("The overclock's tower is gone; the choice is dropped");
        Terminate();
        return;
    }
    // Only the local player's own tower is reported. The point travels as an offset from the
    // tower: a tower at (100, 50) with the choice (130, 90) sends (30, 40).
    if (m_pGameScreen && tower->m_PlayerSlot == m_pGameScreen->GetPacket().localPlayerIndex)
    {
        const CVec2 offset = m_ChosenPoint - tower->GetXY();
        m_pGameScreen->SendNetworkEvent(SOpponentOverclock{tower->GetTowerId(), offset.x, offset.y});
    }
    for (std::unique_ptr<CWeaponTask>& child : MakeChildTasks(*this))
        LaunchChildTask(*this, std::move(child), nullptr, m_ChosenPoint, {0.0f, 0.0f});
    Terminate();
}
