/*
 * Serves sign-in, scores, achievements, challenges and co-op invitations from the records of a
 * CLocalSocialService. Requests that listeners must hear about are posted with Later to the
 * application's main-thread queue, and the queued step reports through Tell, so the caller's own
 * call has returned by then. Sign-in comes first: CompleteSignIn copies friends, leaderboard
 * titles and achievement descriptions into caches that the lookups, challenges and views read
 * afterwards. Methods that come across other players add their ids to m_PhotoQueue and then call
 * DownloadFriendAvatars. The friend chooser and accepted invitations meet in PlayerFound, which
 * passes the partner on.
 */
#include "Platform/GameCenter/GameCenterManager.h"

#include "BaseApplication/App.h"
#include "IO/File/BaseFileIO.h"
#include "Platform/Core.h"
#include "Platform/GameCenter/RelayInviteLookup.h"
#include "Platform/MainThreadQueue.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <charconv>

namespace
{
constexpr const char* DisabledTitle = "Game Center disabled for app";
constexpr const char* DisabledMessage = "If Game Center is disabled try logging in through the Game Center app";
constexpr const char* NotSignedInMessage = "Trying to show matchmaker when not authenticated - check your UI code";
// The service's code for a request it cannot serve (an unknown board or achievement).
constexpr int32_t ServiceRequestError = 17;

// Reads the number at the start of the text: "12" and "12abc" both give 12. Text that does not
// start with a number, or a number too large for int32_t, leaves the initial 0, because from_chars
// does not touch the value when it fails.
int32_t SignInErrorCode(const std::string& outcome)
{
    int32_t code = 0;
    std::from_chars(outcome.data(), outcome.data() + outcome.size(), code);
    return code;
}
} // namespace

CGameCenterManager::CGameCenterManager() : CPrivateGameInterface(Type, IDPrefix) {}

CGameCenterManager::~CGameCenterManager() = default;

// Without an application or its queue the step is dropped silently, so nothing that depends on it
// happens. Steps run after the caller has returned and must therefore capture their arguments by
// value.
void CGameCenterManager::Later(std::function<void()> step)
{
    CMainThreadQueue* queue = m_pApp ? m_pApp->GetMainThreadQueue() : nullptr;
    if (!queue)
        return;
    // The steps capture this, so the queue holds only a weak reference to m_Alive. Once the
    // manager and its m_Alive are gone the reference has expired and the step is skipped instead
    // of touching a destroyed object.
    std::weak_ptr<bool> alive = m_Alive;
    queue->Post(
        [alive, step = std::move(step)]
        {
            if (!alive.expired())
                step();
        });
}

void CGameCenterManager::Tell(const std::function<void(CAchievementScoreDelegate&)>& call) const
{
    // A listener may remove itself while it is told.
    const std::vector<CAchievementScoreDelegate*> listeners = m_Listeners;
    // The loop walks the copy, but each listener is looked up again in the live list before it is
    // called. If A removes B while A is being told, B is still in the copy but no longer in
    // m_Listeners, so it is not called. A listener added during the round hears the next event,
    // not this one.
    for (CAchievementScoreDelegate* listener : listeners)
        if (std::find(m_Listeners.begin(), m_Listeners.end(), listener) != m_Listeners.end())
            call(*listener);
}

// Runs in two queued steps, first the alert and then the finish, so the callback starts from a
// fresh step after the one that showed the alert has returned. The callback may be empty, for
// views that lead to nothing further.
void CGameCenterManager::PresentView(const std::string& title, const std::string& text, std::function<void()> finished)
{
    Later(
        [this, title, text, finished = std::move(finished)]
        {
            CCore::ShowAlert(text, title);
            Later(
                [title, finished]
                {
                    SKY_LOG("The game service's view \"%s\" finished", title);
                    if (finished)
                        finished();
                });
        });
}

void CGameCenterManager::ShowDisabledAlert()
{
    PresentView(DisabledTitle, DisabledMessage);
}

// Null and repeated registrations are ignored, so a listener hears each event once. The list holds
// plain pointers and does not own them: a listener has to be removed before it is destroyed.
void CGameCenterManager::AddDelegate(CAchievementScoreDelegate* listener)
{
    if (listener && std::find(m_Listeners.begin(), m_Listeners.end(), listener) == m_Listeners.end())
        m_Listeners.push_back(listener);
}

