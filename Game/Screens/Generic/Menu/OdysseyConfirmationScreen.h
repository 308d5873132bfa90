#pragma once

#include "BaseApplication/ScreenData.h"
#include "Game/Screens/Popups/ConfirmationScreen.h"

#include <string>

// The question before an odyssey path starts.
struct SOdysseyConfirmationScreenData : public IScreenData
{
    SOdysseyConfirmationScreenData(IButtonDelegate* delegate, const std::string& bodyText, const std::string& title)
        : delegate(delegate), bodyText(bodyText), title(title)
    {
    }

    IButtonDelegate* delegate; // not owned, may be null
    std::string bodyText;
    std::string title;
};

// "OdysseyConfirmationScreen": asks whether to set out on the chosen path, with a line on what
// starting means under the question; "ConfirmNo" or "ConfirmYes" closes it and reaches the
// delegate. Back answers "ConfirmNo" while the popup stands still.
class COdysseyConfirmationScreen : public CAnsweringPopup
{
public:
    static constexpr const char* ScreenName = "OdysseyConfirmationScreen";

    explicit COdysseyConfirmationScreen(CGameSystemPointers* pointers);

    void Init(const IScreenData* data) override;

    CMainButton* GetYesButton() const { return m_pYesButton; }
    CMainButton* GetNoButton() const { return m_pNoButton; }
    CTextObject* GetNote() const { return m_pNote; }

protected:
    CBaseButton* GetBackAnswer() const override { return m_pNoButton; }

private:
    CMainButton* m_pYesButton = nullptr;
    CMainButton* m_pNoButton = nullptr;
    CTextObject* m_pNote = nullptr;
};
