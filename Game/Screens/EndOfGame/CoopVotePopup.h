#pragma once

#include "Game/Screens/Popups/PopupScreenBase.h"

#include <string>

class CDecisionObject;

// A popup on which both players of a co-op game vote to go on (freeplay, a retry) or to stop,
// both choices shown side by side. Going on waits, without a time-out, until the partner's choice
// is known (a lost partner counts as stopping); then the vote is won and the partner's stored
// choice forgotten. Stopping sends the choice and leaves at once; back acts as stopping.
class CCoopVotePopup : public CPopupScreenBase
{
public:
    CCoopVotePopup(const std::string& name, CGameSystemPointers* pointers, std::string goOnButton,
                   std::string stopButton);

    void Uninit() override;
    void BackButtonPressed() override;
    void Process(const GameTime& time) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    CDecisionObject* GetLocalDecision() const { return m_pLocalDecision; }
    CDecisionObject* GetPartnerDecision() const { return m_pPartnerDecision; }

protected:
    // This player's decision and the partner's, as the next two objects of the button row.
    void AddDecisions();
    // This player chose to stop; the choice has been sent.
    virtual void LeaveVote() = 0;
    // Both choices are known and this player's is to go on: the popup closes.
    virtual void OnVoteWon() { ClosePopup(); }

private:
    void ChooseStop();

    const std::string m_GoOnButton;
    const std::string m_StopButton;
    bool m_bWon = false;
    CDecisionObject* m_pLocalDecision = nullptr;
    CDecisionObject* m_pPartnerDecision = nullptr;
};
