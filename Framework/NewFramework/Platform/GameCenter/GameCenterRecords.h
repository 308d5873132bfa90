#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The records the game service hands in and out: plain values, copied.

// One leaderboard score. Callers that only submit or challenge fill the board and value.
struct SScoreInfo
{
    std::string leaderboardId; // empty in the records of a loaded range
    int64_t value = 0;
    std::string playerName; // "ZeziriVevuv" when the service knows no such player
    std::string playerId;
    int32_t rank = 0; // 1 is best
    // Set on every score of a loaded range holding at least one friend of the local player.
    bool isFriend = false;
};

// One achievement's progress.
struct SAchievementInfo
{
    std::string identifier;
    float percentComplete = 0.0f; // 0 to 100
    int32_t extra = -1;           // carried, never read by the service
};

// A player of the service; the empty record has an empty id.
struct SPlayerInfo
{
    std::string playerId;
    std::string displayName;
    std::string alias; // the same text as the display name
    bool isFriend = false;
};

// An achievement as the service describes it.
struct SAchievementDescription
{
    std::string identifier;
    std::string title;
    std::string unachievedDescription;
    std::string achievedDescription;
    bool replayable = false;
};

// A challenge a friend sent the local player: on a leaderboard score or on an achievement.
struct SChallengeInfo
{
    std::string targetId;          // the leaderboard id or the achievement identifier
    std::string targetTitle;       // the leaderboard's or the achievement's title
    std::string targetDescription; // empty for a score; the unachieved description
    std::string challengerName;
    std::string challengerId;
    std::string message;
    int64_t score = 0; // the score to beat; 0 for an achievement
    bool isAchievement = false;
};

// What the service tells the objects that registered with it, always on the main thread and
// never inside the call that asked. Each operation does nothing unless overridden.
class CAchievementScoreDelegate
{
public:
    virtual ~CAchievementScoreDelegate() = default;

    // Signed in: after a completed sign-in, and on every sign-in request while signed in.
    virtual void OnSignedIn() {}
    // 1: no usable sign-in state; 0: a sign-in view held back or the service disabled;
    // otherwise the service's error code.
    virtual void OnSignInFailed(int32_t reason) {}
    virtual void OnScoreChallengePlayersFound(const std::vector<std::string>& playerIds, const SScoreInfo& score) {}
    virtual void OnAchievementChallengePlayersFound(const std::vector<std::string>& playerIds,
                                                    const SAchievementInfo& achievement)
    {
    }
    virtual void OnChallengePlayersFailed() {}
    virtual void OnScoreChallengeReceived(int64_t score, const std::string& leaderboardTitle, const std::string& a,
                                          const std::string& b)
    {
    }
    virtual void OnAchievementChallengeReceived(const std::string& title, const std::string& unachievedDescription,
                                                const std::string& a, const std::string& b)
    {
    }
    virtual void OnScoreChallengeCompleted(int64_t score, const std::string& leaderboardTitle,
                                           const std::string& player)
    {
    }
    virtual void OnAchievementChallengeCompleted(const std::string& title, const std::string& achievedDescription,
                                                 const std::string& player)
    {
    }
    virtual void OnChallengesLoaded() {}
    virtual void OnScoresLoaded(const std::vector<SScoreInfo>& scores) {}
};
