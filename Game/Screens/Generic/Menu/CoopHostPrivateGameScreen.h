#pragma once

#include "Game/Screens/Generic/Menu/PrivateMatchScreens.h"

class CSpriteButton;

// The popup on which the host of a private co-op match, the game already chosen, invites a
// partner: once the matchmaking server is reached, one "Invite" button per private-game service;
// the chosen service's invite (for codes: the code, to copy or share), then a spinner until the
// partner joins, and the shared lobby starts the game. It waits without a time-out. Main thread
// only.
class CCoopHostPrivateGameScreen : public CPrivateMatchPopup
{
public:
    static constexpr const char* ScreenName = "CoopHostPrivateGameScreen";
    static constexpr const char* InviteName = "Invite";
    static constexpr const char* CopyName = "PasteFromClipboard";
    static constexpr const char* ShareName = "Share";

    explicit CCoopHostPrivateGameScreen(CGameSystemPointers* pointers);

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void BackButtonPressed() override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;

    CTextObject* GetCodeText() const { return m_pCodeText; }
    CTextObject* GetHintText() const { return m_pHintText; }
    CSpriteButton* GetCopyButton() const { return m_pCopyButton; }
    CSpriteButton* GetShareButton() const { return m_pShareButton; }
    const SGameScreenPacket& GetGamePacket() const { return m_GamePacket; }

private:
    void BuildCodeLine(const std::shared_ptr<CFont>& font);
    CSpriteButton* MakeCodeButton(const char* name, const char* sprite, float x, float y);
    float ShareButtonX() const;
    void Invite(int32_t type);
    void OnInviteCompleted(const std::vector<std::string>& playerIds);
    void SwitchToTypeButtons();
    void SwitchToStatus();

    // IMatchmakingLobbyScreen: the type buttons come (back) in state 3, and state 7 has its own
    // line.
    uint32_t LobbyStatusText(int32_t state) const override;
    void OnLobbyServerState(int32_t state, const GameTime& time) override;
    SSendingPlayerInfo MakeLobbyPlayerInfo() override;
    std::unique_ptr<SGameScreenPacket> MakeLobbyGamePacket() override;
    void LeaveLobby() override;

    SGameScreenPacket m_GamePacket;
    CTextObject* m_pCodeText = nullptr;
    CTextObject* m_pHintText = nullptr;
    CSpriteButton* m_pCopyButton = nullptr;
    CSpriteButton* m_pShareButton = nullptr;
    bool m_bTypeButtonsShown = false;
    bool m_bKeepStatusView = false;
};
