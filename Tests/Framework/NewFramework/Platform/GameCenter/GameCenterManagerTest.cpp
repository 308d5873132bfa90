/*
 * Runs the game service against a social.json in a temporary documents folder. A test writes or
 * copies that file, signs in, makes a request and then pumps the application's main-thread queue
 * by hand. The answers reach a recording listener during that pumping, so checks made before the
 * queue runs expect silence and checks after it compare the recorded calls. What the service
 * stores is checked by reading the file again or by looking at the photos in the cache folder.
 * Services in one test share the application, its queue and the log, which is why loops over cases
 * clear what the last case left.
 */
#include "BaseApplication/App.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/PngWriter.h"
#include "Graphics/Objects/Sprite.h"
#include "IO/File/BaseFileIO.h"
#include "Platform/Core.h"
#include "Platform/GameCenter/GameCenterInterface.h"
#include "Platform/GameCenter/GameCenterManager.h"
#include "Platform/MainThreadQueue.h"
#include "Support/LogCapture.h"
#include "Support/PngImage.h"
#include "Support/SheetFixture.h"
#include "Support/TestFileIO.h"
#include "TestPaths.h"
#include "Utilities/JSON/SaveFile.h"
#include "Utilities/JsonSpirit.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <utime.h>
#include <vector>

namespace
{
class SocialTestApp : public CApp
{
public:
    std::string GetGameCode() const override { return "test"; }
};

// Every call a listener hears, as text.
class SocialListenerLog : public CAchievementScoreDelegate
{
public:
    void OnSignedIn() override { calls.push_back("signed in"); }
    void OnSignInFailed(int32_t reason) override { calls.push_back("failed " + std::to_string(reason)); }
    void OnScoresLoaded(const std::vector<SScoreInfo>& loaded) override
    {
        // The call is appended, but the scores replace those of the answer before.
        calls.push_back("scores");
        scores = loaded;
    }
    void OnChallengesLoaded() override { calls.push_back("challenges"); }
    void OnChallengePlayersFailed() override { calls.push_back("challenge failed"); }
    void OnScoreChallengePlayersFound(const std::vector<std::string>& found, const SScoreInfo&) override
    {
        calls.push_back("score players");
        players = found;
    }
    void OnAchievementChallengePlayersFound(const std::vector<std::string>& found, const SAchievementInfo&) override
    {
        calls.push_back("achievement players");
        players = found;
    }

    std::vector<std::string> calls;
    // Holds the last answer only. Clearing calls leaves it in place, so a check of the scores
    // needs a check of calls beside it to show that a new answer came.
    std::vector<SScoreInfo> scores;
    std::vector<std::string> players;
};

// The game service over a social file in the documents folder of a temporary tree, its queue run
// by the test on a clock of whole seconds; no invitation lookups.
class GameCenterTest : public testing::Test
{
protected:
    GameCenterTest()
    {
        // The asset root is set before PreInit, and the service starts only after the application
        // has been set up.
        app.SetAssetRoot(files.folder / "assets");
        app.PreInit();
        service.Initialise();
        // Has no effect until Start or StartAnother hands the settings to Configure, so a test can
        // still change other fields before it signs in.
        settings.lookUpInvitations = false;
    }

    std::filesystem::path Documents() const { return files.folder / TestFileIO::DocumentFolder(); }

    void WriteSocialFile(const std::string& json)
    {
        // On the first write the folder may not exist yet, and an ofstream does not create
        // folders.
        std::filesystem::create_directories(Documents());
        // The stream is a temporary that closes at the end of the statement, so the file is
        // complete on return. An earlier social.json is overwritten.
        std::ofstream(Documents() / "social.json") << json;
    }
    void CopyFixture(const char* name)
    {
        // The copy below has no overwrite option and throws if social.json is already there, so a
        // fixture must be copied before the test writes a file or signs in.
        std::filesystem::create_directories(Documents());
        std::filesystem::copy_file(std::filesystem::path(SKYRALLY_TEST_DATA_DIR) / "Social" / name,
                                   Documents() / "social.json");
    }
    CGameCenterManager& Manager() { return *service.GetManager(); }

