#pragma once

#include "IO/File/FilePolicy.h"
#include "Networking/PrivateGame/PrivateGameInterface.h"
#include "Platform/GameCenter/AvatarTextureUses.h"
#include "Platform/GameCenter/GameCenterRecords.h"
#include "Platform/GameCenter/LocalSocialService.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class CApp;
class CBaseFileIO;
class CRelayInviteLookup;
class CSprite;
class CTextureManager;
struct GameTime;

// Where the game service keeps its player and how it answers the questions a person would.
struct SGameCenterSettings
{
    // The service's file: a plain name in the documents folder, or a name in the folder policy.
    std::string fileName = CLocalSocialService::DefaultFileName;
    std::optional<CFilePolicy> folder;
    // Without a window: the friend the invite chooser picks (empty: the first), and whether an
    // invitation is accepted (else it waits for later).
    std::string inviteFriend;
    bool acceptInvites = false;
    // Whether a signed-in service asks the matchmaking server for its invitations.
    bool lookUpInvitations = true;
};

// The game service behind CGameCenterInterface, over the local social service: sign-in, the
// friend, title and description caches, score ranges, achievements, challenges, photos, and the
// friends service of the private co-op matches (key 1, ids "gc_" + the service's player id).
// Every answer to a listener or a callback comes from the application's main-thread queue on a
// later frame; views a platform would show are an alert in a window and a log line headless,
// finished on the next frame. Main thread only.
class CGameCenterManager : public CPrivateGameInterface
{
public:
    static constexpr int32_t Type = 1;
    static constexpr const char* IDPrefix = "gc_";
    // The name of a score's player the service does not know.
    static constexpr const char* UnknownPlayerName = "ZeziriVevuv";
    static constexpr size_t PhotoBatchSize = 5;
    static constexpr int32_t PhotoFreshDays = 30;
    static constexpr size_t MaxChooserFriends = 8;
    static constexpr uint32_t ChallengeFriendsCount = 100;

    CGameCenterManager();
    ~CGameCenterManager() override;

    void Configure(SGameCenterSettings settings) { m_Settings = std::move(settings); }
    void SetApp(CApp* app) { m_pApp = app; }
    // The invitation lookups; the application's frame.
    void Update(const GameTime& time);

    void AddDelegate(CAchievementScoreDelegate* listener);
    void RemoveDelegate(CAchievementScoreDelegate* listener);

    // Sign-in; showing: whether a sign-in view or an alert may be shown.
    void Authenticate(bool showing);
    bool IsAuthenticated() const { return m_bSignedIn; }
    const SPlayerInfo& GetLocalPlayerInfo() const { return m_LocalPlayer; }
    const SScoreInfo& GetLocalPlayerScore() const { return m_LocalPlayerScore; }

    void LoadFriendIds();
    SPlayerInfo GetFriendInfo(const std::string& playerId) const;
    std::string GetLeaderboardTitle(const std::string& leaderboardId) const;
    SAchievementDescription GetAchievementDescription(const std::string& identifier) const;

    // A range of all-time scores, first rank from 1; scope 0 everybody, 1 friends and the local
    // player. Answered by OnScoresLoaded, empty when the board is unknown or holds no own score.
    void LoadScores(const std::string& leaderboardId, uint32_t firstRank, uint32_t count, uint32_t scope);
    void SubmitScore(const SScoreInfo& score);
    void SubmitAchievement(const SAchievementInfo& achievement);
    void ResetAchievements();
    void ShareScore(const SScoreInfo& score);
    void ShareAchievement(const SAchievementInfo& achievement);
    void ShowGameCenter();
    void ShowLeaderboards();
    void ShowAchievements();

    // Challenges.
    void LoadReceivedChallenges();
    std::vector<SChallengeInfo> GetReceivedChallenges() const;
    void IssueScoreChallenge(const SScoreInfo& score);
    void IssueAchievementChallenge(const SAchievementInfo& achievement);
    void IssueScoreChallengeToPlayers(const std::vector<std::string>& playerIds, const SScoreInfo& score,
                                      const std::string& message);
    void IssueAchievementChallengeToPlayers(const std::vector<std::string>& playerIds,
                                            const SAchievementInfo& achievement, const std::string& message);
    void ReceivedScoreChallengeFromPlayer(const SScoreInfo& score, const std::string& a, const std::string& b);
    void ReceivedAchievementChallengeFromPlayer(const SAchievementInfo& achievement, const std::string& a,
                                                const std::string& b);
    void CompletedScoreChallengeFromPlayer(const SScoreInfo& score, const std::string& player);
    void CompletedAchievementChallengeFromPlayer(const SAchievementInfo& achievement, const std::string& player);