// Removing a listener that is not registered does nothing, and removal from inside a callback is
// allowed because Tell iterates over a copy.
void CGameCenterManager::RemoveDelegate(CAchievementScoreDelegate* listener)
{
    std::erase(m_Listeners, listener);
}

void CGameCenterManager::Update(const GameTime& time)
{
    // The lookup exists only after a sign-in with lookUpInvitations set; until then a frame costs
    // just this test.
    if (m_pInviteLookup)
        m_pInviteLookup->Process(time);
}

// Sign-in.

void CGameCenterManager::Authenticate(bool showing)
{
    // A sign-in is already queued, and its outcome will be told to every registered listener, so a
    // second request adds nothing. Its showing argument is not taken over.
    if (m_bSignInInProgress)
        return;
    if (m_bSignedIn)
    {
        // Answers again without repeating CompleteSignIn, so the caches stay as they are. The
        // answer is queued to reach the listeners after Authenticate returns, as on the first
        // sign-in.
        Later([this] { Tell([](CAchievementScoreDelegate& l) { l.OnSignedIn(); }); });
        return;
    }
    // The service is asked for its outcome once; later calls are answered from the flags that
    // outcome left behind. For example, an outcome of "view" met with showing false sets
    // m_bSignInViewPending, and a later Authenticate(true) presents that view and completes the
    // sign-in.
    if (m_bHandlerInstalled)
    {
        if (m_bSignInViewPending && showing)
        {
            // Cleared before presenting, so that another call does not put up the same view a
            // second time.
            m_bSignInViewPending = false;
            PresentView("Sign in", "Sign in to the game service as " + m_pService->GetLocalPlayer().alias,
                        [this] { CompleteSignIn(); });
            return;
        }
        if (m_bServiceDisabled && showing)
            ShowDisabledAlert();
        // Code 1 marks a repeated request that the kept outcome cannot satisfy, as against the
        // codes HandleSignInAnswer gives for the first one.
        Later([this] { Tell([](CAchievementScoreDelegate& l) { l.OnSignInFailed(1); }); });
        return;
    }
    m_bHandlerInstalled = true;
    m_bSignInInProgress = true;
    // HandleSignInAnswer runs later and takes no argument, so whether this caller allowed a view
    // to be shown has to be remembered here.
    m_bSignInShowing = showing;
    Later([this] { HandleSignInAnswer(); });
}

// Turns the service's outcome text into a result: "ok" signs in, "view" needs a screen first,
// "cancel" means the player declined, and any other text is read as an error number.
void CGameCenterManager::HandleSignInAnswer()
{
    m_bSignInInProgress = false;
    // Created on first use rather than in the constructor, so that the application's file access
    // and the configured file name and folder are the ones in force at the first sign-in.
    if (!m_pService)
        m_pService = std::make_unique<CLocalSocialService>(m_pApp ? m_pApp->m_pFileIO : nullptr,
                                                           m_Settings.fileName, m_Settings.folder);
    if (!m_pService->Load(CCore::GetVendorID()))
    {
        Tell([](CAchievementScoreDelegate& l) { l.OnSignInFailed(0); });
        return;
    }
    const std::string& outcome = m_pService->GetSignInOutcome();
    if (outcome == "ok")
        CompleteSignIn();
    else if (outcome == "view" && m_bSignInShowing)
        PresentView("Sign in", "Sign in to the game service as " + m_pService->GetLocalPlayer().alias,
                    [this] { CompleteSignIn(); });
    else if (outcome == "view")
    {
        // The caller did not allow a view, so the attempt fails for now and the view is kept for
        // the next Authenticate(true).
        m_bSignInViewPending = true;
        Tell([](CAchievementScoreDelegate& l) { l.OnSignInFailed(0); });
    }
    else if (outcome == "cancel")
    {
        // The player declined: from now on only the alert explains how to sign in.
        Tell([](CAchievementScoreDelegate& l) { l.OnSignInFailed(2); });
        // Makes later calls to Authenticate with showing true put up the explanatory alert.
        m_bServiceDisabled = true;
        if (m_bSignInShowing)
            ShowDisabledAlert();
        // One decline is told as two failures, code 2 and then code 0. ShowDisabledAlert only
        // queues its view, so both reach the listeners before the alert appears.
        Tell([](CAchievementScoreDelegate& l) { l.OnSignInFailed(0); });
    }
    else
    {
        // An outcome of "5" is reported as code 5; text that is not a number is reported as 0, the
        // same code as a failed load.
        const int32_t code = SignInErrorCode(outcome);
        Tell([code](CAchievementScoreDelegate& l) { l.OnSignInFailed(code); });
    }
}

