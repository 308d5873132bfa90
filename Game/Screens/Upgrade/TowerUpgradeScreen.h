#pragma once

#include "Game/Screens/PuffetsBaseScreen.h"

#include <memory>
#include <string>

class CBaseTower;
class CCompoundSprite;
struct STowerInfo;

// The base of the upgrade menu: the selected tower, its definition and the reticule that marks a
// hand-aimed tower's target point.
class CTowerUpgradeScreen : public CPuffetsBaseScreen
{
public:
    CTowerUpgradeScreen(const std::string& name, CGameSystemPointers* pointers);
    ~CTowerUpgradeScreen() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;

    // Shown only for a tower in manual-active mode, at its target point; small from path A level 1.
    void UpdateReticule();

    CBaseTower* GetSelectedTower() const { return m_pSelectedTower; }
    const STowerInfo* GetTowerInfo() const { return m_pTowerInfo; }
    CCompoundSprite* GetReticule() const { return m_pReticule.get(); }
    const std::string& GetReticuleFile() const { return m_ReticuleFile; }

protected:
    CBaseTower* m_pSelectedTower = nullptr;
    STowerInfo* m_pTowerInfo = nullptr;
    std::unique_ptr<CCompoundSprite> m_pReticule;
    std::string m_ReticuleFile;
};
