#pragma once

#include "Game/Events/CoopRecords.h"

#include <cstdint>
#include <memory>
#include <string>

class CGameSystemPointers;
class CLegacyMatchmakingClient_ZLT5;
class CPopupScreenBase;
class CTextObject;
struct GameTime;
struct SGameScreenPacket;

// What a lobby screen adds to the shared machinery: its exceptions to the status texts, its
// branch for the states before the partner is linked, its own player info and its game.
class IMatchmakingLobbyScreen
{
public:
    // The localised text the status line shows for a client state.
    virtual uint32_t LobbyStatusText(int32_t state) const;
    // States other than 15 and 16, before the client's frame.
    virtual void OnLobbyServerState(int32_t state, const GameTime& time) = 0;
    // The partner link was handed to the network queue; by default this side sends its info now.
    virtual void OnLobbyLinked();
    // A linked frame that neither handed over nor started the game.
    virtual void OnLobbyLinkedFrame() {}
    // After the state was recorded, before the client's frame.
    virtual void OnLobbyStateSeen(int32_t) {}
    // The client's frame ran and it has not failed.
    virtual void OnLobbyFrameEnd(const GameTime&) {}
    // The server refused this version; the failure popup follows.
    virtual void OnLobbyFailed() {}
    // This side's player info, sent once.
    virtual SSendingPlayerInfo MakeLobbyPlayerInfo() = 0;
    // The game to start: the host's packet or one built from the partner's info.
    virtual std::unique_ptr<SGameScreenPacket> MakeLobbyGamePacket() = 0;
    // Leaves the lobby as the back button does, after the failure popup.
    virtual void LeaveLobby() = 0;

protected:
    ~IMatchmakingLobbyScreen() = default;
};

// The machinery every co-op lobby runs each frame while it stands open: the matchmaking client,
// its state as the status line, one partner message a frame, the hand-over of the partner link,
// the exchange of player info, the start of the game behind the loading screen, and the store
// page offered when the server refuses this version. Main thread only.
class CMatchmakingLobby
{
public:
    static constexpr const char* FailurePopupName = "GenericConfirmationScreen";
    static constexpr const char* GameScreenName = "GameScreen";

    CMatchmakingLobby(CPopupScreenBase& screen, IMatchmakingLobbyScreen& owner, CGameSystemPointers* pointers);
    ~CMatchmakingLobby();
    CMatchmakingLobby(const CMatchmakingLobby&) = delete;
    CMatchmakingLobby& operator=(const CMatchmakingLobby&) = delete;

    // A new client for the build's matchmaking server, the previous one deleted.
    void CreateClient();
    // Deletes the client; the handed-over partner link stays with the network queue.
    void DeleteClient();
    CLegacyMatchmakingClient_ZLT5* GetClient() const { return m_pClient.get(); }
    // The status line that follows the client's state; null: none shown.
    void SetStatusText(CTextObject* text) { m_pStatusText = text; }

    void CheckMatchMaking(const GameTime& time);
    void SendPlayerInfo();
    void StartGame();
    // Kept as the partner's, from the partner's event 1.
    void OnPartnerInfo(const SSendingPlayerInfo& info);
    // The store page, for the failure popup's yes.
    static void OpenStorePage();
    // The flags of one client's life start again (the failure flag stays).
    void ResetExchange();

    bool IsConnected() const { return m_bConnected; }
    bool IsInfoSent() const { return m_bInfoSent; }
    bool HasPartnerInfo() const { return m_bPartnerInfoReceived; }
    bool HasStarted() const { return m_bStarted; }
    bool IsHost() const { return m_bIsHost; }
    bool IsFailureShown() const { return m_bFailureShown; }
    uint64_t GetLink() const { return m_Link; }
    int32_t GetLastState() const { return m_LastState; }
    void SetLastState(int32_t state) { m_LastState = state; }
    const SSendingPlayerInfo& GetPartnerInfo() const { return m_PartnerInfo; }

    // The common co-op part of a packet: the partner's loadout, the private-game type, the co-op
    // flag, the link and the side.
    void CompletePacket(SGameScreenPacket& packet, int32_t privateGameType) const;

private:
    void TakeOneMessage();
    void HandOver();
    void ShowFailurePopup();

    CPopupScreenBase& m_Screen;
    IMatchmakingLobbyScreen& m_Owner;
    CGameSystemPointers* m_pPointers;
    std::unique_ptr<CLegacyMatchmakingClient_ZLT5> m_pClient;
    CTextObject* m_pStatusText = nullptr;
    int32_t m_LastState = 0;
    bool m_bConnected = false;
    bool m_bInfoSent = false;
    bool m_bPartnerInfoReceived = false;
    bool m_bStarted = false;
    bool m_bIsHost = false;
    bool m_bFailureShown = false;
    uint64_t m_Link = 0;
    SSendingPlayerInfo m_PartnerInfo;
};

// The player info of a private match (both sides): the host adds its game from the packet, the
// joiner sends none.
SSendingPlayerInfo MakePrivateMatchPlayerInfo(const CGameSystemPointers& registry, const SGameScreenPacket* hostGame);