    void Start()
    {
        // The settings go in first, then the application, and the listener last; nothing is asked
        // of the service until Authenticate.
        service.Configure(settings);
        service.SetApp(&app);
        service.AddDelegate(&listener);
    }
    // A second service over the same application, heard by its own listener.
    void StartAnother(CGameCenterInterface& other, SocialListenerLog& heard)
    {
        other.Initialise();
        other.Configure(settings);
        other.SetApp(&app);
        other.AddDelegate(&heard);
    }
    void RunQueue(int frames = 1)
    {
        // Each frame moves the clock on by a second before running what is due, so the first frame
        // runs at 1.0. The clock is never set back, also not when another service joins the same
        // queue.
        for (int i = 0; i < frames; ++i)
            app.GetMainThreadQueue()->RunDue(now += 1.0);
    }
    void SignIn()
    {
        // Start must come first because it registers the listener. The three frames let the whole
        // sign-in play out, and its calls are then dropped so that a test sees only the answers to
        // its own requests.
        Start();
        service.Authenticate(false);
        RunQueue(3);
        listener.calls.clear();
    }
    json_spirit::mObject StoredFile()
    {
        // Reads the disk anew at each call and returns a copy, so a caller sees what has been
        // written so far and its changes do not reach the file.
        return CSaveFile(app.m_pFileIO, "social.json").Read().object;
    }

    // Fixes the quality for the whole test; the photo tests look for their textures in the
    // matching "Low" folder.
    ScopedQuality quality{QUALITY_LOW};
    // Declared before the application and the service, so the temporary tree is built first and
    // removed after both are gone.
    TestFileIO files;
    SocialTestApp app;
    CGameCenterInterface service;
    SGameCenterSettings settings;
    SocialListenerLog listener;
    LogCapture log;
    double now = 0.0;
};

// Two of the four challenges are usable. m2 comes from someone who is not a friend and m3 aims at
// a board without a title, which leaves m1 and m4. The player has no score on "board", only on
// "untitled".
constexpr const char* TwoFriendsFile = R"({"player": {"id": "me-1", "alias": "Me"}, "sign_in": "%s",
  "friends": [{"id": "f-1", "alias": "Fen"}, {"id": "f-2", "alias": "Gil"}],
  "leaderboards": [{"id": "board", "title": "Board", "scores": [{"player": "f-1", "value": 10}]},
                   {"id": "untitled", "scores": [{"player": "me-1", "value": 1}]}],
  "achievements": [{"id": "ach", "title": "Ach", "unachieved": "Do it", "achieved": "Done"}],
  "challenges": [{"kind": "score", "target": "board", "challenger": "f-1", "message": "m1", "score": 5},
                 {"kind": "score", "target": "board", "challenger": "stranger", "message": "m2", "score": 6},
                 {"kind": "score", "target": "untitled", "challenger": "f-2", "message": "m3", "score": 7},
                 {"kind": "achievement", "target": "ach", "challenger": "f-2", "message": "m4"}]})";

SScoreInfo ScoreOn(const std::string& board, int64_t value)
{
    SScoreInfo score;
    score.leaderboardId = board;
    score.value = value;
    return score;
}

SAchievementInfo Progress(const std::string& identifier, float percent)
{
    SAchievementInfo achievement;
    achievement.identifier = identifier;
    achievement.percentComplete = percent;
    return achievement;
}

std::string TwoFriends(const std::string& signIn)
{
    std::string text = TwoFriendsFile;
    // Replaces the two characters of the marker, so "9" gives "sign_in": "9". The text is not used
    // as a printf format; without the marker, replace would throw.
    text.replace(text.find("%s"), 2, signIn);
    return text;
}
} // namespace

