/*
 * Collects both votes by polling. A press on the go-on button merely sends the choice; Process
 * then asks on its calls whether the two decision objects show a won vote and reports it once
 * through OnVoteWon. Stopping, by button or back, waits for no answer and goes straight to
 * LeaveVote. A derived Init has to call AddDecisions, which creates the objects that are polled.
 */
#include "Game/Screens/EndOfGame/CoopVotePopup.h"

#include "Game/Profile/GameProfile.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/EndOfGame/CoopDecision.h"

CCoopVotePopup::CCoopVotePopup(const std::string& name, CGameSystemPointers* pointers, std::string goOnButton,
                               std::string stopButton)
    : CPopupScreenBase(name, pointers), m_GoOnButton(std::move(goOnButton)),
      m_StopButton(std::move(stopButton))
{
    m_flags |= FLAG_HOLD_INPUT;
}

void CCoopVotePopup::AddDecisions()
{
    const CGameProfile* record = m_pSystemPointers ? m_pSystemPointers->m_pGameProfile : nullptr;
    m_pLocalDecision =
        new CDecisionObject(m_pSystemPointers, m_pButtonFont, true, record ? record->m_LocalPlayerName : "");
    AddButton(m_pLocalDecision, m_pButtonLayer);
    m_pPartnerDecision =
        new CDecisionObject(m_pSystemPointers, m_pButtonFont, false, record ? record->m_PartnerName : "");
    AddButton(m_pPartnerDecision, m_pButtonLayer);
}

void CCoopVotePopup::Uninit()
{
    CPopupScreenBase::Uninit();
    m_pLocalDecision = m_pPartnerDecision = nullptr;
}

void CCoopVotePopup::Process(const GameTime& time)
{
    CPopupScreenBase::Process(time);
    if (m_bWon || GetPopupState() != POPUP_STATIC || !IsCoopVoteWon(m_pLocalDecision, m_pPartnerDecision))
        return;
    // Set before OnVoteWon so that further Process calls, while the popup closes, do not report
    // the vote again.
    m_bWon = true;
    ForgetAllyDecision(m_pSystemPointers);
    OnVoteWon();
}

void CCoopVotePopup::ButtonPressed(CBaseButton* button, SButtonCB&)
{
    if (!button)
        return;
    if (button->GetName() == m_GoOnButton)
        SendCoopDecision(m_pSystemPointers, true);
    else if (button->GetName() == m_StopButton)
        ChooseStop();
}

void CCoopVotePopup::BackButtonPressed()
{
    CPopupScreenBase::BackButtonPressed();
    // Back counts as a vote only while the popup is static with its buttons shown and no child
    // screen open.
    if (GetPopupState() == POPUP_STATIC && !HasOpenChildScreen() && !AreButtonsHidden())
        ChooseStop();
}

void CCoopVotePopup::ChooseStop()
{
    SendCoopDecision(m_pSystemPointers, false);
    LeaveVote();
}