void CGameCenterManager::CompleteSignIn()
{
    // Set first because LoadFriendIds leaves the friends empty while the player is not signed in.
    // The local player follows before the photo download, which needs the id.
    m_bSignedIn = true;
    m_LocalPlayer = m_pService->GetLocalPlayer();
    SKY_LOG("The game service signed in %s (%s)", m_LocalPlayer.alias, m_LocalPlayer.playerId);
    DownloadPlayerPhoto(m_LocalPlayer.playerId);
    LoadFriendIds();
    LoadLeaderboardTitles();
    LoadAchievementDescriptions();
    // Told after the caches are filled, so a listener can ask for friends, titles and descriptions
    // from within OnSignedIn.
    Tell([](CAchievementScoreDelegate& l) { l.OnSignedIn(); });
    // Created at most once, and only now because it needs the signed-in player's id. What it finds
    // comes back through OnInvitation.
    if (m_Settings.lookUpInvitations && !m_pInviteLookup)
        m_pInviteLookup = std::make_unique<CRelayInviteLookup>(
            m_pApp ? m_pApp->m_pLegacyNetworkQueue : nullptr, GetLocalPlayerID(),
            [this](const std::string& matchId) { OnInvitation(matchId); });
}

// The message is a format string that must hold %d, %s and %s in this order, for the code, the
// fixed text and the reason.
void CGameCenterManager::LogServiceError(const char* message, const std::string& reason) const
{
    SKY_LOG(message, ServiceRequestError, std::string("The request cannot be served"), reason);
}

// Caches.

void CGameCenterManager::LoadFriendIds()
{
    // The old list is dropped before the sign-in test, so a call while signed out leaves no
    // friends behind and the flag false.
    m_bFriendsLoaded = false;
    m_Friends.clear();
    if (!m_bSignedIn)
        return;
    // try_emplace keeps the first record when an id occurs twice.
    for (const CLocalSocialService::SFriend& record : m_pService->GetFriends())
        m_Friends.try_emplace(record.id, SPlayerInfo{record.id, record.alias, record.alias, true});
    m_bFriendsLoaded = true;
}

// An unknown player, or friends not loaded yet, gives a default SPlayerInfo. Callers recognise
// this by the empty alias.
SPlayerInfo CGameCenterManager::GetFriendInfo(const std::string& playerId) const
{
    const auto found = m_Friends.find(playerId);
    return m_bFriendsLoaded && found != m_Friends.end() ? found->second : SPlayerInfo();
}

// Uses the service without a test, so it must be called only once the service exists, as it does
// in CompleteSignIn.
void CGameCenterManager::LoadLeaderboardTitles()
{
    m_LeaderboardTitles.clear();
    for (const CLocalSocialService::SBoard& board : m_pService->GetBoards())
        m_LeaderboardTitles.try_emplace(board.id, board.title);
    m_bTitlesLoaded = true;
}

// Returns an empty string for an unknown board or before the titles are loaded; the challenge
// methods take that as a reason to leave a challenge out.
std::string CGameCenterManager::GetLeaderboardTitle(const std::string& leaderboardId) const
{
    const auto found = m_LeaderboardTitles.find(leaderboardId);
    return m_bTitlesLoaded && found != m_LeaderboardTitles.end() ? found->second : std::string();
}

void CGameCenterManager::LoadAchievementDescriptions()
{
    m_AchievementDescriptions.clear();
    for (const CLocalSocialService::SAchievement& record : m_pService->GetAchievements())
        m_AchievementDescriptions.try_emplace(record.description.identifier, record.description);
    m_bDescriptionsLoaded = true;
}

// Gives a default description when nothing is found, so callers test for an empty title.
SAchievementDescription CGameCenterManager::GetAchievementDescription(const std::string& identifier) const
{
    const auto found = m_AchievementDescriptions.find(identifier);
    return m_bDescriptionsLoaded && found != m_AchievementDescriptions.end() ? found->second
                                                                             : SAchievementDescription();
}

// Scores and achievements.

