#pragma once

#include "BaseApplication/ScreenData.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <string>

// A question with No and Yes, a note with OK, or a notice without buttons that back closes.
// Buttons "ConfirmNo", "ConfirmYes", "ConfirmOk".
struct SConfirmationScreenData : public IScreenData
{
    enum eButtonMode : int32_t
    {
        BUTTONS_NO_YES = 0,
        BUTTONS_OK = 1,
        BUTTONS_NONE = 2,
    };

    SConfirmationScreenData(IButtonDelegate* delegate, const std::string& title, const std::string& bodyText)
        : delegate(delegate), bodyText(bodyText), title(title)
    {
    }

    IButtonDelegate* delegate; // not owned, may be null
    std::string bodyText;
    std::string title;
    // Any mode other than the first two makes no button.
    int32_t buttonMode = BUTTONS_NO_YES;
    // The button row is centred at (x, y + 40).
    CVec2 buttonOffset;
    // Added to the body text's place.
    CVec2 textOffset;
};

// A question whose two buttons the caller names and labels.
struct SGenericConfirmationScreenData : public IScreenData
{
    static constexpr const char* DefaultNoName = "GenericConfirmNo";
    static constexpr const char* DefaultYesName = "GenericConfirmYes";

    SGenericConfirmationScreenData() = default;
    SGenericConfirmationScreenData(IButtonDelegate* delegate, const std::string& title,
                                   const std::string& text, const std::string& yesText,
                                   const std::string& noText)
        : delegate(delegate), text(text), title(title), yesText(yesText), noText(noText)
    {
    }

    IButtonDelegate* delegate = nullptr; // not owned, may be null
    std::string text;
    std::string title;
    std::string yesText;
    std::string noText;
    // An extra line under the body text when not empty.
    std::string note;
    std::string noButtonName = DefaultNoName;
    std::string yesButtonName = DefaultYesName;
};

// The popups that hand an answer back: a press closes the popup and then reaches the caller's
// delegate with the same button, told apart by name. Back presses the No (or the only) answer,
// or closes a popup without answers, and only when the popup stands still with no popup open
// over it.
class CAnsweringPopup : public CPopupScreenBase
{
public:
    using CPopupScreenBase::CPopupScreenBase;

    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void BackButtonPressed() override;

protected:
    // What every answering popup sets first: the delegate, input and processing through its
    // layers, the answers' row centred there with its style, and its first group at once.
    void InitAnswers(IButtonDelegate* delegate, CVec2 rowCentre);
    // The button back presses; null when there is none.
    virtual CBaseButton* GetBackAnswer() const = 0;
    // Whether back may answer now, beyond standing still with no child.
    virtual bool TakesBackNow() const { return true; }

    IButtonDelegate* m_pDelegate = nullptr;
};

class CConfirmationScreen : public CAnsweringPopup
{
public:
    static constexpr const char* ScreenName = "ConfirmationScreen";
    static constexpr const char* YesName = "ConfirmYes";
    static constexpr const char* NoName = "ConfirmNo";
    static constexpr const char* OkName = "ConfirmOk";

    explicit CConfirmationScreen(CGameSystemPointers* pointers);

    void Init(const IScreenData* data) override;

    CMainButton* GetYesButton() const { return m_pYesButton; }
    CMainButton* GetNoButton() const { return m_pNoButton; }
    CMainButton* GetOkButton() const { return m_pOkButton; }

protected:
    CBaseButton* GetBackAnswer() const override;

private:
    CMainButton* m_pYesButton = nullptr;
    CMainButton* m_pNoButton = nullptr;
    CMainButton* m_pOkButton = nullptr;
};

class CGenericConfirmationScreen : public CAnsweringPopup
{
public:
    static constexpr const char* ScreenName = "GenericConfirmationScreen";

    explicit CGenericConfirmationScreen(CGameSystemPointers* pointers);

    void Init(const IScreenData* data) override;

    CMainButton* GetYesButton() const { return m_pYesButton; }
    CMainButton* GetNoButton() const { return m_pNoButton; }
    CTextObject* GetNote() const { return m_pNote; }

protected:
    CBaseButton* GetBackAnswer() const override { return m_pNoButton; }
    bool TakesBackNow() const override { return !m_bButtonsHidden; }

private:
    CMainButton* m_pYesButton = nullptr;
    CMainButton* m_pNoButton = nullptr;
    CTextObject* m_pNote = nullptr;
};
