#pragma once

#include "BaseApplication/ScreenData.h"
#include "Game/Screens/Popups/BaseUnlockPopup.h"

#include <cstdint>

// The mastery levels just earned: those above oldLevel up to newLevel.
struct SMasteryUnlockData : public IScreenData
{
    int32_t newLevel = 0;
    int32_t oldLevel = 0;
};

// "MasteryUnlockPopupScreen": one page a mastery level just earned, in rising order, with the
// level's name and what it unlocks; paged by the arrows, closed by its close button or the back
// key. The profile was updated and saved before it opened: the popup writes nothing.
class CMasteryUnlockPopup : public CBaseUnlockPopup
{
public:
    static constexpr const char* ScreenName = "MasteryUnlockPopupScreen";
    static constexpr uint32_t TitleText = 2811;
    static constexpr uint32_t HeaderText = 2812; // one string: the level's name
    static constexpr const char* PageLayout = "mastery_unlock.json";

    explicit CMasteryUnlockPopup(CGameSystemPointers* pointers);

    void LoadAssets() override;
    void Init(const IScreenData* data) override;

    // One page a level from first to last; none when last is below first.
    void CreatePages(int32_t firstLevel, int32_t lastLevel);
};