TEST_F(GameCenterTest, TheInterfaceKeepsOneManagerOneRegistrationAndAsksTheNetwork)
{
    // A second Initialise must keep this pointer, or whoever holds the manager would be left with
    // a stale one.
    CGameCenterManager* first = service.GetManager();
    service.Initialise();
    EXPECT_EQ(service.GetManager(), first);

    WriteSocialFile(TwoFriends("ok"));
    Start();
    // Registers the listener that Start has already added. The single "signed in" below shows that
    // it is not told twice.
    service.AddDelegate(&listener);
    // A valid file is in place, yet everything answers empty or false until Authenticate has gone
    // through the queue.
    EXPECT_FALSE(service.IsAuthenticated());
    EXPECT_TRUE(service.GetLocalPlayerInfo().playerId.empty());
    EXPECT_TRUE(service.GetReceivedChallenges().empty());
    EXPECT_TRUE(service.GetLeaderboardTitle("board").empty());
    EXPECT_TRUE(service.GetAchievementDescription("ach").title.empty());
    EXPECT_FALSE(service.CanUseChallenges() || service.CanUseFriends() || service.CanUseLeaderboards());

    service.Authenticate(false);
    RunQueue();
    EXPECT_EQ(listener.calls, std::vector<std::string>{"signed in"});
    EXPECT_TRUE(service.IsAuthenticated());
    EXPECT_EQ(service.GetLocalPlayerInfo().alias, "Me");
    EXPECT_EQ(service.GetLeaderboardTitle("board"), "Board");
    EXPECT_EQ(service.GetFriendInfo("f-2").alias, "Gil");
    EXPECT_TRUE(service.GetFriendInfo("stranger").playerId.empty());
    // Being signed in is not enough: all three stay false until the application also reports a
    // reachable network.
    EXPECT_FALSE(service.CanUseChallenges() || service.CanUseFriends() || service.CanUseLeaderboards());
    app.SetReachability(1);
    EXPECT_TRUE(service.CanUseChallenges() && service.CanUseFriends() && service.CanUseLeaderboards());

    // Uses are counted per registration, so registering the same texture twice gives 2.
    EXPECT_EQ(service.GetAvatarTextureUses("123"), 0);
    service.RegisterAvatarTexture("123");
    service.RegisterAvatarTexture("123");
    EXPECT_EQ(service.GetAvatarTextureUses("123"), 2);
    // One removal undoes both AddDelegate calls, and a second does no harm. The sign-in after it
    // goes unheard, so the count of calls stays at 1.
    service.RemoveDelegate(&listener);
    service.RemoveDelegate(&listener);
    service.Authenticate(false);
    RunQueue();
    EXPECT_EQ(listener.calls.size(), 1u);
}

// The sign-in outcomes of the file: what the listeners hear from the first Authenticate (without
// showing), then from a second one that may show a view or an alert.
TEST_F(GameCenterTest, SignInOutcomesTellTheListenersOnALaterFrame)
{
    struct SCase
    {
        const char* outcome;
        std::vector<std::string> first;
        std::vector<std::string> second;
        size_t alerts; // alerts and views shown by the second
    };
    // Read a row as outcome, calls after the quiet attempt, calls after the one that may show
    // something, alerts. With "view" the quiet attempt fails with 0, and the second shows one view
    // and signs in. A number is passed on as the reason: "9" is heard as "failed 9".
    const std::vector<SCase> cases = {
        {"ok", {"signed in"}, {"signed in"}, 0},
        {"view", {"failed 0"}, {"signed in"}, 1},
        {"cancel", {"failed 2", "failed 0"}, {"failed 1"}, 1},
        {"9", {"failed 9"}, {"failed 1"}, 0},
    };
    for (const SCase& entry : cases)
    {
        SCOPED_TRACE(entry.outcome);
        WriteSocialFile(TwoFriends(entry.outcome));
        // Each case needs a service that has not signed in before, with a listener that hears only
        // that service.
        SocialListenerLog heard;
        CGameCenterInterface fresh;
        StartAnother(fresh, heard);

        fresh.Authenticate(false);
        // Listeners are not called from inside Authenticate, so a caller can finish its own work
        // before the outcome arrives.
        EXPECT_TRUE(heard.calls.empty());
        RunQueue(3);
        EXPECT_EQ(heard.calls, entry.first);
        // An attempt without showing must leave the screen alone, whatever the outcome.
        EXPECT_EQ(log.Count("Alert: "), 0u);

        heard.calls.clear();
        fresh.Authenticate(true);
        EXPECT_TRUE(heard.calls.empty());
        RunQueue(3);
        EXPECT_EQ(heard.calls, entry.second);
        EXPECT_EQ(log.Count("Alert: "), entry.alerts);
        if (std::string(entry.outcome) == "cancel")
        {
            EXPECT_TRUE(log.Contains("Alert: Game Center disabled for app"));
        }
        // The log is shared by all cases; an alert left in it would break the next case's check
        // for none.
        log.Clear();
    }
}