std::vector<CLocalSocialService::SScore> CGameCenterManager::RankedScores(const CLocalSocialService::SBoard& board,
                                                                          uint32_t scope) const
{
    // Scope 1 keeps the local player and the friends; any other value keeps everybody.
    std::vector<CLocalSocialService::SScore> scores;
    for (const CLocalSocialService::SScore& score : board.scores)
        if (scope != 1 || score.player == m_LocalPlayer.playerId || m_Friends.contains(score.player))
            scores.push_back(score);
    // Highest value first. The sort is stable, so equal scores keep the board's order: 50, 80, 50
    // becomes 80 and then the two fifties as they stood. Ranks are taken from the position, so
    // tied players get different ranks, here 2 and 3.
    std::stable_sort(scores.begin(), scores.end(), [](const auto& a, const auto& b) { return a.value > b.value; });
    return scores;
}

// Players who are neither the local player nor a friend share the name UnknownPlayerName, since no
// alias is cached for them.
std::string CGameCenterManager::PlayerAlias(const std::string& playerId) const
{
    if (playerId == m_LocalPlayer.playerId)
        return m_LocalPlayer.alias;
    const auto found = m_Friends.find(playerId);
    return found != m_Friends.end() ? found->second.alias : UnknownPlayerName;
}

void CGameCenterManager::LoadScores(const std::string& leaderboardId, uint32_t firstRank, uint32_t count,
                                    uint32_t scope)
{
    Later([this, leaderboardId, firstRank, count, scope] { AnswerScores(leaderboardId, firstRank, count, scope); });
}

void CGameCenterManager::AnswerScores(const std::string& leaderboardId, uint32_t firstRank, uint32_t count,
                                      uint32_t scope)
{
    const CLocalSocialService::SBoard* board = m_bSignedIn ? m_pService->FindBoard(leaderboardId) : nullptr;
    const std::vector<CLocalSocialService::SScore> ranked =
        board ? RankedScores(*board, scope) : std::vector<CLocalSocialService::SScore>();
    // Searched in the whole ranking, not just the requested page. A player without a score here
    // gets the empty answer below, and m_LocalPlayerScore keeps its previous contents.
    const auto own = std::find_if(ranked.begin(), ranked.end(),
                                  [this](const auto& score) { return score.player == m_LocalPlayer.playerId; });
    if (own == ranked.end())
    {
        // A failed load answers empty too, so that nobody waits for it.
        if (!board)
            SKY_LOG("The scores of the leaderboard %s cannot be loaded", leaderboardId);
        Tell([](CAchievementScoreDelegate& l) { l.OnScoresLoaded({}); });
        return;
    }
    m_LocalPlayerScore.value = own->value;
    // The position counts from 0 and the rank from 1, so the fourth entry has rank 4. With scope 1
    // this is the rank among friends, not on the whole board.
    m_LocalPlayerScore.rank = static_cast<int32_t>(own - ranked.begin()) + 1;
    // Turns ranks into a half-open index range. With 15 scores, firstRank 11 and count 10, first
    // is 10 and end is min(15, 20) = 15, which gives ranks 11 to 15. A firstRank of 0 counts as 1,
    // and one past the last score gives an empty page because the loops do not run.
    const size_t first = std::max<uint32_t>(firstRank, 1) - 1;
    const size_t end = std::min<size_t>(ranked.size(), first + count);
    // The flag goes into every record of the page, not just those of friends, so this loop has to
    // finish before the records are built.
    bool hasFriend = false;
    for (size_t i = first; i < end; ++i)
        if (m_Friends.contains(ranked[i].player))
        {
            m_PhotoQueue.push_back(ranked[i].player);
            hasFriend = true;
        }
    DownloadFriendAvatars();
    std::vector<SScoreInfo> scores;
    for (size_t i = first; i < end; ++i)
        scores.push_back({"", ranked[i].value, PlayerAlias(ranked[i].player), ranked[i].player,
                          static_cast<int32_t>(i) + 1, hasFriend});
    Tell([&scores](CAchievementScoreDelegate& l) { l.OnScoresLoaded(scores); });
}

void CGameCenterManager::SubmitScore(const SScoreInfo& score)
{
    // The sign-in test comes first because the service may not exist yet. The same line then
    // covers a board the service does not accept, and the log tells the two apart.
    if (!m_bSignedIn || !m_pService->SubmitScore(score.leaderboardId, score.value))
        LogServiceError("Error submitting score: (%d) %s : %s.",
                        m_bSignedIn ? "no leaderboard " + score.leaderboardId : "not signed in");
}

void CGameCenterManager::SubmitAchievement(const SAchievementInfo& achievement)
{
    // Progress outside the range is pulled to its nearest end, so 130 is submitted as 100 and -5
    // as 0.
    const float percent = std::clamp(achievement.percentComplete, 0.0f, 100.0f);
    if (!m_bSignedIn)
    {
        SKY_LOG("Error uploading achievement: %s (%d) %s : %s.", achievement.identifier, ServiceRequestError,
                std::string("The request cannot be served"), std::string("not signed in"));
        return;
    }
    m_pService->SubmitProgress(achievement.identifier, percent);
}

