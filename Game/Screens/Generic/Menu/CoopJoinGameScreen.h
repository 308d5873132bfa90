#pragma once

#include "Game/Screens/Generic/Menu/CoopEnterCodeScreen.h"
#include "Game/Screens/Generic/Menu/CoopLobby.h"
#include "Game/Screens/Generic/Menu/PrivateMatchScreens.h"
#include "Networking/PrivateGame/PrivateGameInterface.h"

#include <functional>

// The popup on which a player joins a private co-op match: one "Login" button per private-game
// service; through a friends service the matches this player is invited to (searched every 2 s
// while none come, at most ten times again) and a list to pick one from, through invite codes the
// code typed in. It then asks the server for the match and waits under a spinner; a time-out
// offers a retry. Once linked, the shared lobby builds the game from the host's player info.
// Main thread only.
class CCoopJoinGameScreen : public CPrivateMatchPopup, public ICoopEnterCodeScreenDelegate
{
public:
    static constexpr const char* ScreenName = "CoopJoinGameScreen";
    static constexpr const char* LoginName = "Login";
    static constexpr const char* EnterCodeScreenName = "CoopEnterCodeScreen";
    static constexpr const char* AvailableGamesScreenName = "CoopAvailableGameScreen";
    static constexpr uint16_t MaximumSearchRetries = 10;
    static constexpr float SearchRetrySeconds = 2.0f;

    explicit CCoopJoinGameScreen(CGameSystemPointers* pointers);

    void Init(const IScreenData* data) override;
    void BackButtonPressed() override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void OnCodeChanged(const std::string& code) override;
    void OnCodeEntered(const std::string& code) override;

    // The invited-games list writes the player's choice here.
    void SetChosenGame(const SPrivateGamePlayer& game) { m_ChosenGame = game; }
    const SPrivateGamePlayer& GetChosenGame() const { return m_ChosenGame; }
    const CMatchmakingTimeout& GetTimeout() const { return m_Timeout; }
    uint16_t GetSearchRetries() const { return m_SearchRetries; }
    bool IsSearchSent() const { return m_bSearchSent; }
    const std::string& GetEnteredCode() const { return m_EnteredCode; }
    // The answer of a search for invited games, as the client gives it.
    void OnInvitedGamesFound(const std::vector<std::string>& matchIds);
    // The game of the host's player info, for the joiner's side.
    std::unique_ptr<SGameScreenPacket> BuildGamePacket() const;

private:
    void SelectPrivateGameType(int32_t type);
    void ShowStatusView();
    void OpenChild(const char* name, const IScreenData* data);
    void OpenNotice(uint32_t title, uint32_t message, int32_t buttons);
    void OpenAvailableGames();
    void SearchInvitedGames();
    void ResetMatchmaking();
    void CloseJoin();
    // Runs the step once the popup's buttons are hidden: at once when they already are.
    void WhenButtonsHidden(std::function<void()> step);

    // IMatchmakingLobbyScreen: the invited-games search in state 3 and the time-outs.
    uint32_t LobbyStatusText(int32_t state) const override;
    void OnLobbyServerState(int32_t state, const GameTime& time) override;
    void OnLobbyStateSeen(int32_t state) override;
    void OnLobbyFrameEnd(const GameTime& time) override;
    void OnLobbyFailed() override;
    SSendingPlayerInfo MakeLobbyPlayerInfo() override;
    std::unique_ptr<SGameScreenPacket> MakeLobbyGamePacket() override;
    void LeaveLobby() override;

    CMatchmakingTimeout m_Timeout{CMatchmakingTimeout::PrivateRequestSeconds};
    float m_fSearchCountdown = -1.0f;
    uint16_t m_SearchRetries = 0;
    std::vector<SPrivateGamePlayer> m_InvitedGames;
    SPrivateGamePlayer m_ChosenGame{.id = "", .name = "", .type = 0, .flag = false};
    bool m_bSearchSent = false;
    std::string m_EnteredCode;
    bool m_bRetryConfirmed = false;
};