TEST_F(GameCenterTest, AMissingFileMakesANewPlayerAndABadOneSignsOut)
{
    SignIn();
    const SPlayerInfo player = service.GetLocalPlayerInfo();
    // Searching backwards from position 0 can match only at the start, so this tests the prefix.
    // The length of 14 is the 6 characters of "local-" and 8 more.
    EXPECT_EQ(player.playerId.rfind("local-", 0), 0u);
    EXPECT_EQ(player.playerId.size(), 14u);
    EXPECT_EQ(player.alias, "PLAYER");
    EXPECT_EQ(service.GetLeaderboardTitle("ZLT5_Popped"), "Total Puffets Popped");
    // The new player is written to the file under the same id, so the next start finds the same
    // player.
    EXPECT_EQ(StoredFile()["player"].get_obj()["id"].get_str(), player.playerId);

    // One case for each way to fail: text that is not JSON, an id that is not a string, friends
    // that are not a list, and a sign-in word that is not known.
    for (const char* bad : {"{not json", R"({"player": {"id": 5}})", R"({"player": {"id": "x"}, "friends": 3})",
                            R"({"player": {"id": "x"}, "sign_in": "maybe"})"})
    {
        SCOPED_TRACE(bad);
        WriteSocialFile(bad);
        SocialListenerLog heard;
        CGameCenterInterface fresh;
        StartAnother(fresh, heard);
        fresh.Authenticate(false);
        RunQueue(2);
        EXPECT_EQ(heard.calls, std::vector<std::string>{"failed 0"});
        EXPECT_FALSE(fresh.IsAuthenticated());
        // The bad file is moved, not deleted: its content stays under the .corrupt name and the
        // documents folder is free for a new one.
        EXPECT_FALSE(std::filesystem::exists(Documents() / "social.json")) << "kept aside";
        EXPECT_TRUE(std::filesystem::exists(Documents() / "social.json.corrupt"));
        // Without this, the file of one case would let the next pass even if nothing had been
        // moved.
        std::filesystem::remove(Documents() / "social.json.corrupt");
    }
}