void CGameCenterManager::ResetAchievements()
{
    if (!m_bSignedIn)
    {
        LogServiceError("Error Resetting Achievement Progress: (%d) %s : %s.", "not signed in");
        return;
    }
    m_pService->ResetProgress();
    SKY_LOG("Game Center Achievements have been reset don't use this in actual builds");
}

void CGameCenterManager::ShareScore(const SScoreInfo& score)
{
    PresentView("Share", "Share the leaderboard " + score.leaderboardId);
}

void CGameCenterManager::ShareAchievement(const SAchievementInfo& achievement)
{
    PresentView("Share", "Share the achievement " + achievement.identifier);
}

void CGameCenterManager::ShowGameCenter()
{
    // The alias is empty until CompleteSignIn fills m_LocalPlayer, so it doubles as the signed-in
    // test here.
    PresentView("Game Center", m_LocalPlayer.alias.empty() ? "Not signed in" : "Signed in as " + m_LocalPlayer.alias);
}

void CGameCenterManager::ShowLeaderboards()
{
    std::string text;
    // The separator goes before every title but the first, giving "A, B" with no trailing comma.
    // The id is only the key and is not shown.
    for (const auto& [id, title] : m_LeaderboardTitles)
        text += (text.empty() ? "" : ", ") + title;
    PresentView("Leaderboards", text.empty() ? "No leaderboards" : text);
}

void CGameCenterManager::ShowAchievements()
{
    std::string text;
    for (const auto& [id, description] : m_AchievementDescriptions)
        text += (text.empty() ? "" : ", ") + description.title;
    PresentView("Achievements", text.empty() ? "No achievements" : text);
}

// Challenges.

void CGameCenterManager::LoadReceivedChallenges()
{
    // Cleared at once rather than in the queued step, so GetReceivedChallenges returns nothing
    // until the reload is done instead of the previous list.
    m_bChallengesLoaded = false;
    m_ReceivedChallenges.clear();
    Later([this] { ReloadReceivedChallenges(); });
}

void CGameCenterManager::ReloadReceivedChallenges()
{
    if (!m_bSignedIn)
        return;
    // Challenges that MakeChallenge cannot describe are skipped, and no photo is queued for their
    // senders.
    for (const CLocalSocialService::SChallenge& challenge : m_pService->GetReceivedChallenges())
        if (std::optional<SChallengeInfo> record = MakeChallenge(challenge))
        {
            m_PhotoQueue.push_back(record->challengerId);
            m_ReceivedChallenges.push_back(std::move(*record));
        }
    DownloadFriendAvatars();
    // Set before the listeners are told, because GetReceivedChallenges returns an empty list while
    // it is false, even from within OnChallengesLoaded.
    m_bChallengesLoaded = true;
    Tell([](CAchievementScoreDelegate& l) { l.OnChallengesLoaded(); });
}

// Builds the record from the sign-in caches alone. It gives nothing when the challenger is not a
// known friend with an alias, or when the target has no title to show.
std::optional<SChallengeInfo> CGameCenterManager::MakeChallenge(const CLocalSocialService::SChallenge& challenge) const
{
    const SPlayerInfo challenger = GetFriendInfo(challenge.challenger);
    if (challenger.alias.empty())
        return std::nullopt;
    if (!challenge.isAchievement)
    {
        const std::string title = GetLeaderboardTitle(challenge.target);
        if (title.empty())
            return std::nullopt;
        return SChallengeInfo{challenge.target,  title, "", challenger.alias, challenger.playerId,
                              challenge.message, challenge.score, false};
    }
    const SAchievementDescription description = GetAchievementDescription(challenge.target);
    if (description.title.empty())
        return std::nullopt;
    // An achievement challenge carries 0 for the score and the text for an achievement not yet
    // earned; the score variant above carries the score and an empty description.
    return SChallengeInfo{challenge.target,    description.title, description.unachievedDescription,
                          challenger.alias,    challenger.playerId, challenge.message,
                          0,                   true};
}

std::vector<SChallengeInfo> CGameCenterManager::GetReceivedChallenges() const
{
    return m_bChallengesLoaded ? m_ReceivedChallenges : std::vector<SChallengeInfo>();
}

