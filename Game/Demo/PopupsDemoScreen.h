#pragma once

#include "Game/Screens/PuffetsBaseScreen.h"
#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Objects/ButtonDelegate.h"

#include <cstdint>

class CBuildingName;
class CNewSashNotification;

// The launcher's --demo popups: over a white picture with a row of main buttons (padlock, sash
// and cross overlays), a toggle, a waving title and a sash revealing its count, a confirmation
// opens at frame 10 and an information popup with an action button over it at frame 120; the
// demo taps them as a player would: the action, the back arrow, from frame 260 a three-page paged
// popup (Next twice, then closed), and Yes, which opens a processing overlay for a second.
// Then a toggle popup opens (frame 500), whose toggle the demo presses twice before closing it,
// and a promotion of another game with its picture (frame 680), which the demo declines.
// Every answer that reaches the demo is logged with its button name.
class CPopupsDemoScreen : public CPuffetsBaseScreen, public IButtonDelegate
{
public:
    static constexpr const char* Name = "PopupsDemo";
    static constexpr const char* DemoName = "popups";
    static constexpr const char* ActionName = "DemoAction";
    static constexpr int32_t ConfirmationFrame = 10;
    static constexpr int32_t InformationFrame = 120;
    static constexpr int32_t ActionFrame = 200;
    static constexpr int32_t CloseInformationFrame = 244;
    static constexpr int32_t PagedFrame = 260;
    static constexpr int32_t FirstNextFrame = 305;
    static constexpr int32_t SecondNextFrame = 335;
    static constexpr int32_t ClosePagedFrame = 365;
    static constexpr int32_t AnswerFrame = 410;
    static constexpr int32_t ProcessingFrames = 60;
    static constexpr int32_t ToggleFrame = 500;
    static constexpr int32_t FirstToggleFrame = 560;
    static constexpr int32_t SecondToggleFrame = 590;
    static constexpr int32_t CloseToggleFrame = 620;
    static constexpr int32_t PromoFrame = 680;
    static constexpr int32_t DeclinePromoFrame = 780;
    // The promotion's picture: a shipped picture of its own, as a downloaded one would be.
    static constexpr const char* PromoPicture = "news_coop";
    // Popups stand over the screen that opens them.
    static constexpr float PopupPriority = -1.0f;

    CPopupsDemoScreen();
    ~CPopupsDemoScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Process(const GameTime& time) override;
    void Draw() override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;

private:
    void BuildWidgets();
    void RunScript();
    void OpenConfirmation();
    void OpenInformation();
    void OpenPagedPopup();
    // Presses a button of an open popup as a tap would.
    void PressButtonOf(const char* screen, const std::string& button);
    void OpenProcessing();
    void OpenToggle();
    void OpenPromo();

    CBasePositionableObject m_Scene;
    CBuildingName* m_pTitle = nullptr;
    CNewSashNotification* m_pSash = nullptr;
    int32_t m_Frame = 0;
    int32_t m_ProcessingEnd = -1;
};
