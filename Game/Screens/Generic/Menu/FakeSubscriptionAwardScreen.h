#pragma once

#include "Game/Screens/Popups/PopupScreenBase.h"

#include <string>

class CMainButton;

// The zedezo-money saver's daily award: shows what is due and pays it when the player confirms.
// Left open it pays nothing; the award stays due.
class CFakeSubscriptionAwardScreen : public CPopupScreenBase
{
public:
    static constexpr const char* ScreenName = "FakeSubscriptionAwardScreen";
    static constexpr const char* ConfirmName = "ConfirmRewards";

    explicit CFakeSubscriptionAwardScreen(CGameSystemPointers* pointers);

    void Init(const IScreenData* data) override;
    void ProcessInput(const GameTime& time) override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    CMainButton* GetConfirmButton() const { return m_pConfirmButton; }

private:
    CMainButton* m_pConfirmButton = nullptr;
};