void CGameCenterManager::IssueScoreChallenge(const SScoreInfo& score)
{
    Later([this, score] { FindScoreChallengePlayers(score); });
}

void CGameCenterManager::FindScoreChallengePlayers(const SScoreInfo& score)
{
    // Being signed out and naming an unknown board both end in a null board and so share one
    // failure path.
    const CLocalSocialService::SBoard* board = m_bSignedIn ? m_pService->FindBoard(score.leaderboardId) : nullptr;
    if (!board)
    {
        LogServiceError("Error issuing score challenge: (%d) %s : %s.", "no leaderboard " + score.leaderboardId);
        Tell([](CAchievementScoreDelegate& l) { l.OnChallengePlayersFailed(); });
        return;
    }
    // Scope 1 limits the ranking to the friends and the local player. It is cut to the top
    // ChallengeFriendsCount entries before the comparison, so entries further down are not
    // considered even if the score beats them.
    std::vector<CLocalSocialService::SScore> ranked = RankedScores(*board, 1);
    ranked.resize(std::min<size_t>(ranked.size(), ChallengeFriendsCount));
    std::vector<std::string> ids;
    // Strictly lower values only: a score of 70 against 90, 70 and 40 picks just the 40. If nobody
    // is beaten, the listeners still get their answer, with an empty list.
    for (const CLocalSocialService::SScore& entry : ranked)
        if (entry.value < score.value)
        {
            ids.push_back(entry.player);
            m_PhotoQueue.push_back(entry.player);
        }
    DownloadFriendAvatars();
    Tell([&ids, &score](CAchievementScoreDelegate& l) { l.OnScoreChallengePlayersFound(ids, score); });
}

void CGameCenterManager::IssueAchievementChallenge(const SAchievementInfo& achievement)
{
    Later([this, achievement] { FindAchievementChallengePlayers(achievement); });
}

void CGameCenterManager::FindAchievementChallengePlayers(const SAchievementInfo& achievement)
{
    const CLocalSocialService::SAchievement* record =
        m_bSignedIn ? m_pService->FindAchievement(achievement.identifier) : nullptr;
    if (!record)
    {
        LogServiceError("Error issuing achievement challenge: (%d) %s : %s.",
                        "no achievement " + achievement.identifier);
        Tell([](CAchievementScoreDelegate& l) { l.OnChallengePlayersFailed(); });
        return;
    }
    // Friends who have it already cannot be challenged on it, unless it can be earned again.
    std::vector<std::string> ids;
    // With friends A and B and only A in earnedBy, the list is B alone; for a replayable
    // achievement it is both. The friends come in the service's own order, not that of the
    // m_Friends cache.
    for (const CLocalSocialService::SFriend& friendRecord : m_pService->GetFriends())
        if (record->description.replayable || std::find(record->earnedBy.begin(), record->earnedBy.end(),
                                                        friendRecord.id) == record->earnedBy.end())
        {
            ids.push_back(friendRecord.id);
            m_PhotoQueue.push_back(friendRecord.id);
        }
    DownloadFriendAvatars();
    Tell([&ids, &achievement](CAchievementScoreDelegate& l) { l.OnAchievementChallengePlayersFound(ids, achievement); });
}

void CGameCenterManager::IssueScoreChallengeToPlayers(const std::vector<std::string>& playerIds,
                                                      const SScoreInfo& score, const std::string& message)
{
    // An empty choice of players or a signed-out player records nothing, and no listener is told.
    if (!playerIds.empty() && m_bSignedIn)
        m_pService->RecordSentChallenge(false, score.leaderboardId, score.value, playerIds, message);
}

void CGameCenterManager::IssueAchievementChallengeToPlayers(const std::vector<std::string>& playerIds,
                                                            const SAchievementInfo& achievement,
                                                            const std::string& message)
{
    // The 0 stands in the place of the score, which an achievement does not have.
    if (!playerIds.empty() && m_bSignedIn)
        m_pService->RecordSentChallenge(true, achievement.identifier, 0, playerIds, message);
}

void CGameCenterManager::ReceivedScoreChallengeFromPlayer(const SScoreInfo& score, const std::string& a,
                                                          const std::string& b)
{
    // The title is looked up now and travels with the queued step. A challenge on a board without
    // a known title is dropped, because there would be nothing to show for it.
    const std::string title = GetLeaderboardTitle(score.leaderboardId);
    if (!title.empty())
        Later([this, value = score.value, title, a, b]
              { Tell([&](CAchievementScoreDelegate& l) { l.OnScoreChallengeReceived(value, title, a, b); }); });
}

