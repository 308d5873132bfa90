#pragma once

#include "Game/Screens/EndOfGame/CoopVotePopup.h"

// "CoopGameOverScreen": the lives of a co-op game have run out. Each player votes to go home or
// to retry: home saves the profile and leaves for the main menu, a won retry vote (a lost partner
// counting as going home) restarts the game through a loading screen.
class CCoopGameOverScreen : public CCoopVotePopup
{
public:
    static constexpr const char* ScreenName = "CoopGameOverScreen";

    explicit CCoopGameOverScreen(CGameSystemPointers* pointers);
    ~CCoopGameOverScreen() override;

    void LoadAssets() override;
    void Init(const IScreenData* data) override;
    void Uninit() override;
    void SetPopupState(int32_t state) override;

    CTextObject* GetRoundText() const { return m_pRoundText; }
    bool IsRetrying() const { return m_bRetry; }

private:
    void CreateSkulls();
    void LeaveVote() override;
    void OnVoteWon() override;

    bool m_bRetry = false;
    CTextObject* m_pRoundText = nullptr;
};
