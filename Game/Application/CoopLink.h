#pragma once

#include "Events/Observer.h"
#include "Game/Events/CoopMessages.h"
#include "Game/Events/CoopRecords.h"
#include "Game/Screens/QuickPlay.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CEventManager;
class CGameSystemPointers;
class CLegacyMatchmakingClient_ZLT5;
class CLegacyNetworkQueue;
struct GameTime;

// Pairs a --game co-op game with its partner's on the matchmaking server before it opens, as the
// lobbies do for the player: side 0 creates the private match of the link's name and side 1
// looks for it, again after each failure, for at most MaxLinkSeconds of wall time. Once linked,
// the link goes to the network queue and both send their player info, the joiner first; the game
// then opens with the partner's. Main thread only.
class CCoopLink : public CObserver<CGameNetworkEvent<eNET_SendingPlayerInfo>>
{
public:
    static constexpr std::chrono::seconds MaxLinkSeconds{60};

    enum class eState
    {
        Linking,
        Ready,  // the game may open with the partner's info
        Failed, // logged; the launcher ends with status 1
    };

    // 1 to 64 printable characters without spaces.
    static bool IsValidName(const std::string& name);

    CCoopLink(std::string name, const SQuickPlayGame& game, CLegacyNetworkQueue* queue,
              CEventManager* events);
    ~CCoopLink() override;

    eState Process(const GameTime& time);
    // The game's packet, with the partner's fields and the link, once Ready; the registry's mode
    // files give the towers the rules lock.
    std::unique_ptr<SGameScreenPacket> MakePacket(CGameSystemPointers* pointers) const;

    void HandleEvent(CGameNetworkEvent<eNET_SendingPlayerInfo>* event) override;

private:
    void Restart();
    void Request();
    void HandOver();
    SSendingPlayerInfo OwnInfo() const;
    void Fail(const std::string& why);

    const std::string m_name;
    const SQuickPlayGame m_game;
    const int32_t m_side;
    CLegacyNetworkQueue* m_queue;
    const std::chrono::steady_clock::time_point m_deadline;
    std::unique_ptr<CLegacyMatchmakingClient_ZLT5> m_client;
    int32_t m_lastState = -1;
    uint64_t m_link = 0;
    std::optional<SSendingPlayerInfo> m_partner;
    eState m_state = eState::Linking;
};