void CGameCenterManager::ReceivedAchievementChallengeFromPlayer(const SAchievementInfo& achievement,
                                                                const std::string& a, const std::string& b)
{
    const SAchievementDescription description = GetAchievementDescription(achievement.identifier);
    if (!description.title.empty())
        Later(
            [this, description, a, b]
            {
                // Capturing by reference is fine here, since Tell calls the listeners before it
                // returns; the outer step copies its values because it runs later.
                Tell([&](CAchievementScoreDelegate& l)
                     { l.OnAchievementChallengeReceived(description.title, description.unachievedDescription, a, b); });
            });
}

void CGameCenterManager::CompletedScoreChallengeFromPlayer(const SScoreInfo& score, const std::string& player)
{
    Later(
        [this, score, player]
        {
            // Tests for the service rather than the sign-in flag and reads the board directly, not
            // the title cache. A missing board is logged, while one with an empty title is passed
            // over without a word.
            const CLocalSocialService::SBoard* board = m_pService ? m_pService->FindBoard(score.leaderboardId) : nullptr;
            if (!board)
                LogServiceError("Error completing score challenge challenge: (%d) %s : %s.",
                                "no leaderboard " + score.leaderboardId);
            else if (!board->title.empty())
                Tell([&](CAchievementScoreDelegate& l) { l.OnScoreChallengeCompleted(score.value, board->title, player); });
        });
}

void CGameCenterManager::CompletedAchievementChallengeFromPlayer(const SAchievementInfo& achievement,
                                                                 const std::string& player)
{
    Later(
        [this, achievement, player]
        {
            if (!m_pService || !m_pService->IsLoaded())
            {
                LogServiceError("Error completing achievement challenge challenge: (%d) %s : %s.", "not signed in");
                return;
            }
            const CLocalSocialService::SAchievement* record = m_pService->FindAchievement(achievement.identifier);
            // An achievement the service does not know is still reported as completed, with empty
            // texts, unlike a received challenge, which is dropped.
            const SAchievementDescription description = record ? record->description : SAchievementDescription();
            Tell([&](CAchievementScoreDelegate& l)
                 { l.OnAchievementChallengeCompleted(description.title, description.achievedDescription, player); });
        });
}

// Invitations.

bool CGameCenterManager::BeginInvite(const tInviteCompletedCallback& done)
{
    // Kept for PlayerFound, which may run much later; a new invitation replaces the callback of
    // the one before.
    m_InviteCallback = done;
    Disconnect();
    if (IsAvailable())
        return true;
    SKY_LOG("%s", std::string(NotSignedInMessage));
    // The empty list tells the caller that nobody was invited. This happens before BeginInvite
    // returns, not in a queued step.
    if (done)
        done({});
    return false;
}

void CGameCenterManager::ShowInviteInterface(const std::string& text, const tInviteCompletedCallback& done,
                                             uint32_t options)
{
    if (!BeginInvite(done))
        return;
    // Raised before the step is queued: RunInviteChooser does nothing if the flag has been lowered
    // again by the time it runs.
    m_bChooserShown = true;
    Later([this] { RunInviteChooser(); });
}

void CGameCenterManager::RunInviteChooser()
{
    if (!m_bChooserShown)
        return;
    const std::vector<CLocalSocialService::SFriend>& friends = m_pService->GetFriends();
    // The friends take the labels 0 to shown - 1 and "Cancel" comes right after them. With three
    // friends Cancel is index 3, which is not below shown and so picks nobody.
    const size_t shown = std::min(friends.size(), MaxChooserFriends);
    std::vector<std::string> labels;
    for (size_t i = 0; i < shown; ++i)
        labels.push_back(friends[i].alias.empty() ? friends[i].id : friends[i].alias);
    labels.push_back("Cancel");
    std::string chosen;
    // When the question brings no answer, the configured inviteFriend is taken instead. If that
    // names someone who is not a friend, nobody is chosen; only without such a setting does the
    // first friend stand in, and with no friends the choice stays empty.
    if (const std::optional<size_t> pressed =
            CCore::AskChoice("Invite a friend", "Play a co-op game with", labels, labels.size() - 1))
        chosen = *pressed < shown ? friends[*pressed].id : "";
    else if (!m_Settings.inviteFriend.empty())
        chosen = m_Friends.contains(m_Settings.inviteFriend) ? m_Settings.inviteFriend : "";
    else if (shown > 0)
        chosen = friends.front().id;
    SKY_LOG("The invite chooser picked %s", chosen.empty() ? std::string("nobody") : chosen);
    if (chosen.empty())
        MatchmakingCancelled();
    else
        PlayerFound(chosen, true);
}

