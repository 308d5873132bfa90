#pragma once

#include "Events/Observer.h"
#include "Game/Events/CoopMessages.h"
#include "Game/Events/CoopRecords.h"
#include "Game/Screens/Generic/Menu/CoopLobby.h"
#include "Game/Screens/Generic/Menu/MatchmakingLobby.h"
#include "Game/Screens/Popups/PopupScreenBase.h"
#include "Math/RandomNumberGenerator.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CLegacyMatchmakingClient_ZLT5;
class CMainButton;
class CSpinner;
class CTextObject;
class CToggleButton;

// The popup on which a player asks the matchmaking server for any partner: the map and game
// difficulties the player accepts, Play, then the matchmaking state under a spinner until the
// partner is linked. The joiner sends its player info first; the host answers with the track and
// difficulty it chose from both players' choices, and both open the game behind the loading
// screen. Time-outs offer a retry; a refused version offers the store page. Main thread only:
// the partner's messages arrive by the translator's immediate dispatch.
class CCoopQuickMatchScreen : public CPopupScreenBase,
                              public CObserver<CGameNetworkEvent<eNET_SendingPlayerInfo>>,
                              private IMatchmakingLobbyScreen
{
public:
    static constexpr const char* ScreenName = "CoopQuickMatchScreen";
    static constexpr const char* MapToggleName = "MapDifficulty";
    static constexpr const char* GameToggleName = "GameDifficulty";
    static constexpr const char* PlayName = "Play";
    static constexpr const char* TimeoutPopupName = "ConfirmationScreen";
    static constexpr const char* VersionPopupName = CMatchmakingLobby::FailurePopupName;

    explicit CCoopQuickMatchScreen(CGameSystemPointers* pointers);
    ~CCoopQuickMatchScreen() override;

    void Init(const IScreenData* data) override;
    void Uninit() override;
    void Process(const GameTime& time) override;
    void BackButtonPressed() override;
    void ChildScreenClosed(const std::string& name, bool hidden) override;
    void ButtonPressed(CBaseButton* button, SButtonCB& callback) override;
    void HandleEvent(CGameNetworkEvent<eNET_SendingPlayerInfo>* event) override;

    uint32_t GetChoiceMask() const { return m_ChoiceMask; }
    bool IsSearching() const { return m_bSearching; }
    bool IsHost() const { return m_Lobby.IsHost(); }
    bool HasStarted() const { return m_Lobby.HasStarted(); }
    const std::string& GetTrack() const { return m_Track; }
    int32_t GetDifficulty() const { return m_iDifficulty; }
    const CMatchmakingTimeout& GetTimeout() const { return m_Timeout; }
    const CLegacyMatchmakingClient_ZLT5* GetClient() const { return m_Lobby.GetClient(); }
    CMainButton* GetPlayButton() const { return m_pPlayButton; }
    CTextObject* GetStatusText() const { return m_pStatusText; }
    // The toggles made, column by column (map difficulties, then game difficulties).
    const std::vector<CToggleButton*>& GetMapToggles() const { return m_MapToggles; }
    const std::vector<CToggleButton*>& GetGameToggles() const { return m_GameToggles; }

private:
    void BuildToggles();
    void UpdatePlayButton();
    void StartSearch();
    void ChooseGame();
    void OnTimeout();
    void Retry();
    std::string Text(uint32_t id) const;

    // IMatchmakingLobbyScreen: the joiner sends its info on the link, the host once it has the
    // joiner's choices; a time-out runs on the server's states.
    void OnLobbyServerState(int32_t state, const GameTime& time) override;
    void OnLobbyLinked() override;
    void OnLobbyLinkedFrame() override;
    void OnLobbyStateSeen(int32_t state) override;
    void OnLobbyFrameEnd(const GameTime& time) override;
    void OnLobbyFailed() override;
    SSendingPlayerInfo MakeLobbyPlayerInfo() override;
    std::unique_ptr<SGameScreenPacket> MakeLobbyGamePacket() override;
    void LeaveLobby() override;

    CMatchmakingLobby m_Lobby{*this, *this, m_pSystemPointers};
    CTextObject* m_pStatusText = nullptr;
    CSpinner* m_pSpinner = nullptr;
    CMainButton* m_pPlayButton = nullptr;
    CMatchmakingTimeout m_Timeout;
    std::vector<CToggleButton*> m_MapToggles;
    std::vector<CToggleButton*> m_GameToggles;
    bool m_bSearching = false;
    std::string m_Track;
    int32_t m_iDifficulty = 0;
    uint32_t m_ChoiceMask = 0;
    // The host's draws, from the game's seeded generator.
    CRandomNumberGenerator m_Random{1};
};
