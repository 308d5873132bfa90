/*
 * Turns a tap or the back key into one answer for the caller's delegate, in two kinds of question
 * popup filled from a data packet. Each Init runs the base Init, checks the packet's type, hands
 * the delegate and the row's place to InitAnswers, makes the texts and buttons, and lays the
 * buttons out last. Taps and back meet in CAnsweringPopup::ButtonPressed, which closes the popup
 * before it passes the button on.
 */
#include "Game/Screens/Popups/ConfirmationScreen.h"

#include "Graphics/Objects/TextObject.h"
#include "Loc/Loc.h"
#include "Utilities/Logger.h"

namespace
{
constexpr const char* AnswerSprite = "newshared_button_wide";
constexpr const char* AnswerSheet = "newshared";
constexpr uint32_t ConfirmYesText = 261;
constexpr uint32_t ConfirmNoText = 262;
constexpr uint32_t ConfirmOkText = 263;
const CRGBA AnswerWhite(255, 255, 255, 255);

} // namespace

// The answers stand in one row, 150 apart.
void CAnsweringPopup::InitAnswers(IButtonDelegate* delegate, CVec2 rowCentre)
{
    m_pDelegate = delegate;
    m_bInputToLayers = true;
    m_bProcessLayers = true;
    m_ButtonRowLayout.centre = rowCentre;
    m_ButtonRowLayout.spacing = CVec2(150.0f, 70.0f);
    m_ButtonStyle.buttonSheet = AnswerSheet;
    m_ButtonStyle.colour = AnswerWhite;
    // Body text and buttons join group 1. As the group exists from here on, it keeps a false first
    // setting instead of the true that a newly made group gets.
    SetAnimationGroupSettings(1, false, false, -1.0f);
}

void CAnsweringPopup::ButtonPressed(CBaseButton* button, SButtonCB& callback)
{
    ClosePopup();
    if (m_pDelegate)
        m_pDelegate->ButtonPressed(button, callback);
}

void CAnsweringPopup::BackButtonPressed()
{
    // A popup open over this one hears back first, and this one keeps still.
    CPopupScreenBase::BackButtonPressed();
    // A back press refused here is dropped, not kept for later.
    if (HasOpenChildScreen() || m_iState != POPUP_STATIC || !TakesBackNow())
        return;
    CBaseButton* answer = GetBackAnswer();
    if (!answer)
    {
        // With no answer to give, the delegate hears nothing.
        ClosePopup();
        return;
    }
    // Stands in for a real tap. Nothing but the event is filled in, and the object dies with this
    // call, so a delegate must not keep a reference to it.
    SButtonCB callback;
    callback.event = BUTTON_EVENT_TAPPED;
    ButtonPressed(answer, callback);
}

CConfirmationScreen::CConfirmationScreen(CGameSystemPointers* pointers)
    : CAnsweringPopup(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
}

void CConfirmationScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    // Null data and a packet of another type both give null. The popup then has no title, answers
    // or delegate, and back just closes it.
    const auto* packet = dynamic_cast<const SConfirmationScreenData*>(data);
    if (!packet)
    {
        SKY_LOG("%s opened without its packet", GetName());
        return;
    }
    InitAnswers(packet->delegate, CVec2(packet->buttonOffset.x, packet->buttonOffset.y + 40.0f));
    // Must come before CreateBodyText, which reads the position once.
    m_BodyTextPosition += packet->textOffset;
    CreateTitle(packet->title);
    CreateBodyText(packet->bodyText, AnswerWhite);
    auto text = [this](uint32_t id) { return m_pLoc ? m_pLoc->GetText(id) : std::string(); };
    switch (packet->buttonMode)
    {
    case SConfirmationScreenData::BUTTONS_NO_YES:
        // ArrangeButtons places buttons in the order they were added, so No comes before Yes.
        m_pNoButton = AddLockableButton(NoName, AnswerSprite, "", text(ConfirmNoText), 0.0f, 0.0f);
        m_pYesButton = AddLockableButton(YesName, AnswerSprite, "", text(ConfirmYesText), 0.0f, 0.0f);
        break;
    case SConfirmationScreenData::BUTTONS_OK:
        m_pOkButton = AddLockableButton(OkName, AnswerSprite, "", text(ConfirmOkText), 0.0f, 0.0f);
        break;
    default:
        break;
    }
    ArrangeButtons();
}

CBaseButton* CConfirmationScreen::GetBackAnswer() const
{
    // One mode makes OK and another makes No, so they don't compete. With neither, the null makes
    // back close the popup.
    return m_pOkButton ? m_pOkButton : m_pNoButton;
}

CGenericConfirmationScreen::CGenericConfirmationScreen(CGameSystemPointers* pointers)
    : CAnsweringPopup(ScreenName, pointers)
{
    m_flags |= FLAG_HOLD_INPUT;
}

void CGenericConfirmationScreen::Init(const IScreenData* data)
{
    CPopupScreenBase::Init(data);
    const auto* packet = dynamic_cast<const SGenericConfirmationScreenData*>(data);
    if (!packet)
    {
        SKY_LOG("%s opened without its packet", GetName());
        return;
    }
    InitAnswers(packet->delegate, CVec2(0.0f, 60.0f));
    CreateTitle(packet->title);
    CreateBodyText(packet->text, AnswerWhite);
    m_pNoButton = AddLockableButton(packet->noButtonName, AnswerSprite, "", packet->noText, 0.0f, 0.0f);
    m_pYesButton = AddLockableButton(packet->yesButtonName, AnswerSprite, "", packet->yesText, 0.0f, 0.0f);
    if (!packet->note.empty())
    {
        // Not entered among the buttons, so ArrangeButtons leaves it at y 10, above the row's
        // centre at y 60.
        m_pNote = new CTextObject(CVec2(0.0f, 10.0f), m_pBodyFont, packet->note);
        AddObject(m_pNote, nullptr, true, 1);
    }
    ArrangeButtons();
}