void CGameCenterManager::SendSocialGameInvite(const std::string& text, const std::vector<std::string>& playerIds,
                                              const tInviteCompletedCallback& done)
{
    if (!BeginInvite(done))
        return;
    // The players are already chosen, so no chooser is shown: the callback gets the same ids back,
    // unchanged, in a queued step.
    Later(
        [playerIds, done]
        {
            if (done)
                done(playerIds);
        });
}

void CGameCenterManager::DismissInviteInterface()
{
    Later([this] { m_bChooserShown = false; });
}

void CGameCenterManager::MatchmakingCancelled()
{
    // Lowered so that the next player found goes to the invite callback and not to the pending
    // players.
    m_bInviteAccepted = false;
    m_bChooserShown = false;
    Disconnect();
}

void CGameCenterManager::PlayerFound(const std::string& playerId, bool dismiss)
{
    if (dismiss)
        m_bChooserShown = false;
    Disconnect();
    // A player id gets the prefix that marks it as belonging to this service, but an empty id
    // stays empty rather than becoming a bare prefix. The alias is empty for someone who is not a
    // friend.
    const SPrivateGamePlayer partner{playerId.empty() ? "" : IDPrefix + playerId, GetFriendInfo(playerId).alias, Type,
                                     true};
    // There are two ways out. After an accepted invitation nobody here is waiting on a callback,
    // so the partner is put in m_PendingPlayers and the flag is used up; otherwise the callback
    // given to BeginInvite receives the prefixed id.
    if (m_bInviteAccepted)
    {
        m_PendingPlayers.push_back(partner);
        m_bPlayerQueued = true;
        m_bInviteAccepted = false;
    }
    else if (m_InviteCallback)
        m_InviteCallback({partner.id});
}

void CGameCenterManager::OnInvitation(const std::string& matchId)
{
    // The prefix alone is refused as well, because cutting it off would leave an empty inviter.
    if (!IsServicePlayerID(matchId) || matchId.size() == GetIDPrefix().size())
    {
        SKY_LOG("The invitation to %s names no player of the game service; left", matchId);
        return;
    }
    // Queued so that the lookup's callback returns before the player is asked.
    Later([this, matchId] { ChooseInvitation(matchId); });
}

void CGameCenterManager::ChooseInvitation(const std::string& matchId)
{
    // The cut cannot run past the end, because OnInvitation lets through only ids longer than the
    // prefix.
    const std::string inviter = matchId.substr(GetIDPrefix().size());
    const SPlayerInfo friendRecord = GetFriendInfo(inviter);
    const std::string name = friendRecord.alias.empty() ? inviter : friendRecord.alias;
    const std::optional<size_t> pressed =
        CCore::AskChoice("Co-op invitation", name + " invites you to a co-op game", {"Accept", "Later"}, 1);
    // Index 0 is "Accept". When the question brings no answer, the acceptInvites setting decides.
    const bool accepted = pressed ? *pressed == 0 : m_Settings.acceptInvites;
    SKY_LOG("The invitation of %s is %s", name, accepted ? "accepted" : "left for later");
    if (!accepted)
        return;
    // Must be raised before PlayerFound, which reads it to send the inviter to the pending players
    // instead of the invite callback.
    m_bInviteAccepted = true;
    m_bChooserShown = true;
    PlayerFound(inviter, true);
}

SPrivateGamePlayer CGameCenterManager::GetPlayerInfo(const std::string& id) const
{
    const std::string& prefix = GetIDPrefix();
    // substr throws when its start lies past the end, so an id shorter than the prefix gets an
    // empty alias instead. The prefix itself is not compared here; the id is returned as given.
    const std::string alias = id.size() >= prefix.size() ? GetFriendInfo(id.substr(prefix.size())).alias : "";
    return {id, alias, Type, true};
}

CSprite* CGameCenterManager::CreateAvatarSprite(const std::string& id, int32_t size, CBaseFileIO* fileIO,
                                                CTextureManager* textures)
{
    // Negative sizes become 0 before the conversion, as -1 would otherwise turn into 4294967295.
    return CreateAvatarSprite(id, static_cast<uint32_t>(std::max(size, 0)), fileIO, textures);
}
