#pragma once

#include "Game/Screens/Popups/PopupScreenBase.h"

#include <memory>
#include <string>

class CPlayerCurrencyButton;

// A popup with a player's currency button (tokens or zedezo money) in a top corner and a help
// button. The currency button processes with the popup, takes input while the popup stands still,
// draws before or after the popup's foreground and is placed again when the screen changes size;
// the closing of a child brings back the popup's buttons and the currency button's add symbol, or
// opens the popup after its first help. The scripted player finds the currency, help and close
// buttons by name, and the popup's own buttons through FindOwnTarget.
class CCurrencyPopup : public CPopupScreenBase
{
public:
    CCurrencyPopup(const std::string& name, CGameSystemPointers* pointers, bool currencyOverForeground);
    ~CCurrencyPopup() override;

    void Uninit() override;
    void ScreenResized() override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;
    void Process(const GameTime& time) override;
    void ProcessInput(const GameTime& time) override;
    void DrawForeground() override;
    bool FindTouchTarget(const std::string& name, CVec2& point) const override;

    CPlayerCurrencyButton* GetCurrencyButton() const { return m_pCurrencyButton.get(); }
    CSpriteButton* GetHelpButton() const { return m_pHelpButton; }

protected:
    // The button of the name among the popup's own, or null.
    virtual CBasePositionableObject* FindOwnTarget(const std::string& name) const = 0;

    std::unique_ptr<CPlayerCurrencyButton> m_pCurrencyButton;
    CSpriteButton* m_pHelpButton = nullptr; // the foreground's

private:
    bool m_bCurrencyOverForeground;
};