    // Photos: queued players' photos are fetched in batches, one batch at a time.
    void DownloadFriendAvatars();
    bool IsDownloadingAvatars() const { return m_bPhotosDownloading; }
    CSprite* CreateAvatarSprite(const std::string& playerId, uint32_t size, CBaseFileIO* fileIO,
                                CTextureManager* textures);
    void RegisterAvatarTexture(const std::string& textureName);
    int32_t GetAvatarTextureUses(const std::string& textureName) const;
    CAvatarTextureUses& GetAvatarTextures() { return m_AvatarTextureUses; }
    // Players whose photos wait for a batch, oldest first.
    const std::deque<std::string>& GetPhotoQueue() const { return m_PhotoQueue; }
    // The photo file of a player under the cache location; its name alone is the texture name.
    static std::string PhotoTextureName(const std::string& playerId);
    static std::string PhotoFolder();

    // An invitation to the match: the inviter's id is the match id less the prefix.
    void OnInvitation(const std::string& matchId);

    // CPrivateGameInterface
    void ShowInviteInterface(const std::string& text, const tInviteCompletedCallback& done, uint32_t options) override;
    void SendSocialGameInvite(const std::string& text, const std::vector<std::string>& playerIds,
                              const tInviteCompletedCallback& done) override;
    bool IsAvailable() const override { return m_bSignedIn; }
    // No match object is ever held: the partner meets through the co-op relay.
    void Disconnect() override {}
    void DismissInviteInterface() override;
    std::string GetLocalPlayerID() const override { return IDPrefix + m_LocalPlayer.playerId; }
    SPrivateGamePlayer GetPlayerInfo(const std::string& id) const override;
    std::string GetLocalPlayerName() const override { return m_LocalPlayer.alias; }
    std::string GetInviteCode() const override { return m_LocalPlayer.playerId; }
    CSprite* CreateAvatarSprite(const std::string& id, int32_t size, CBaseFileIO* fileIO,
                                CTextureManager* textures) override;

private:
    // Runs the step from the main-thread queue on a later frame, unless the manager is gone.
    void Later(std::function<void()> step);
    void Tell(const std::function<void(CAchievementScoreDelegate&)>& call) const;
    // A view a platform would show: an alert, then finished on the next frame.
    void PresentView(const std::string& title, const std::string& text, std::function<void()> finished = {});
    void ShowDisabledAlert();

    void HandleSignInAnswer();
    void CompleteSignIn();
    void LoadLeaderboardTitles();
    void LoadAchievementDescriptions();
    void LogServiceError(const char* message, const std::string& reason) const;

    // The board's scores best first (ties in the file's order); friends and the local player
    // only for scope 1.
    std::vector<CLocalSocialService::SScore> RankedScores(const CLocalSocialService::SBoard& board,
                                                          uint32_t scope) const;
    std::string PlayerAlias(const std::string& playerId) const;
    void AnswerScores(const std::string& leaderboardId, uint32_t firstRank, uint32_t count, uint32_t scope);
    void FindScoreChallengePlayers(const SScoreInfo& score);
    void FindAchievementChallengePlayers(const SAchievementInfo& achievement);
    void ReloadReceivedChallenges();
    std::optional<SChallengeInfo> MakeChallenge(const CLocalSocialService::SChallenge& challenge) const;

    // Keeps the callback; signed out, it is told nobody at once and false comes back.
    bool BeginInvite(const tInviteCompletedCallback& done);
    void RunInviteChooser();
    void ChooseInvitation(const std::string& matchId);
    void MatchmakingCancelled();
    void PlayerFound(const std::string& playerId, bool dismiss);

    void ResolvePhotoBatch(const std::vector<std::string>& batch);
    // False when a fresh photo is cached.
    bool DownloadPlayerPhoto(const std::string& playerId);
    void WritePhoto(const std::string& playerId);

    SGameCenterSettings m_Settings;
    CApp* m_pApp = nullptr;
    std::unique_ptr<CLocalSocialService> m_pService;
    std::shared_ptr<bool> m_Alive = std::make_shared<bool>(true);
    std::vector<CAchievementScoreDelegate*> m_Listeners;

    bool m_bFriendsLoaded = false;
    bool m_bTitlesLoaded = false;
    bool m_bDescriptionsLoaded = false;
    bool m_bChallengesLoaded = false;
    bool m_bServiceDisabled = false;
    bool m_bHandlerInstalled = false;
    bool m_bSignInInProgress = false;
    bool m_bSignedIn = false;
    // The argument of the first Authenticate, which the sign-in answers are handled with.
    bool m_bSignInShowing = false;
    bool m_bSignInViewPending = false;
    SPlayerInfo m_LocalPlayer;
    SScoreInfo m_LocalPlayerScore;
    std::map<std::string, SPlayerInfo> m_Friends;
    std::map<std::string, std::string> m_LeaderboardTitles;
    std::map<std::string, SAchievementDescription> m_AchievementDescriptions;
    std::vector<SChallengeInfo> m_ReceivedChallenges;
    std::deque<std::string> m_PhotoQueue;
    CAvatarTextureUses m_AvatarTextureUses;
    bool m_bPhotosDownloading = false;
    std::set<std::string> m_PhotosInFlight;
    bool m_bInviteAccepted = false;
    bool m_bChooserShown = false;
    std::unique_ptr<CRelayInviteLookup> m_pInviteLookup;
};
