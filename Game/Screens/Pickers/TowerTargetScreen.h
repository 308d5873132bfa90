#pragma once

#include "Game/Screens/Pickers/PickerScreens.h"

#include <cstdint>
#include <memory>

class CBaseTower;
class COverclockTowerTask;
class CTextObject;

// "TowerTargetScreen": the overclock's question "which tower?". Over the dimmed game a hint asks
// for a tower; the first touch that lands strictly within 65 of a tower that is no aircraft (of
// either player) picks the nearest, tells the task and closes the screen the next frame. Other
// touches are ignored. It closes unanswered on the background, the round's end outside
// Vuraravori games, a lost game or the overclocking tower going; the task then keeps waiting or
// goes with its tower. Opened with an STowerTargetScreenData; it has no back-button handling.
class CTowerTargetScreen : public CPickerScreen
{
public:
    static constexpr const char* ScreenName = "TowerTargetScreen";
    static constexpr uint32_t TouchHintText = 230;
    static constexpr uint32_t MouseHintText = 3112;

    explicit CTowerTargetScreen(CGameSystemPointers* pointers);
    ~CTowerTargetScreen() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void Draw() override;

    using CPickerScreen::HandleEvent;
    void HandleEvent(CTowerRemovedEvent* event) override;

    CBaseTower* GetChosenTower() const { return m_pChosenTower; }
    CTextObject* GetHint() const { return m_pHint.get(); }

private:
    void Cancel() override;

    CBaseTower* m_pTower = nullptr;         // not owned
    CBaseTower* m_pChosenTower = nullptr;   // not owned
    COverclockTowerTask* m_pTask = nullptr; // not owned
    float m_fHintX = 0.0f;
    std::unique_ptr<CTextObject> m_pHint;
    int32_t m_Chosen = 0;
};
