#pragma once

#include "Game/Screens/EndOfGame/CoopVotePopup.h"
#include "Game/Screens/InGamePopupData.h"

// "CoopFreeplayChoice": after a co-op win each player votes to play on in freeplay or to stop.
// Stopping leaves for the main menu; once the vote to play on is won the popup closes over the
// game, which goes on.
class CCoopFreeplayChoice : public CCoopVotePopup
{
public:
    static constexpr const char* ScreenName = "CoopFreeplayChoice";

    explicit CCoopFreeplayChoice(CGameSystemPointers* pointers);
    ~CCoopFreeplayChoice() override;

    void Init(const IScreenData* data) override;

private:
    void LeaveVote() override;

    SWinScreenData m_Packet;
};

// The main menu through a loading screen, as a co-op vote leaves for it.
void LeaveCoopGameForMainMenu(CGameSystemPointers* pointers);
