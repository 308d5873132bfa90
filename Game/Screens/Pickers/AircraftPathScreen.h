#pragma once

#include "Game/Screens/Pickers/PickerScreens.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <memory>

class CAircraft;
class CBaseTower;
class CCompoundSprite;
class CGameScreen;
class CTextObject;

// "AircraftPathScreen": the two points an aircraft patrols between. The first release fixes the
// first point, the second release the second; then the aircraft flies Patrol between them and
// the co-op partner hears the mode and the points. Points whose 10-point circle leaves the map's
// play area are ignored. Any other way out leaves the aircraft as it was and sends nothing.
// Opened with an SAircraftPathData.
class CAircraftPathScreen : public CPickerScreen
{
public:
    static constexpr const char* ScreenName = "AircraftPathScreen";
    static constexpr uint32_t FirstPointText = 231;
    static constexpr uint32_t SecondPointText = 232;
    // A point is taken when a circle this wide around it lies in the play area.
    static constexpr float PointMargin = 10.0f;
    // Where an unset point waits, off the screen.
    static constexpr float UnsetPoint = -100.0f;

    explicit CAircraftPathScreen(CGameSystemPointers* pointers);
    ~CAircraftPathScreen() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;

    using CPickerScreen::HandleEvent;
    void HandleEvent(CTowerRemovedEvent* event) override;

    // A point under the finger, committed on release.
    void HandlePoint(bool commit, CVec2 point);

    int32_t GetStage() const { return m_Stage; }
    CVec2 GetPoint(int32_t index) const { return index == 0 ? m_FirstPoint : m_SecondPoint; }
    CTextObject* GetHint() const { return m_pHint.get(); }

private:
    void Cancel() override;
    void Commit();

    CAircraft* m_pAircraft = nullptr; // not owned
    CBaseTower* m_pOwner = nullptr;   // the tower that launched it; not owned
    std::unique_ptr<CCompoundSprite> m_pReticule;
    std::unique_ptr<CTextObject> m_pHint;
    CVec2 m_FirstPoint{UnsetPoint, UnsetPoint};
    CVec2 m_SecondPoint{UnsetPoint, UnsetPoint};
    CGameScreen* m_pGameScreen = nullptr; // not owned
    int32_t m_Stage = 0;
};