TEST_F(GameCenterTest, ScoreRangesRankByValueAndNameTheirPlayers)
{
    CopyFixture("player_a.json");
    SignIn();
    // A board without an own score answers empty, and so does one that cannot be loaded.
    for (const char* board : {"ZLT5_apopalypse", "no_such_board"})
    {
        // The arguments are the board, the first rank, the number of ranks, and 0 for everybody or
        // 1 for friends. Both boards still answer with an empty list, so a waiting listener is not
        // left hanging.
        service.LoadScores(board, 1, 10, 0);
        EXPECT_TRUE(listener.calls.empty());
        RunQueue();
        EXPECT_EQ(listener.calls, std::vector<std::string>{"scores"});
        EXPECT_TRUE(listener.scores.empty());
        listener.calls.clear();
    }

    service.LoadScores("ZLT5_Popped", 1, 10, 0);
    RunQueue();
    ASSERT_EQ(listener.scores.size(), 10u);
    // The top score's player has no known name and gets the placeholder.
    EXPECT_EQ(listener.scores[0].playerName, CGameCenterManager::UnknownPlayerName);
    EXPECT_EQ(listener.scores[0].value, 5000);
    EXPECT_EQ(listener.scores[9].rank, 10);
    EXPECT_FALSE(listener.scores[0].isFriend);

    // Caia (700) is a friend within ranks 131 to 150: the whole range is marked.
    service.LoadScores("ZLT5_Popped", 131, 20, 0);
    RunQueue();
    ASSERT_EQ(listener.scores.size(), 20u);
    EXPECT_TRUE(std::all_of(listener.scores.begin(), listener.scores.end(), [](const SScoreInfo& s) { return s.isFriend; }));
    // Ranks count from the first one asked for: index 0 is 131, so Caia at index 9 has rank 140.
    EXPECT_EQ(listener.scores[0].rank, 131);
    EXPECT_EQ(listener.scores[9].playerName, "Caia");

    // Among friends the ranks are counted anew and the player takes part: Caia's 700 comes first,
    // Alvar's own 450 second. The own score read below therefore has rank 2.
    service.LoadScores("ZLT5_Popped", 1, 100, 1);
    RunQueue();
    ASSERT_EQ(listener.scores.size(), 3u);
    EXPECT_EQ(listener.scores[0].playerName, "Caia");
    EXPECT_EQ(listener.scores[1].playerName, "Alvar");
    EXPECT_EQ(listener.scores[2].rank, 3);
    EXPECT_EQ(service.GetLocalPlayerScore().rank, 2);
    EXPECT_EQ(service.GetLocalPlayerScore().value, 450);
}

TEST_F(GameCenterTest, ReportsAreClampedKeptAtTheirBestAndWrittenBack)
{
    CopyFixture("player_a.json");
    SignIn();
    // Progress is kept within 0 to 100: 150 is stored as 100, and -5 on the next line as 0.
    service.SubmitAchievement(Progress("ZLT5_Over", 150.0f));
    service.SubmitAchievement(Progress("ZLT5_Under", -5.0f));
    service.SubmitScore(ScoreOn("ZLT5_Popped", 9999));
    // A lower score after 9999 must not replace it.
    service.SubmitScore(ScoreOn("ZLT5_Popped", 12));
    // An unknown board is reported in the log and does not disturb the reports made before it.
    service.SubmitScore(ScoreOn("no_such_board", 1));
    EXPECT_TRUE(log.Contains("Error submitting score: (17)"));

    // Read without running the queue, so the reports must already be on disk. The copy has a name
    // because the loops below range over references into it.
    json_spirit::mObject stored = StoredFile();
    std::map<std::string, double> progress;
    for (const auto& entry : stored["achievements"].get_array())
        progress[entry.get_obj().at("id").get_str()] = entry.get_obj().at("progress").get_real();
    EXPECT_EQ(progress["ZLT5_Over"], 100.0);
    EXPECT_EQ(progress["ZLT5_Under"], 0.0);
    int64_t own = 0;
    // Relies on ZLT5_Popped being the first board in the fixture. "alvar-0a11" is the id of the
    // signed-in player.
    for (const auto& score : stored["leaderboards"].get_array()[0].get_obj().at("scores").get_array())
        if (score.get_obj().at("player").get_str() == "alvar-0a11")
            own = score.get_obj().at("value").get_int64();
    EXPECT_EQ(own, 9999);
}

TEST_F(GameCenterTest, ReceivedChallengesNeedAFriendAndATitle)
{
    WriteSocialFile(TwoFriends("ok"));
    SignIn();
    service.LoadReceivedChallenges();
    // Loading only asks; the list is filled when the queue runs.
    EXPECT_TRUE(service.GetReceivedChallenges().empty());
    RunQueue();
    EXPECT_EQ(listener.calls, std::vector<std::string>{"challenges"});
    const std::vector<SChallengeInfo> challenges = service.GetReceivedChallenges();
    // Of the four in the file, m2 lacks a friend and m3 a title. The remaining two keep the file's
    // order.
    ASSERT_EQ(challenges.size(), 2u);
    EXPECT_EQ(challenges[0].message, "m1");
    EXPECT_EQ(challenges[0].targetTitle, "Board");
    EXPECT_EQ(challenges[0].score, 5);
    EXPECT_TRUE(challenges[1].isAchievement);
    // A challenge describes what is still to be done, so it takes the "unachieved" text and not
    // "Done".
    EXPECT_EQ(challenges[1].targetDescription, "Do it");
    EXPECT_EQ(challenges[1].challengerName, "Gil");
    // An achievement challenge has no score in the file and reads as 0.
    EXPECT_EQ(challenges[1].score, 0);
}

