#pragma once

#include "Networking/Http/HttpCallback.h"
#include "Utilities/SecretSettings.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CGameSystemPointers;

// One player's score on one map, as the social score service reported it.
struct SSocialScore
{
    std::string PlayerId;
    uint32_t Score = 0;
    // The score over 1000, from the score read as a signed 32-bit value, truncated toward zero.
    int32_t Thousands = 0;

    static SSocialScore Make(std::string playerId, uint32_t score);
    bool operator==(const SSocialScore& other) const = default;
};

// The receiving end of the social score service: the HTTP callback of its score requests, which
// parses their replies and keeps, per map, the best score of each player (in the order the
// players first arrived); and a score cache that every new game empties. Whoever sends a score
// request names this object as its callback, gives the request one of the identifiers below,
// sends the service key as the ScoreKeyHeader header and counts the request with RequestSent.
// The callbacks run on the thread that runs the request manager's Update.
class CSocialLeaderboard : public IHttpCallback
{
public:
    // Request identifiers: one player's score on one map; a submission, whose reply is not read;
    // and any identifier that contains MapsScoresRequest (several players on several maps).
    static constexpr const char* ScoreRequest = "getscore";
    static constexpr const char* PostScoreRequest = "postscore";
    static constexpr const char* MapsScoresRequest = "getMapsScores";
    // The score service's key: a deployment's setting, never built in and never logged.
    static constexpr SSecretSetting ServiceKeySetting = {"social_score_key", "SKYRALLY_SOCIAL_SCORE_KEY"};
    static constexpr const char* ScoreKeyHeader = "X-Score-Key";

    CSocialLeaderboard() = default;
    // Drops the completions still due to it from the registry's request manager.
    ~CSocialLeaderboard() override;
    CSocialLeaderboard(const CSocialLeaderboard&) = delete;
    CSocialLeaderboard& operator=(const CSocialLeaderboard&) = delete;

    void HttpComplete(const SHttpRequest& request) override;
    void HttpFailed(const SHttpRequest& request) override;

    // One more score request in flight; each completion or failure counts one down.
    void RequestSent();
    int32_t GetOutstandingRequests() const;
    // The map's scores, best per player, in the order the players first arrived.
    std::vector<SSocialScore> GetScores(const std::string& mapName) const;

    // Empties the score cache (each game screen does as it starts).
    void ClearCachedScores();
    bool IsEnabled() const { return m_bEnabled; }
    void SetEnabled(bool enabled) { m_bEnabled = enabled; }

    // Set by the registry that holds this client; not owned.
    CGameSystemPointers* m_pSystemPointers = nullptr;

private:
    void ParseScoreJSON(const std::string& body);
    void ParseMapsJSON(const std::string& body);
    void AddScore(const std::string& mapName, const SSocialScore& score);
    // Under the scores lock; returns the requests still in flight.
    int32_t CountDownRequest();

    // Guards the scores and the outstanding count.
    mutable std::recursive_mutex m_ScoresLock;
    std::map<std::string, std::vector<SSocialScore>> m_ScoresByMap;
    int32_t m_OutstandingRequests = 0;
    bool m_bEnabled = true;

    // Scores kept for the game being played, by map; nothing fills it yet.
    std::recursive_mutex m_CacheLock;
    std::map<std::string, uint32_t> m_CachedScores;
};
