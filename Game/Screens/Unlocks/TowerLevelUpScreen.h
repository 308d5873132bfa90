#pragma once

#include "Game/Screens/Popups/BaseUnlockPopup.h"

#include <vector>

class CTowerLevelUpScrollerItem;
struct STowerLevelUpData;

// "TowerLevelUpScreen": every level-up the game has queued, one page each (a new upgrade level,
// or a tower's Pro version), paged with the Prev and Next arrows. Each level-up is recorded in
// the profile and saved as its page is built; the popup closes by its close or back button.
class CTowerLevelUpScreen : public CBaseUnlockPopup
{
public:
    static constexpr const char* ScreenName = "TowerLevelUpScreen";

    explicit CTowerLevelUpScreen(CGameSystemPointers* pointers);
    ~CTowerLevelUpScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Process(const GameTime& time) override;
    void SetPopupState(int32_t state) override;

    const std::vector<CTowerLevelUpScrollerItem*>& GetPages() const { return m_Pages; }

private:
    void AddPage(const STowerLevelUpData& levelUp);

    std::vector<CTowerLevelUpScrollerItem*> m_Pages; // the scroller's items
};