TEST_F(GameCenterTest, IssuedChallengesOfferTheFriendsBelowAndRecordWhatIsSent)
{
    CopyFixture("player_a.json");
    SignIn();
    service.IssueScoreChallenge(ScoreOn("ZLT5_Popped", 500));
    RunQueue();
    EXPECT_EQ(listener.calls, std::vector<std::string>{"score players"});
    // Caia's 700 is above the 500 on offer, so she is left out, while the player's own 450 puts
    // him on the list.
    EXPECT_EQ(listener.players, (std::vector<std::string>{"alvar-0a11", "berit-0b22"}));

    listener.calls.clear();
    service.IssueScoreChallenge(ScoreOn("no_such_board", 500));
    service.IssueAchievementChallenge(Progress("no_such_achievement", 100.0f));
    RunQueue();
    // Each request with an unknown target gets its own failure call, so two requests give two.
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"challenge failed", "challenge failed"}));

    listener.calls.clear();
    service.IssueAchievementChallenge(Progress("ZLT5_Moneybags", 100.0f));
    RunQueue();
    // No score decides here: Caia is offered as well, and the player himself is not.
    EXPECT_EQ(listener.players, (std::vector<std::string>{"berit-0b22", "caia-0c33"}));

    // With nobody chosen nothing is recorded. The check reads "sent" as an array, so the entry
    // must exist even while it is empty.
    service.IssueScoreChallengeToPlayers({}, ScoreOn("ZLT5_Popped", 450), "nobody");
    EXPECT_TRUE(StoredFile()["sent"].get_array().empty());
    service.IssueScoreChallengeToPlayers({"berit-0b22"}, ScoreOn("ZLT5_Popped", 450), "beat me");
    service.IssueAchievementChallengeToPlayers({"caia-0c33"}, Progress("ZLT5_Moneybags", 100.0f), "get it");
    const json_spirit::mArray sent = StoredFile()["sent"].get_array();
    // The two challenges are stored at once, in the order they were issued.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].get_obj().at("score").get_int64(), 450);
    EXPECT_EQ(sent[1].get_obj().at("kind").get_str(), "achievement");
}

TEST_F(GameCenterTest, TheInviteChooserAndAnAcceptedInvitation)
{
    std::vector<std::vector<std::string>> answers;
    const tInviteCompletedCallback done = [&answers](const std::vector<std::string>& ids) { answers.push_back(ids); };
    // Signed out: at once, with nobody.
    Manager().ShowInviteInterface("play", done, 0);
    // One call that carries an empty list, made before any queue run. That differs from no call at
    // all, which would leave the outer list empty.
    EXPECT_EQ(answers, std::vector<std::vector<std::string>>{{}});

    answers.clear();
    CopyFixture("player_a.json");
    // Must be set before SignIn, which passes the settings on. It stands for the friend picked in
    // the chooser.
    settings.inviteFriend = "caia-0c33";
    SignIn();
    Manager().ShowInviteInterface("play", done, 0);
    EXPECT_TRUE(answers.empty());
    RunQueue();
    // The file's id comes back with "gc_" in front, the form that invitations use too.
    EXPECT_EQ(answers, std::vector<std::vector<std::string>>{{"gc_caia-0c33"}});

    // A friend the file does not hold cancels the chooser: nobody is called.
    answers.clear();
    settings.inviteFriend = "stranger";
    settings.acceptInvites = true;
    // Changed settings need another Configure; the service is already signed in and stays so.
    service.Configure(settings);
    Manager().ShowInviteInterface("play", done, 0);
    RunQueue();
    EXPECT_TRUE(answers.empty());

    // The id with the wrong prefix is dropped, so only the second call leaves a pending player.
    Manager().OnInvitation("xx_berit-0b22");
    Manager().OnInvitation("gc_berit-0b22");
    RunQueue();
    // An accepted invitation goes to the pending players and not to the callback of the chooser.
    EXPECT_TRUE(answers.empty());
    ASSERT_EQ(Manager().m_PendingPlayers.size(), 1u);
    EXPECT_EQ(Manager().m_PendingPlayers[0].id, "gc_berit-0b22");
    EXPECT_EQ(Manager().m_PendingPlayers[0].name, "Berit");
    EXPECT_EQ(Manager().m_PendingPlayers[0].type, 1);
    EXPECT_TRUE(Manager().m_bPlayerQueued);

    settings.acceptInvites = false;
    service.Configure(settings);
    Manager().OnInvitation("gc_caia-0c33");
    RunQueue();
    // The one entry is still Berit's: with invitations refused, Caia's is not added. Her name can
    // still be looked up by the prefixed id.
    EXPECT_EQ(Manager().m_PendingPlayers.size(), 1u);
    EXPECT_EQ(Manager().GetPlayerInfo("gc_caia-0c33").name, "Caia");
    EXPECT_EQ(Manager().GetLocalPlayerID(), "gc_alvar-0a11");
}

