/*
 * Passes the game's achievement, score, challenge, friend and avatar calls on to one
 * CGameCenterManager, which this object creates and owns. Initialise creates the manager; apart
 * from Update and the sign-in and online queries, the other methods go straight through the
 * pointer, so Initialise has to run before them. The forwarding methods add no checks or state of
 * their own. What is decided here is whether the service can be used, which joins the manager's
 * sign-in state with the reachability read from the app given to SetApp.
 */
#include "Platform/GameCenter/GameCenterInterface.h"

#include "BaseApplication/App.h"
#include "Platform/GameCenter/GameCenterManager.h"

CGameCenterInterface::CGameCenterInterface() = default;

// Defined here because GameCenterManager.h makes the manager's type complete in this file, which a
// std::unique_ptr needs in order to delete it.
CGameCenterInterface::~CGameCenterInterface() = default;

void CGameCenterInterface::Initialise()
{
    // A second call keeps the existing manager, and with it the settings, app and delegates
    // already handed to it.
    if (!m_pManager)
        m_pManager = std::make_unique<CGameCenterManager>();
}

void CGameCenterInterface::Configure(const SGameCenterSettings& settings)
{
    m_pManager->Configure(settings);
}

// The app goes to two places: the pointer kept here serves IsOnline, and the manager is given the
// same one. The app isn't owned, so it must outlive its use here or be replaced by another call.
void CGameCenterInterface::SetApp(CApp* app)
{
    m_pApp = app;
    m_pManager->SetApp(app);
}

void CGameCenterInterface::Update(const GameTime& time)
{
    // The frame loop may call this before Initialise; until then it does nothing.
    if (m_pManager)
        m_pManager->Update(time);
}

void CGameCenterInterface::AddDelegate(CAchievementScoreDelegate* listener)
{
    m_pManager->AddDelegate(listener);
}

void CGameCenterInterface::RemoveDelegate(CAchievementScoreDelegate* listener)
{
    m_pManager->RemoveDelegate(listener);
}

bool CGameCenterInterface::IsOnline() const
{
    // Without an app the answer is offline. Reachability 0 means offline and any other value
    // online, so 1 and 2 both give true, whatever kind of connection they stand for.
    return m_pApp && m_pApp->GetReachability() != 0;
}

void CGameCenterInterface::Authenticate(bool showSignIn)
{
    m_pManager->Authenticate(showSignIn);
}

bool CGameCenterInterface::IsAuthenticated() const
{
    // Before Initialise this answers false instead of reaching through an empty pointer, so it can
    // be asked at any time.
    return m_pManager && m_pManager->IsAuthenticated();
}

bool CGameCenterInterface::CanUseService() const
{
    // Both halves tolerate a missing manager or app, so this is simply false during start-up.
    // Sign-in is tested first, so reachability isn't asked for while the player is signed out.
    return IsAuthenticated() && IsOnline();
}

SPlayerInfo CGameCenterInterface::GetLocalPlayerInfo() const
{
    return m_pManager->GetLocalPlayerInfo();
}

void CGameCenterInterface::ShowGameCenter()
{
    m_pManager->ShowGameCenter();
}

SAchievementDescription CGameCenterInterface::GetAchievementDescription(const std::string& identifier) const
{
    return m_pManager->GetAchievementDescription(identifier);
}

void CGameCenterInterface::SubmitAchievement(const SAchievementInfo& achievement)
{
    m_pManager->SubmitAchievement(achievement);
}

void CGameCenterInterface::ShareAchievement(const SAchievementInfo& achievement)
{
    m_pManager->ShareAchievement(achievement);
}

void CGameCenterInterface::ResetAchievements()
{
    m_pManager->ResetAchievements();
}

void CGameCenterInterface::ShowAchievements()
{
    m_pManager->ShowAchievements();
}

std::string CGameCenterInterface::GetLeaderboardTitle(const std::string& leaderboardId) const
{
    return m_pManager->GetLeaderboardTitle(leaderboardId);
}

// Rank, count and scope are passed on unchecked, and nothing is returned: a caller can't take the
// scores from this call.
void CGameCenterInterface::LoadScores(const std::string& leaderboardId, uint32_t firstRank, uint32_t count,
                                      uint32_t scope)
{
    m_pManager->LoadScores(leaderboardId, firstRank, count, scope);
}

