#pragma once

#include "BaseApplication/ScreenData.h"
#include "Game/Objects/Weapons/WeaponTasks/Core/WeaponTask.h"

#include <memory>

// What the tower selection opened by a redeploy works on: the firing aircraft and its weapon.
struct SInGameTowerSelectionData : public IScreenData
{
    CBaseTower* Tower = nullptr;
    CWeapon* Weapon = nullptr;
};

// Lets the player pick a tower for the firing aircraft to carry elsewhere ("RedeployTower"):
// opens the in-game tower selection over the game screen and ends on its next frame. Without the
// selection its weapon is ready again as the task ends.
class CRedeployTowerTask : public CWeaponTask
{
public:
    static constexpr const char* SelectionScreenName = "InGameTowerSelectionScreen";

    explicit CRedeployTowerTask(CWeaponFactory* factory) : CWeaponTask(factory) {}
    CRedeployTowerTask(const CRedeployTowerTask& source) = default;

    void ReadKeys(const SWeaponTaskReadContext& /*context*/) {}

    std::unique_ptr<CWeaponTask> Clone() const override;
    void FireAt(CPuffet* target, CVec2 position, CVec2 direction) override;
    void Process(const GameTime& time) override;

    // Whether the selection was opened: false (logged) without a game screen or a selection screen.
    bool OpenedSelection() const { return m_Opened; }

private:
    bool m_Opened = false;
};