TEST_F(GameCenterTest, PhotosComeInBatchesOfFiveAndStayFreshForThirtyDays)
{
    std::string friends;
    // Makes f-0 to f-6, with a comma before each but the first: two more friends than a batch
    // holds.
    for (int i = 0; i < 7; ++i)
        friends += std::string(i ? "," : "") + R"({"id": "f-)" + std::to_string(i) + R"(", "alias": "F"})";
    WriteSocialFile(R"({"player": {"id": "me"}, "friends": [)" + friends +
                    R"(], "achievements": [{"id": "ach", "title": "Ach"}]})");
    SignIn();
    // Finding the players to challenge also queues their photos. Five of the seven start at once
    // and two stay in the queue.
    service.IssueAchievementChallenge(Progress("ach", 100.0f));
    RunQueue();
    EXPECT_TRUE(service.IsDownloadingAvatars());
    EXPECT_EQ(Manager().GetPhotoQueue().size(), 2u);
    RunQueue(2);
    EXPECT_FALSE(service.IsDownloadingAvatars());
    EXPECT_EQ(log.Count("fetched the photo of f-"), 5u);
    // The rest is not fetched by itself; the next batch needs this call. The log is not cleared in
    // between, so the count goes from 5 to 7.
    service.DownloadFriendAvatars();
    EXPECT_TRUE(Manager().GetPhotoQueue().empty());
    RunQueue(2);
    EXPECT_EQ(log.Count("fetched the photo of f-"), 7u);

    // Queued twice, resolved twice: fetched once.
    log.Clear();
    const std::filesystem::path photo =
        std::filesystem::path(files.folder / TestFileIO::CacheFolder()) / "Low" / (CGameCenterManager::PhotoTextureName("f-0") + ".png");
    ASSERT_TRUE(std::filesystem::exists(photo));
    // Only f-0 is now missing from the cache, so it has to be fetched again.
    std::filesystem::remove(photo);
    service.IssueAchievementChallenge(Progress("ach", 100.0f));
    service.IssueAchievementChallenge(Progress("ach", 100.0f));
    RunQueue(3);
    EXPECT_EQ(log.Count("fetched the photo of f-0"), 1u);

    const auto age = [&](int days)
    {
        // Sets the photo's file time back by whole days of 86400 seconds from the calendar time,
        // which is separate from the queue's clock.
        const time_t then = static_cast<time_t>(CCore::GetCalendarTime() - int64_t(days) * 86400);
        const utimbuf times{then, then};
        utime(photo.c_str(), &times);
        log.Clear();
        service.IssueAchievementChallenge(Progress("ach", 100.0f));
        RunQueue(3);
        // f-0 may be in a later batch, so batches are started until the queue is empty before the
        // fetches are counted.
        while (!Manager().GetPhotoQueue().empty())
        {
            service.DownloadFriendAvatars();
            RunQueue(2);
        }
        return log.Count("fetched the photo of f-0");
    };
    // The limit is exact: a photo of 29 days is kept, and one of 30 days, 2592000 seconds, is
    // fetched again.
    EXPECT_EQ(age(29), 0u);
    EXPECT_EQ(age(30), 1u);
}