void CGameCenterInterface::SubmitScore(const SScoreInfo& score)
{
    m_pManager->SubmitScore(score);
}

void CGameCenterInterface::ShareScore(const SScoreInfo& score)
{
    m_pManager->ShareScore(score);
}

SScoreInfo CGameCenterInterface::GetLocalPlayerScore() const
{
    return m_pManager->GetLocalPlayerScore();
}

void CGameCenterInterface::ShowLeaderboards()
{
    m_pManager->ShowLeaderboards();
}

void CGameCenterInterface::LoadReceivedChallenges()
{
    m_pManager->LoadReceivedChallenges();
}

// The list is returned by value, so a caller can walk it while the manager's own list changes.
std::vector<SChallengeInfo> CGameCenterInterface::GetReceivedChallenges() const
{
    return m_pManager->GetReceivedChallenges();
}

void CGameCenterInterface::IssueScoreChallenge(const SScoreInfo& score)
{
    m_pManager->IssueScoreChallenge(score);
}

void CGameCenterInterface::IssueScoreChallengeToPlayers(const std::vector<std::string>& playerIds,
                                                        const SScoreInfo& score, const std::string& message)
{
    m_pManager->IssueScoreChallengeToPlayers(playerIds, score, message);
}

void CGameCenterInterface::IssueAchievementChallenge(const SAchievementInfo& achievement)
{
    m_pManager->IssueAchievementChallenge(achievement);
}

void CGameCenterInterface::IssueAchievementChallengeToPlayers(const std::vector<std::string>& playerIds,
                                                              const SAchievementInfo& achievement,
                                                              const std::string& message)
{
    m_pManager->IssueAchievementChallengeToPlayers(playerIds, achievement, message);
}

void CGameCenterInterface::ReceivedScoreChallengeFromPlayer(const SScoreInfo& score, const std::string& a,
                                                            const std::string& b)
{
    m_pManager->ReceivedScoreChallengeFromPlayer(score, a, b);
}

void CGameCenterInterface::ReceivedAchievementChallengeFromPlayer(const SAchievementInfo& achievement,
                                                                  const std::string& a, const std::string& b)
{
    m_pManager->ReceivedAchievementChallengeFromPlayer(achievement, a, b);
}

void CGameCenterInterface::CompletedScoreChallengeFromPlayer(const SScoreInfo& score, const std::string& player)
{
    m_pManager->CompletedScoreChallengeFromPlayer(score, player);
}

void CGameCenterInterface::CompletedAchievementChallengeFromPlayer(const SAchievementInfo& achievement,
                                                                   const std::string& player)
{
    m_pManager->CompletedAchievementChallengeFromPlayer(achievement, player);
}

void CGameCenterInterface::LoadFriendIds()
{
    m_pManager->LoadFriendIds();
}

SPlayerInfo CGameCenterInterface::GetFriendInfo(const std::string& playerId) const
{
    return m_pManager->GetFriendInfo(playerId);
}

void CGameCenterInterface::DownloadFriendAvatars()
{
    m_pManager->DownloadFriendAvatars();
}

bool CGameCenterInterface::IsDownloadingAvatars() const
{
    return m_pManager->IsDownloadingAvatars();
}

// The manager takes these arguments in a different order: size comes second there and last here,
// and fileIO precedes textures. Keep the two orders apart when changing either signature.
CSprite* CGameCenterInterface::CreateAvatarSprite(const std::string& playerId, CTextureManager* textures,
                                                  CBaseFileIO* fileIO, uint32_t size)
{
    return m_pManager->CreateAvatarSprite(playerId, size, fileIO, textures);
}

void CGameCenterInterface::RegisterAvatarTexture(const std::string& textureName)
{
    m_pManager->RegisterAvatarTexture(textureName);
}

int32_t CGameCenterInterface::GetAvatarTextureUses(const std::string& textureName) const
{
    return m_pManager->GetAvatarTextureUses(textureName);
}

// Hands out a reference, not a copy: counts written through GetCounts change the table the manager
// gave, and the reference mustn't be used once this object and its manager are gone.
CAvatarTextureUses& CGameCenterInterface::GetAvatarTextures()
{
    return m_pManager->GetAvatarTextures();
}
