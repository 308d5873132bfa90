#pragma once

#include "Game/Screens/Popups/PopupScreenBase.h"

#include <cstdint>
#include <string>

class CSparkleLayer;
class CTextObject;

// "TowerUnlockScreen": a new tower, or the level-4 upgrades of a tower, announced over the game:
// the player's rank, the tower's avatar in a spinning flare with sparkles, and its name and
// description. What it announces is recorded in the profile and saved as soon as it is built, so
// leaving the game at once loses nothing. Any tap closes it.
class CTowerUnlockScreen : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "TowerUnlockScreen";
    // The event's level that stands for a tower's level-4 upgrades.
    static constexpr int32_t Level4Upgrades = 3;

    explicit CTowerUnlockScreen(CGameSystemPointers* pointers);
    ~CTowerUnlockScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override;
    void SetPopupState(int32_t state) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    uint64_t GetTowerType() const { return m_uTowerType; }
    CTextObject* GetRankText() const { return m_pRankText; }
    CTextObject* GetNameText() const { return m_pNameText; }
    CTextObject* GetDescriptionText() const { return m_pDescriptionText; }
    CSparkleLayer* GetSparkles() const { return m_pSparkles; }

private:
    void RecordUnlock(int32_t level);

    uint64_t m_uTowerType = 0;
    CBasePositionableObject* m_pContent = nullptr;
    CTextObject* m_pRankText = nullptr;
    CTextObject* m_pNameText = nullptr;
    CTextObject* m_pDescriptionText = nullptr;
    CSparkleLayer* m_pSparkles = nullptr;
};
