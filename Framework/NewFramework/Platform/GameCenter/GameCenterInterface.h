#pragma once

#include "Platform/GameCenter/AvatarTextureUses.h"
#include "Platform/GameCenter/GameCenterRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CApp;
class CBaseFileIO;
class CGameCenterManager;
class CSprite;
class CTextureManager;
struct GameTime;
struct SGameCenterSettings;

// What the achievement and score screens need of a game service.
class CAchievementScoreInterface
{
public:
    virtual ~CAchievementScoreInterface() = default;
};

// The engine's one doorway to the game service: sign-in, friends and their photos,
// leaderboards, achievements and challenges. The screens talk only to this, the records and
// CAchievementScoreDelegate; nearly everything goes to the manager Initialise creates. Call
// Initialise before anything that needs the manager; the questions that need the application
// answer false until SetApp has given it.
class CGameCenterInterface : public CAchievementScoreInterface
{
public:
    CGameCenterInterface();
    ~CGameCenterInterface() override;
    CGameCenterInterface(const CGameCenterInterface&) = delete;
    CGameCenterInterface& operator=(const CGameCenterInterface&) = delete;

    // Creates the manager once; later calls do nothing.
    virtual void Initialise();
    // Where the service keeps its player, before the first Authenticate.
    virtual void Configure(const SGameCenterSettings& settings);
    virtual void SetApp(CApp* app);
    virtual void EnterBackground() {}
    virtual void BecomeActive() {}
    // The invitation lookups, once a frame.
    virtual void Update(const GameTime& time);
    virtual void AddDelegate(CAchievementScoreDelegate* listener);
    virtual void RemoveDelegate(CAchievementScoreDelegate* listener);
    // The application is set and its network is reachable.
    virtual bool IsOnline() const;
    virtual bool IsGameCenterAvailable() const { return true; }
    virtual void Authenticate(bool showSignIn);
    virtual bool IsAuthenticated() const;
    virtual bool CanUseChallenges() const { return CanUseService(); }
    virtual bool SupportsFriendScores() const { return true; }
    virtual bool CanUseFriends() const { return CanUseService(); }
    virtual bool HasPlatformButton() const { return false; }
    virtual bool CanUseLeaderboards() const { return CanUseService(); }
    virtual SPlayerInfo GetLocalPlayerInfo() const;
    virtual std::string GetPlatformButtonSprite() const { return ""; }
    virtual void ShowGameCenter();
    virtual SAchievementDescription GetAchievementDescription(const std::string& identifier) const;
    virtual void SubmitAchievement(const SAchievementInfo& achievement);
    virtual void ShareAchievement(const SAchievementInfo& achievement);
    virtual void ResetAchievements();
    virtual void ShowAchievements();
    virtual std::string GetLeaderboardTitle(const std::string& leaderboardId) const;
    // Answered by OnScoresLoaded. Scope 0 everybody, 1 friends only.
    virtual void LoadScores(const std::string& leaderboardId, uint32_t firstRank, uint32_t count, uint32_t scope);
    virtual void SubmitScore(const SScoreInfo& score);
    virtual void ShareScore(const SScoreInfo& score);
    virtual SScoreInfo GetLocalPlayerScore() const;
    virtual void ShowLeaderboards();
    virtual void LoadReceivedChallenges();
    virtual std::vector<SChallengeInfo> GetReceivedChallenges() const;
    virtual void IssueScoreChallenge(const SScoreInfo& score);
    virtual void IssueScoreChallengeToPlayers(const std::vector<std::string>& playerIds, const SScoreInfo& score,
                                              const std::string& message);
    virtual void IssueAchievementChallenge(const SAchievementInfo& achievement);
    virtual void IssueAchievementChallengeToPlayers(const std::vector<std::string>& playerIds,
                                                    const SAchievementInfo& achievement, const std::string& message);
    virtual void ReceivedScoreChallengeFromPlayer(const SScoreInfo& score, const std::string& a, const std::string& b);
    virtual void ReceivedAchievementChallengeFromPlayer(const SAchievementInfo& achievement, const std::string& a,
                                                        const std::string& b);
    virtual void CompletedScoreChallengeFromPlayer(const SScoreInfo& score, const std::string& player);
    virtual void CompletedAchievementChallengeFromPlayer(const SAchievementInfo& achievement,
                                                         const std::string& player);
    virtual void LoadFriendIds();
    virtual SPlayerInfo GetFriendInfo(const std::string& playerId) const;
    virtual void DownloadFriendAvatars();
    virtual bool IsDownloadingAvatars() const;
    // The caller owns the sprite; null when no photo is cached.
    virtual CSprite* CreateAvatarSprite(const std::string& playerId, CTextureManager* textures, CBaseFileIO* fileIO,
                                        uint32_t size);
    virtual void RegisterAvatarTexture(const std::string& textureName);
    virtual int32_t GetAvatarTextureUses(const std::string& textureName) const;
    virtual CAvatarTextureUses& GetAvatarTextures();

    // Null before Initialise; also the friends service of the private co-op matches.
    CGameCenterManager* GetManager() const { return m_pManager.get(); }

private:
    // Signed in, the application set and its network reachable.
    bool CanUseService() const;

    std::unique_ptr<CGameCenterManager> m_pManager;
    CApp* m_pApp = nullptr;
};