TEST_F(GameCenterTest, AFriendsPhotoIsScaledAndABadOneIsAColouredSquare)
{
    std::filesystem::create_directories(Documents());
    std::vector<uint8_t> red;
    // 6000 pixels of four bytes each, all the same colour, so scaling cannot change the colour
    // checked below.
    for (int i = 0; i < 100 * 60; ++i)
        red.insert(red.end(), {200, 10, 20, 255});
    ASSERT_TRUE(WritePNG((Documents() / "good.png").string(), 100, 60, red.data()));
    std::ofstream(Documents() / "bad.png") << "not a png";
    WriteSocialFile(R"({"player": {"id": "me"}, "friends": [{"id": "f-good", "alias": "G", "photo": "good.png"},
        {"id": "f-bad", "alias": "B", "photo": "bad.png"}, {"id": "f-path", "alias": "P", "photo": "../social.json"}],
        "achievements": [{"id": "ach", "title": "Ach"}]})");
    SignIn();
    service.IssueAchievementChallenge(Progress("ach", 100.0f));
    RunQueue(3);
    // A photo name with a path in it is refused, so the file cannot point outside its folder. The
    // friend still gets a square, checked at the end.
    EXPECT_TRUE(log.Contains("not a plain file name"));
    const auto stored = [&](const char* id)
    {
        PngImage image;
        image.Load((std::filesystem::path(files.folder / TestFileIO::CacheFolder()) / "Low" / (CGameCenterManager::PhotoTextureName(id) + ".png"))
                       .string());
        return image;
    };
    const PngImage good = stored("f-good");
    ASSERT_EQ(good.width, 32u);
    EXPECT_EQ(good.At(5, 5), CRGBA(200, 10, 20, 255));
    const PngImage bad = stored("f-bad");
    ASSERT_EQ(bad.width, 32u);
    // Equal opposite corners stand for an even fill. The colour itself is left open, but it must
    // be opaque.
    EXPECT_EQ(bad.At(0, 0), bad.At(31, 31));
    EXPECT_EQ(bad.At(0, 0).a, 255);
    EXPECT_EQ(stored("f-path").width, 32u);
}

TEST_F(GameCenterTest, AnAvatarSpriteRegistersItsTextureOnce)
{
    WriteSocialFile(TwoFriends("ok"));
    SignIn();
    // No photo of f-1 has been fetched yet, so there is no sprite, and callers have to expect
    // null.
    EXPECT_EQ(service.CreateAvatarSprite("f-1", app.m_pTextureManager, app.m_pFileIO, 40), nullptr);
    service.LoadScores("board", 1, 10, 1);
    RunQueue();
    EXPECT_EQ(listener.scores.size(), 0u) << "no own score on the board";
    service.IssueAchievementChallenge(Progress("ach", 100.0f));
    RunQueue(3);
    // The caller owns each sprite it gets, while both share one sprite info. A second sprite must
    // not register the texture again.
    std::unique_ptr<CSprite> first(service.CreateAvatarSprite("f-1", app.m_pTextureManager, app.m_pFileIO, 40));
    std::unique_ptr<CSprite> second(service.CreateAvatarSprite("f-1", app.m_pTextureManager, app.m_pFileIO, 40));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetSpriteInfo(), second->GetSpriteInfo());
    EXPECT_EQ(first->GetSpriteInfo()->texture, app.m_pTextureManager->GetTexture(CGameCenterManager::PhotoTextureName("f-1")));
    // The size asked for is the full width on screen: a half width of 20 doubled is 40.
    EXPECT_FLOAT_EQ(first->GetHalfW() * 2.0f, 40.0f);
}
