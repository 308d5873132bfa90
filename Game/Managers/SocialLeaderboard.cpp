/*
 * Turns replies of the social score service into per-map score lists. HttpComplete picks a parser
 * by the request's key, ReadReply parses the body and shields the callback from replies of the
 * wrong shape, and both parsers end in AddScore, which merges one player's score into the map's
 * list. Completions and failures alike lower the outstanding count that RequestSent raised, so a
 * sender must call RequestSent once per request. The score lists and the count share one lock; the
 * score cache has its own.
 */
#include "Game/Managers/SocialLeaderboard.h"

#include "Game/Registry/GameSystemPointers.h"
#include "Networking/Http/HttpRequestManager.h"
#include "Utilities/JsonSpirit.h"
#include "Utilities/Logger.h"

#include <stdexcept>

namespace
{
// The service's scores are unsigned 32-bit values: larger integers keep their low 32 bits.
uint32_t ReadScore(const json_spirit::mValue& value)
{
    // 4294967301, for example, is 2^32 + 5 and reads as 5.
    return static_cast<uint32_t>(value.get_uint64());
}

// Hands the reply's root object to read. A body that is not JSON is logged; a reply of the wrong
// shape (a root that is no object, a value of another type) ends its reading where it is found,
// and what was merged before stays.
template <typename Read> void ReadReply(const std::string& body, Read read)
{
    json_spirit::mValue root;
    if (!json_spirit::read(body, root))
    {
        SKY_LOG("## CSocialLeaderboard: Cannot parse JSON data");
        return;
    }
    // json_spirit's typed getters throw std::runtime_error on a value of another type, so one
    // catch covers the root and whatever read asks for inside it.
    try
    {
        read(root.get_obj());
    }
    catch (const std::runtime_error&)
    {
    }
}
} // namespace

SSocialScore SSocialScore::Make(std::string playerId, uint32_t score)
{
    // 12999 gives 12 thousands. From 2^31 up the signed reading is negative: 4294965296 reads as
    // -2000 and gives -2.
    return {std::move(playerId), score, static_cast<int32_t>(score) / 1000};
}

CSocialLeaderboard::~CSocialLeaderboard()
{
    if (m_pSystemPointers && m_pSystemPointers->m_pHttpRequestManager)
        m_pSystemPointers->m_pHttpRequestManager->DetachCallback(this);
}

void CSocialLeaderboard::HttpComplete(const SHttpRequest& request)
{
    // An empty body is not parsed, but its request is still counted down below.
    const std::string& body = request.responseBody;
    const std::string& identifier = request.key;
    if (!body.empty() && identifier == ScoreRequest)
        ParseScoreJSON(body);
    else if (!body.empty() && identifier != PostScoreRequest &&
             identifier.find(MapsScoresRequest) != std::string::npos)
        ParseMapsJSON(body);
    // Counting down comes after the parsing, so once the count has fallen for a reply, the scores
    // it brought are already merged.
    CountDownRequest();
}

void CSocialLeaderboard::HttpFailed(const SHttpRequest& request)
{
    SKY_LOG("## CSocialLeaderboard: Error (%s)", SHttpRequest::GetErrorString(request));
    SKY_LOG("Number of requests = %d", CountDownRequest());
}

void CSocialLeaderboard::RequestSent()
{
    std::lock_guard<std::recursive_mutex> lock(m_ScoresLock);
    ++m_OutstandingRequests;
}

int32_t CSocialLeaderboard::GetOutstandingRequests() const
{
    std::lock_guard<std::recursive_mutex> lock(m_ScoresLock);
    return m_OutstandingRequests;
}

std::vector<SSocialScore> CSocialLeaderboard::GetScores(const std::string& mapName) const
{
    std::lock_guard<std::recursive_mutex> lock(m_ScoresLock);
    // find rather than operator[], so asking for an unknown map adds no empty entry. The caller
    // gets a copy and can use it without the lock.
    const auto scores = m_ScoresByMap.find(mapName);
    return scores != m_ScoresByMap.end() ? scores->second : std::vector<SSocialScore>();
}

void CSocialLeaderboard::ClearCachedScores()
{
    std::lock_guard<std::recursive_mutex> lock(m_CacheLock);
    m_CachedScores.clear();
}

int32_t CSocialLeaderboard::CountDownRequest()
{
    std::lock_guard<std::recursive_mutex> lock(m_ScoresLock);
    return --m_OutstandingRequests;
}

void CSocialLeaderboard::ParseScoreJSON(const std::string& body)
{
    ReadReply(body,
              [this](const json_spirit::mObject& reply)
              {
                  const auto member = [&reply](const char* name)
                  {
                      const auto found = reply.find(name);
                      return found != reply.end() ? &found->second : nullptr;
                  };
                  const json_spirit::mValue* score = member("score");
                  const json_spirit::mValue* playerId = member("fbid");
                  const json_spirit::mValue* mapName = member("map");
                  // A missing score counts as 0 and a missing map files the score under the empty
                  // map name; without a player id nothing is stored.
                  const uint32_t value = score ? ReadScore(*score) : 0;
                  const std::string player = playerId ? playerId->get_str() : std::string();
                  const std::string map = mapName ? mapName->get_str() : std::string();
                  if (!player.empty())
                      AddScore(map, SSocialScore::Make(player, value));
              });
}

void CSocialLeaderboard::ParseMapsJSON(const std::string& body)
{
    ReadReply(body,
              [this](const json_spirit::mObject& reply)
              {
                  const auto results = reply.find("results");
                  if (results == reply.end())
                      return;
                  // "results" maps each map name to an object of player id and score. Pairs are
                  // merged one by one, so a bad value leaves the earlier ones stored.
                  for (const auto& [mapName, players] : results->second.get_obj())
                      for (const auto& [playerId, score] : players.get_obj())
                      {
                          const uint32_t value = ReadScore(score);
                          if (playerId.empty())
                              SKY_LOG("SCORE FOR EMPTY PLAYER ID");
                          AddScore(mapName, SSocialScore::Make(playerId, value));
                      }
              });
}

void CSocialLeaderboard::AddScore(const std::string& mapName, const SSocialScore& score)
{
    std::lock_guard<std::recursive_mutex> lock(m_ScoresLock);
    std::vector<SSocialScore>& scores = m_ScoresByMap[mapName];
    for (SSocialScore& stored : scores)
        if (stored.PlayerId == score.PlayerId)
        {
            // The entry is replaced whole, keeping Thousands in step with Score, and holds its
            // place in the list. After 500, a 700 replaces it and a later 600 changes nothing.
            if (stored.Score < score.Score)
                stored = score;
            return;
        }
    scores.push_back(score);
}
