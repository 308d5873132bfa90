#pragma once

#include "Game/Screens/Pickers/PickerScreens.h"

#include "Math/Vec2.h"

#include <memory>

class CBaseTower;
class CCompoundSprite;

// "ManualTargetScreen": sets the fixed target point of a tower in the manual target mode. The
// reticule follows a held touch or a hovering mouse; where the touch lifts becomes the tower's
// target. Every other way out (back, background, the round's end outside Vuraravori games, a lost
// game, the tower going) leaves the target as it was. It sends nothing to a co-op partner: the
// game's periodic tick carries the changed point. Opened with an SManualTargetData.
class CManualTargetScreen : public CPickerScreen
{
public:
    static constexpr const char* ScreenName = "ManualTargetScreen";

    explicit CManualTargetScreen(CGameSystemPointers* pointers);
    ~CManualTargetScreen() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;

    using CPickerScreen::HandleEvent;
    void HandleEvent(CTowerRemovedEvent* event) override;

    CCompoundSprite* GetReticule() const { return m_pReticule.get(); }

private:
    void Cancel() override;

    bool m_bMoved = false;
    std::unique_ptr<CCompoundSprite> m_pReticule;
    CBaseTower* m_pTower = nullptr; // not owned
    // Where the reticule stands: the target once the touch lifts.
    CVec2 m_Point;
};
