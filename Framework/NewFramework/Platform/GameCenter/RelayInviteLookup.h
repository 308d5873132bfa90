#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CLegacyMatchmakingClient_ZLT5;
class CLegacyNetworkQueue;
struct GameTime;

// Asks the matchmaking server, every few seconds of wall time, which open matches invite the
// player, over a connection of its own that lives for one lookup. Each match id is told once:
// the first answer that holds it is an invitation. Wall time, not the frame clock, so that a run
// on a synthetic clock stays within the server's limit on lookups. Main thread only.
class CRelayInviteLookup
{
public:
    static constexpr std::chrono::seconds Interval{5};
    using tInvitation = std::function<void(const std::string& matchId)>;

    // The first lookup goes out at the first Process.
    CRelayInviteLookup(CLegacyNetworkQueue* queue, std::string playerId, tInvitation onInvitation);
    ~CRelayInviteLookup();
    CRelayInviteLookup(const CRelayInviteLookup&) = delete;
    CRelayInviteLookup& operator=(const CRelayInviteLookup&) = delete;

    void Process(const GameTime& time);
    // A lookup's connection is open.
    bool IsLookingUp() const { return m_pClient != nullptr; }

private:
    void OnAnswer(const std::vector<std::string>& matchIds);

    CLegacyNetworkQueue* m_pQueue;
    std::string m_PlayerId;
    tInvitation m_OnInvitation;
    std::unique_ptr<CLegacyMatchmakingClient_ZLT5> m_pClient;
    bool m_bAsked = false;
    bool m_bAnswered = false;
    std::chrono::steady_clock::time_point m_NextLookup{};
    std::set<std::string> m_Told;
};
