#pragma once

#include "BaseApplication/ScreenData.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

class CGameScreen;
class COverclockTowerTask;
struct SWeaponTaskReadContext;

// What the tower target screen is opened with: the firing tower and the task that waits for the
// player's choice.
struct STowerTargetScreenData : public IScreenData
{
    CBaseTower* Tower = nullptr;
    COverclockTowerTask* Task = nullptr;
};

// Lets the player pick a tower ("OverclockTask"): the tower target screen writes the choice back,
// and the next frame fires the sub-tasks at the chosen point (usually a tower modifier aimed at
// that tower) and ends. Without the screen it ends on its next frame and its weapon is ready again.
class COverclockTowerTask : public CWeaponTask
{
public:
    static constexpr const char* TargetScreenName = "TowerTargetScreen";

    using CWeaponTask::CWeaponTask;

    std::unique_ptr<CWeaponTask> Clone() const override;
    // Opens the target screen unless a tower was chosen already.
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void Process(const GameTime& time) override;
    void ReadKeys(const SWeaponTaskReadContext& /*context*/) {}

    // The player's choice: the chosen tower's position. False when a choice was made already.
    bool Choose(CVec2 point);
    // The chosen tower's position becomes the choice.
    bool TakeTowerChoice(CBaseTower& chosen) override { return Choose(chosen.GetXY()); }
    bool IsChosen() const { return m_Chosen; }
    CVec2 GetChosenPoint() const { return m_ChosenPoint; }

private:
    CGameScreen* m_pGameScreen = nullptr; // not owned
    bool m_Chosen = false;
    bool m_CannotBeChosen = false; // the target screen could not be opened
    CVec2 m_ChosenPoint;
};
