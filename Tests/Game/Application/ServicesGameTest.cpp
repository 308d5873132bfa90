/*
 * Runs the launcher and the SKYRALLY_SKYWEB tool as programs of their own and judges them from
 * outside, by exit status, printed lines, log and the documents they leave behind.
 * HeadlessServicesRun prepares the environment those programs inherit and a temporary folder for
 * their data, so it has to be built before anything is run. Several runs within one test share
 * that folder, which is how a queue, kept settings or a download from one start reaches the next.
 * Tests of the network either pass --local-server or start a WebServicesServer themselves, and
 * stop it to see what the kept copies still give.
 */
#include "BuildPaths.h"
#include "IO/File/BaseFileIO.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Support/ScriptedGameRun.h"
#include "Support/SkySimRun.h"
#include "Support/TempFolder.h"
#include "Support/WebApiFixture.h"
#include "Support/WebServicesServer.h"
#include "TestPaths.h"
#include "Utilities/Digests.h"
#include "Utilities/JSON/JSONWrapper.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace
{
// The game, headless on the shipped content, with its documents and cache in a temporary folder
// and no client key of the machine's.
struct HeadlessServicesRun
{
    // The variables are set in the test's own process, and the programs it starts inherit them.
    // Document also depends on them, as it reads a file by its bare name without mentioning the
    // root folder.
    HeadlessServicesRun()
    {
        // The last argument 1 overwrites a value that is already set, so neither the machine's own
        // folders nor those of an earlier test in this process are used.
        setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        // OpenAL Soft's null driver plays into nothing, so the run needs no sound device.
        setenv("ALSOFT_DRIVERS", "null", 1);
        // A key exported in the shell would otherwise reach the game. Tests that need the key set
        // it after this constructor has run; set before, it would be removed here.
        unsetenv(KeyVariable);
        unsetenv(AnalyticsKeyVariable);
    }
    // Takes back the keys a test may have set, so that they do not reach the next test in this
    // process. The folder variables stay until the next constructor overwrites them.
    ~HeadlessServicesRun()
    {
        unsetenv(KeyVariable);
        unsetenv(AnalyticsKeyVariable);
    }
    // Starts the launcher once with the common arguments followed by the test's own, and gives its
    // exit status. A second call works on the same root, so it finds the documents and cache the
    // first one left.
    int Run(std::vector<std::string> extra)
    {
        std::vector<std::string> arguments = {SKYRALLY_LAUNCHER, "--headless", "--size", "568x320"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return RunProgram(arguments, root.Path());
    }
    // Reads the file anew at each call, so a test with several runs must call it again after each.
    // Those tests also expect lines of an earlier run to be absent, so they count on the log
    // holding the latest run alone.
    std::string Log() { return root.Read("cache/skyrally/skyrally.log"); }
    // A copy of the server's services file, and of the certificate authority it names, that
    // outlives the server, so that a later run asks the same hosts; empty when it does not read.
    std::string KeepServices(const WebServicesServer& server)
    {
        // A file that cannot be opened gives an empty text, which does not parse and so ends in
        // the empty result below. Callers assert that the result is not empty before they use it.
        std::ifstream in(server.GetServicesFile());
        std::stringstream text;
        text << in.rdbuf();
        json_spirit::mValue hosts;
        if (!json_spirit::read(text.str(), hosts) || hosts.type() != json_spirit::obj_type)
            return "";
        const std::string authority = root / "ca-kept.pem";
        // copy_file throws when the target exists, so this can be called once per fixture. A
        // services file without "ca_bundle" throws as well, from at().
        std::filesystem::copy_file(hosts.get_obj().at("ca_bundle").get_str(), authority);
        // The kept file must name the kept certificate; with the old path a later run would still
        // depend on the server's own file.
        hosts.get_obj()["ca_bundle"] = authority;
        const std::string services = root / "services-kept.json";
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before its path is handed out.
        std::ofstream(services) << json_spirit::write(hosts);
        return services;
    }
    // Reads through the game's own file and JSON classes, so a save is read here by the same code
    // the game has for it rather than as raw text.
    json_spirit::mObject Document(const std::string& name)
    {
        CLinuxFileIO io;
        return CJSONWrapper(&io).ReadObject(name, true);
    }

    // One JSON object per line of a log in the cache folder.
    std::vector<json_spirit::mObject> CacheLines(const std::string& name)
    {
        std::vector<json_spirit::mObject> lines;
        std::istringstream text(root.Read("cache/skyrally/" + name));
        for (std::string line; std::getline(text, line);)
        {
            // A line that is not a JSON object is passed over without an error, so callers check
            // for the entries they need instead of relying on the number of lines.
            json_spirit::mValue value;
            if (json_spirit::read(line, value) && value.type() == json_spirit::obj_type)
                lines.push_back(value.get_obj());
        }
        return lines;
    }
    // The text comes back as it stands in the file. The attribution test expects exactly 36
    // characters, so even a trailing line break would count as a difference.
    std::string VendorID() { return root.Read("data/skyrally/Documents/VendorID"); }

    // Public because tests pass these names to setenv themselves when a run should have a key.
    static constexpr const char* KeyVariable = "SKYRALLY_WM_CLIENT_KEY";
    static constexpr const char* AnalyticsKeyVariable = "SKYRALLY_ANALYTICS_KEY";
    TempFolder root;
};

// The shipped cross-promotion index, our sibling app's file and its Low picture.
void PublishCrossPromotion(const TempFolder& publish)
{
    // Each file keeps its relative path from the shipped folder, so the temporary publish folder
    // has the same layout. The streams are binary since one of the files is a picture.
    const std::string shipped = std::string(SKYRALLY_SOURCE_DIR) + "/Tools/TestServers/published/";
    for (const char* file : {"appdocs/4/appdocs/xpromo.json", "appdocs/12/appdocs/cross_promotion.json",
                             "files/xpromo/zlt6_promo_LOW.png"})
    {
        std::ifstream in(shipped + file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        publish.Write(file, bytes.str());
    }
}

// Counts overlapping matches too, as the search goes on one character after the last hit: "aa" is
// found twice in "aaa". Text without the piece gives 0.
size_t Count(const std::string& text, const std::string& piece)
{
    size_t count = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}
} // namespace

// The log shows that the purchase was granted, and the profile read back after the program has
// ended shows that the money was also saved.
TEST(ServicesGameTest, AStorePurchaseAtStartUpIsGrantedAndSaved)
{
    HeadlessServicesRun run;
    ASSERT_EQ(run.Run({"--frames", "30", "--store-buy", "zlt5stashozedezomoney"}), 0);
    const std::string log = run.Log();
    EXPECT_NE(log.find("Store: granting zlt5stashozedezomoney"), std::string::npos) << log;
    const json_spirit::mObject profile = run.Document("Profile.save");
    auto money = profile.find("ZedezoMoney");
    ASSERT_NE(money, profile.end());
    EXPECT_EQ(money->second.get_int64(), 1500);
    // Two outcomes pass: no queue file at all, or one that no longer mentions the product. The
    // existence check comes first so that a missing file is not read.
    EXPECT_FALSE(std::filesystem::exists(run.root / "data/skyrally/Documents/StoreTransactions.json") &&
                 run.root.Read("data/skyrally/Documents/StoreTransactions.json").find("zlt5") !=
                     std::string::npos);
}

// A child's purchase waits for the parent, who approves it five seconds of the game's clock later.
TEST(ServicesGameTest, ADeferredPurchaseIsGrantedOnceTheParentApproves)
{
    HeadlessServicesRun run;
    // 400 frames of 0.05 s are 20 s of the game's clock, so the approval after 5 s falls well
    // inside the run, with time left to grant and save.
    ASSERT_EQ(run.Run({"--fixed-dt", "0.05", "--frames", "400", "--store-buy", "zlt5stashozedezomoney:deferred",
                       "--store-parent", "approve:5"}),
              0);
    const std::string log = run.Log();
    const size_t deferred = log.find("Store: DeferredTransaction: id: 4");
    const size_t granted = log.find("Store: granting zlt5stashozedezomoney");
    ASSERT_NE(deferred, std::string::npos) << log;
    ASSERT_NE(granted, std::string::npos) << log;
    // find gives the first match, so a grant logged before the deferral would fail here even if
    // another followed the approval.
    EXPECT_LT(deferred, granted);
    EXPECT_EQ(run.Document("Profile.save").at("ZedezoMoney").get_int64(), 1500);
    // An approved transaction has to leave the queue as well as pay. The contains check stops the
    // test with the log in hand, where at() on a missing key would throw.
    const json_spirit::mObject queue = run.Document("StoreTransactions.json");
    ASSERT_TRUE(queue.contains("transactions")) << log;
    EXPECT_TRUE(queue.at("transactions").get_array().empty());
}

TEST(ServicesGameTest, ARestoreReplaysTheThreePurchasesOfTheQueueHistory)
{
    HeadlessServicesRun run;
    // The history is written before the game starts, with nothing in the open transactions, so the
    // grants below come from the restore and not from a payment still waiting.
    run.root.Write("data/skyrally/Documents/StoreTransactions.json",
                   R"({"transactions": [], "history": [
                       {"product": "zlt5healthybananas", "original": "zlt5healthybananas"},
                       {"product": "zlt5biggerbeacons", "original": "zlt5biggerbeacons"},
                       {"product": "zlt5doublecashmode", "original": "zlt5doublecashmode"}]})");
    ASSERT_EQ(run.Run({"--frames", "30", "--store-restore"}), 0);
    const std::string log = run.Log();
    size_t at = 0;
    for (const char* line : {"Store: granting zlt5healthybananas", "Store: granting zlt5biggerbeacons",
                             "Store: granting zlt5doublecashmode", "Store: the restore completed"})
    {
        // Each search begins where the previous line was found, so the four lines must appear in
        // this order. A completion logged before the third grant would not be found.
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
}

// A product the store offers on its own opens the upgrade shop once the village stands, and the
// shop buys it.
TEST(ServicesGameTest, APromotedPurchaseOpensTheUpgradeShopWhichBuysIt)
{
    HeadlessServicesRun run;
    // The launcher's status also covers the script: a step that fails makes it non-zero, as the
    // missing screen in ScriptedGameGameTest does.
    ASSERT_EQ(run.Run({"--fixed-dt", "0.05", "--store-promote", "zlt5doublecashmode", "--script",
                       ScriptPath("store_promote.json")}),
              0);
    const std::string log = run.Log();
    EXPECT_NE(log.find("Store: granting zlt5doublecashmode"), std::string::npos) << log;
}

// A purchase of a product whose earlier payment waits for a parent shows the deferred-purchase
// alert: "Cancel" finishes the waiting transaction, "Wait" keeps it.
TEST(ServicesGameTest, TheDeferredPurchaseAlertCancelsOrKeepsTheWaitingPayment)
{
    // Pairs the answer given to the alert with the number of transactions the queue should hold
    // afterwards: "cancel" leaves 0, "wait" leaves 1.
    for (const auto& [answer, left] : {std::pair{"cancel", size_t{0}}, std::pair{"wait", size_t{1}}})
    {
        SCOPED_TRACE(answer);
        // Built inside the loop so that "wait" starts from its own folder and not from the queue
        // that "cancel" has emptied.
        HeadlessServicesRun run;
        // Puts the earlier payment for the same product in the queue, so the purchase on the
        // command line is the second one and meets it.
        run.root.Write("data/skyrally/Documents/StoreTransactions.json",
                       R"({"transactions": [{"id": "T1", "product": "zlt5stashozedezomoney", "state": 4}]})");
        ASSERT_EQ(run.Run({"--frames", "30", "--store-buy", "zlt5stashozedezomoney", "--prompt-answer", answer}), 0);
        const std::string log = run.Log();
        EXPECT_NE(log.find(std::string("Alert: Purchase Queued: This purchase is waiting for permission.")),
                  std::string::npos)
            << log;
        // Neither answer may pay: cancelling ends the old payment, waiting leaves it unapproved,
        // and the new purchase does not go through in either case.
        EXPECT_EQ(log.find("Store: granting"), std::string::npos) << log;
        EXPECT_EQ(run.Document("StoreTransactions.json").at("transactions").get_array().size(), left);
    }
}

// Three starts of one player: a purchase left waiting for a parent, a second try that the
// alert's "Cancel" ends, and a third that pays.
TEST(ServicesGameTest, ACancelledDeferredPurchaseCanBeBoughtAgainAtTheNextStart)
{
    HeadlessServicesRun run;
    // Reads the queue from disk at each call, so it shows the state after the latest run. The
    // array is returned by value and outlives the temporary document it came from.
    const auto transactions = [&run]
    { return run.Document("StoreTransactions.json").at("transactions").get_array(); };
    // No --store-parent is given, unlike in the approval test, so nobody answers and the payment
    // is still in the queue when the run ends.
    ASSERT_EQ(run.Run({"--frames", "30", "--store-buy", "zlt5stashozedezomoney:deferred"}), 0);
    ASSERT_EQ(transactions().size(), 1u) << run.Log();
    EXPECT_EQ(transactions()[0].get_obj().at("product").get_str(), "zlt5stashozedezomoney");

    ASSERT_EQ(
        run.Run({"--frames", "30", "--store-buy", "zlt5stashozedezomoney", "--prompt-answer", "cancel"}), 0);
    std::string log = run.Log();
    const size_t shown = log.find("Alert: Purchase Queued: This purchase is waiting for permission.");
    EXPECT_NE(shown, std::string::npos) << log;
    // The search starts at the alert's own line, so the "Cancel" must come after it. If the alert
    // was never shown, the start is npos and this check fails too.
    EXPECT_NE(log.find("Alert: Purchase Queued: Cancel", shown), std::string::npos) << log;
    EXPECT_EQ(log.find("Store: granting"), std::string::npos) << log;
    // The emptied queue is what the third start depends on: with the payment still waiting, the
    // same purchase would bring up the alert again.
    EXPECT_TRUE(transactions().empty()) << log;

    // The same purchase as in the second run but without a prepared answer, since no alert is
    // expected now.
    ASSERT_EQ(run.Run({"--frames", "30", "--store-buy", "zlt5stashozedezomoney"}), 0);
    log = run.Log();
    EXPECT_EQ(log.find("Alert: Purchase Queued"), std::string::npos) << log;
    EXPECT_NE(log.find("Store: granting zlt5stashozedezomoney"), std::string::npos) << log;
}

TEST(ServicesGameTest, ASettingsFileCachesItsEventList)
{
    HeadlessServicesRun run;
    ASSERT_EQ(run.Run({"--frames", "120", "--settings-file",
                       std::string(SKYRALLY_TEST_DATA_DIR) + "/Settings/events.json"}),
              0);
    const std::string log = run.Log();
    EXPECT_TRUE(std::filesystem::exists(run.root / "data/skyrally/Documents/events.data")) << log;
    // A first start has no store queue, subscriptions or settings cache yet, which is no fault.
    for (const char* file : {"StoreTransactions.json", "StoreSubscriptions.json", "skusettings.json"})
        EXPECT_EQ(log.find(std::string("Error loading file (") + file), std::string::npos) << log;
}

TEST(ServicesGameTest, WithTheLocalServerTheGameSyncsItsServerTime)
{
    HeadlessServicesRun run;
    ASSERT_EQ(run.Run({"--fixed-dt", "0.05", "--frames", "300", "--local-server"}), 0);
    const std::string log = run.Log();
    EXPECT_NE(log.find("Web services: hosts from"), std::string::npos) << log;
    EXPECT_NE(log.find("Server time synced: offset"), std::string::npos) << log;
    EXPECT_EQ(log.find("Server time: attempt"), std::string::npos) << log;
    // The local server's request log. The offline analytics test checks the reverse, that no such
    // file appears when no server was asked for.
    EXPECT_TRUE(run.root.Exists("cache/skyrally/web_services.log"));
}

TEST(ServicesGameTest, WithoutServicesTheGameSaysOnceThatItIsOffline)
{
    HeadlessServicesRun run;
    ASSERT_EQ(run.Run({"--fixed-dt", "0.05", "--frames", "300"}), 0);
    const std::string log = run.Log();
    // Exactly one line over 300 frames, 15 s of the game's clock: a message repeated per frame or
    // per attempted request would raise the count.
    EXPECT_EQ(Count(log, "Web services: none configured; the game works offline"), 1u) << log;
    EXPECT_EQ(log.find("Server time synced"), std::string::npos) << log;
}

// On the synthetic clock the frames wait for a slow reply, so even a run of three frames sees it.
TEST(ServicesGameTest, OnTheSyntheticClockFramesWaitForAWebReply)
{
    HeadlessServicesRun run;
    WebServicesServer server;
    // Three frames of 0.05 s move the game's clock by 0.15 s, while each reply takes 3 s of real
    // time. The run can see the reply only if its frames really wait for it.
    ASSERT_TRUE(server.Start({"--delay-ms", "3000"}, WebApiFixture::ClientKey)) << server.Error();
    // Comes after the fixture, whose constructor removes the variable, and gives the game the same
    // key the server was started with.
    setenv(HeadlessServicesRun::KeyVariable, WebApiFixture::ClientKey, 1);
    ASSERT_EQ(run.Run({"--fixed-dt", "0.05", "--frames", "3", "--services", server.GetServicesFile()}), 0);
    const std::string log = run.Log();
    EXPECT_NE(log.find("Server time synced: offset"), std::string::npos) << log;
    size_t webApiRequests = 0;
    for (const json_spirit::mObject& request : server.LoggedRequests())
    {
        const std::string& path = request.at("path").get_str();
        // Analytics and static requests add 0 and the rest add 1. The expected total of 1 shows
        // that the slow reply was waited for and not asked for a second time.
        webApiRequests += path.starts_with("/analytics/") || path.starts_with("/static/") ? 0 : 1;
    }
    EXPECT_EQ(webApiRequests, 1u);
}

TEST(SkyWebGameTest, AnAnalyticsEventThroughTheUploaderIsAccepted)
{
    // Not used by name, but its constructor points the tool's data and cache at a temporary folder
    // and removes the machine's keys.
    HeadlessServicesRun run;
    // The single quotes keep the event's name and its parameter as one argument each, as both
    // contain a space.
    const SCommandRun result =
        RunCommand(std::string(SKYRALLY_SKYWEB) + " --local-server analytics 'Set Language' 'New Language=fr'");
    EXPECT_EQ(result.status, 0);
    // Asserted rather than expected, because the next line reads element 0 and must not run on an
    // empty list.
    ASSERT_EQ(result.lines.size(), 1u);
    EXPECT_EQ(result.lines[0], R"(status=200 {"send":true})");
}

TEST(SkyWebGameTest, TimeAgainstTheLocalServerIsSynced)
{
    HeadlessServicesRun run;
    const SCommandRun result = RunCommand(std::string(SKYRALLY_SKYWEB) + " --local-server time");
    EXPECT_EQ(result.status, 0);
    ASSERT_EQ(result.lines.size(), 1u);
    // The offset differs from run to run, so the beginning of the line and the number of sends are
    // checked apart from it.
    EXPECT_EQ(result.lines[0].rfind("synced offset_ms=", 0), 0u) << result.lines[0];
    EXPECT_NE(result.lines[0].find(" sends=1"), std::string::npos) << result.lines[0];
}

// The shipped publish folder's settings, then, with the server gone, its kept copies at attempt 3.
TEST(SkyWebGameTest, SettingsComeFromTheServerAndThenFromTheKeptCopies)
{
    HeadlessServicesRun run;
    WebServicesServer server;
    ASSERT_TRUE(server.Start({}, WebApiFixture::ClientKey)) << server.Error();
    setenv(HeadlessServicesRun::KeyVariable, WebApiFixture::ClientKey, 1);
    // Must happen while the server is still there; the command below names the copies, so the same
    // text can be used again after Stop.
    const std::string services = run.KeepServices(server);
    ASSERT_FALSE(services.empty());
    const std::string settings = std::string(SKYRALLY_SKYWEB) + " --services " + services + " settings";
    const SCommandRun online = RunCommand(settings);
    EXPECT_EQ(online.status, 0);
    ASSERT_EQ(online.lines.size(), 1u);
    EXPECT_EQ(online.lines[0],
              "branch=live keys=adManager,events,network_config,settings,versions event=available");

    // The kept services file still names the stopped server's hosts, so the second command has
    // somewhere to ask and gets no answer. It must still end with status 0 and report the cache as
    // its source.
    server.Stop();
    const SCommandRun offline = RunCommand(settings + " --attempt 3");
    EXPECT_EQ(offline.status, 0);
    ASSERT_EQ(offline.lines.size(), 1u);
    EXPECT_EQ(offline.lines[0], "branch=live keys= event=cache");
}

// The shipped publish folder's promotion of our sibling app, as the settings events start it.
TEST(SkyWebGameTest, TheShippedCrossPromotionGivesTheSiblingAppsPicture)
{
    HeadlessServicesRun run;
    WebServicesServer server;
    ASSERT_TRUE(server.Start({}, WebApiFixture::ClientKey)) << server.Error();
    const SCommandRun xpromo =
        RunCommand(std::string(SKYRALLY_SKYWEB) + " --services " + server.GetServicesFile() + " xpromo");
    EXPECT_EQ(xpromo.status, 0);
    ASSERT_EQ(xpromo.lines.size(), 1u);
    const std::string& line = xpromo.lines[0];
    // The link holds the server's port, which is not known beforehand, so the line is checked in
    // two parts, before the port and after it.
    EXPECT_EQ(line.rfind("app=12 texture=zlt6_promo_LOW size=Low link=https://127.0.0.1:", 0), 0u) << line;
    EXPECT_NE(line.find("/static/files/zlt6.html tags=iphoneos,iphoneos-hd,appid-9,landscape"),
              std::string::npos)
        << line;

    // Without its Low picture (the device's size) the only app has nothing to show.
    ASSERT_TRUE(server.Control(R"({"status": {"/static/files/xpromo/zlt6_promo_LOW.png": 404}})"));
    // The same server and services file as before, so the 404 just set for the picture is the
    // difference between the two calls.
    const SCommandRun missing =
        RunCommand(std::string(SKYRALLY_SKYWEB) + " --services " + server.GetServicesFile() + " xpromo");
    // Having nothing to show is reported by the exit status as well as by the line, so a caller
    // can tell it from a promotion without reading the text.
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.lines, std::vector<std::string>{"no promotion"});
}

// The game against a server publishing one event and one promotion: the settings arrive and
// their list is kept, and the promotion's picture is registered; with the server gone, the next
// start reads the kept settings and the kept list.
TEST(ServicesGameTest, SettingsFromTheServerOutliveIt)
{
    HeadlessServicesRun run;
    TempFolder publish;
    publish.Write("appdocs/9/appdocs/skuBranch.json", R"({"Default": {"branch": "live"}})");
    publish.Write("skusettings/live.json", R"({"settings": {"use_fast_time": false},
        "events": [{"type": "zlt5_news", "id": "n1", "start": 0, "end": 4102444800000, "rewards": [], "metadata": {}}]})");
    PublishCrossPromotion(publish);
    WebServicesServer server;
    ASSERT_TRUE(server.Start({"--publish", publish.Path()}, WebApiFixture::ClientKey)) << server.Error();
    setenv(HeadlessServicesRun::KeyVariable, WebApiFixture::ClientKey, 1);
    // The kept copies are made before the first run, so both starts use the very same arguments
    // and differ only in whether the server answers.
    const std::string services = run.KeepServices(server);
    ASSERT_FALSE(services.empty());
    const std::vector<std::string> arguments = {"--services", services, "--fixed-dt", "0.05", "--frames", "600"};

    ASSERT_EQ(run.Run(arguments), 0);
    std::string log = run.Log();
    EXPECT_NE(log.find("SKU settings: branch \"live\", keys events,settings"), std::string::npos) << log;
    EXPECT_TRUE(run.root.Exists("data/skyrally/Documents/events.data"));
    EXPECT_NE(log.find("Cross promotion: app 12 with the picture 'zlt6_promo_LOW' at Low"), std::string::npos)
        << log;

    server.Stop();
    // The same root folder again: the settings this start reads are those the first one stored
    // there.
    ASSERT_EQ(run.Run(arguments), 0);
    log = run.Log();
    EXPECT_NE(log.find("SKU settings: kept settings read, keys events,settings"), std::string::npos) << log;
    // No branch line may appear, since that would mean settings had come from a server. The log
    // was read again after the second run for this.
    EXPECT_EQ(log.find("SKU settings: branch"), std::string::npos) << log;
}

// One server for every run, which share the cache folder: the second run asks only for a change,
// and a hand-edited copy is no longer trusted.
TEST(SkyWebGameTest, ADownloadIsFetchedAgainOnlyWhenChangedOrEdited)
{
    HeadlessServicesRun run;
    WebServicesServer server;
    ASSERT_TRUE(server.Start({}, WebApiFixture::ClientKey)) << server.Error();
    setenv(HeadlessServicesRun::KeyVariable, WebApiFixture::ClientKey, 1);
    const std::string url = server.ReadServices().environments.at(3).staticBase + "/files/hello.json";
    const std::string download = std::string(SKYRALLY_SKYWEB) + " --services " + server.GetServicesFile() +
                                 " download " + url;
    // The folder's name is the MD5 of "url:" and the address without its last part. For an address
    // ending in /files/hello.json the hash covers everything up to /files, so files of one
    // directory share a folder.
    const std::string kept = "cache/skyrally/com.wexmoor.vyrn/" +
                             GetMD5Hex("url:" + url.substr(0, url.rfind('/'))) + "/hello.json";
    // The steps in order: a first fetch, a second run that finds the file unchanged, an edit by
    // hand in place of a run, and a fetch that must bring the whole file again. Moving the edit
    // would change what the runs around it should report.
    for (const char* expected : {"not_modified=0", "not_modified=1", "edit", "not_modified=0"})
    {
        SCOPED_TRACE(expected);
        if (std::string(expected) == "edit")
        {
            ASSERT_TRUE(run.root.Exists(kept));
            // One added space leaves the JSON readable but changes the file's bytes. The unnamed
            // stream closes at the end of the statement, so the next command sees the edit.
            std::ofstream(run.root / kept, std::ios::app) << " ";
            continue;
        }
        const SCommandRun result = RunCommand(download);
        EXPECT_EQ(result.status, 0);
        ASSERT_EQ(result.lines.size(), 1u);
        EXPECT_EQ(result.lines[0].rfind("success=1 folder=com.wexmoor.vyrn/", 0), 0u) << result.lines[0];
        EXPECT_NE(result.lines[0].find(" file=hello.json etag=\""), std::string::npos) << result.lines[0];
        EXPECT_NE(result.lines[0].find(expected), std::string::npos) << result.lines[0];
    }
    // The exact text, without the added space, shows that the last fetch replaced the edited copy
    // and did not merely report success.
    EXPECT_EQ(run.root.Read(kept), "{\"greeting\":\"Hello from the static host\"}\n");
    const SCommandRun cache =
        RunCommand(std::string(SKYRALLY_SKYWEB) + " --services " + server.GetServicesFile() + " cache");
    ASSERT_EQ(cache.lines.size(), 1u);
    EXPECT_NE(cache.lines[0].find("/hello.json etag=\""), std::string::npos) << cache.lines[0];
    EXPECT_NE(cache.lines[0].find(" kept=1"), std::string::npos) << cache.lines[0];
}

// A fresh profile's start into the village against the local server: the launch's events, the
// account service's attribution with the device id hashed, and the Apple attribution request.
TEST(ServicesGameTest, TheStartUpEventsAndTheAttributionReachTheLocalServer)
{
    HeadlessServicesRun run;
    // 600 frames of 0.05 s give 30 s of the game's clock for the village to open and the start-up
    // requests to go out.
    ASSERT_EQ(run.Run({"--local-server", "--attribution-token", "test", "--fixed-dt", "0.05", "--frames", "600"}), 0);
    const std::string log = run.Log();
    EXPECT_NE(log.find("Start-up popups"), std::string::npos) << "the village ran its start: " << log;
    std::map<std::string, json_spirit::mObject> byPath;
    for (const json_spirit::mObject& request : run.CacheLines("web_services.log"))
    {
        // The specials' refreshes ask for the settings again, which have not changed.
        const bool unchanged = request.at("path").get_str().rfind("/static/", 0) == 0 &&
                               request.at("status").get_int() == 304;
        if (!unchanged)
        {
            // A 304 is accepted for paths under /static/ alone; the same status from another
            // service fails here, and the whole request is printed.
            EXPECT_EQ(request.at("status").get_int(), 200) << json_spirit::write(json_spirit::mValue(request));
        }
        // emplace keeps the first request of each path, so the bodies checked below are those of
        // the launch and not of a later repeat.
        byPath.emplace(request.at("path").get_str(), request);
    }
    for (const char* path : {"/analytics/zlt5/mobile/gameLoad", "/analytics/framework/mobile/DeviceInfo",
                             "/analytics/zlt5/mobile/GameRun", "/analytics/vyrn/mobile/attribution",
                             "/payment/apple/attribution"})
        EXPECT_TRUE(byPath.contains(path)) << path;
    // Asserted first because the hashes below are built from it: an empty or cut id would make
    // each of them fail with less to go on.
    const std::string vendor = run.VendorID();
    ASSERT_EQ(vendor.size(), 36u);
    const json_spirit::mObject& attribution = byPath["/analytics/vyrn/mobile/attribution"].at("body").get_obj();
    // Both ids come from the same vendor id with a different word in front, so they differ from
    // each other and neither shows it. The user id below carries it unhashed.
    EXPECT_EQ(attribution.at("attribution_id").get_str(), GetMD5Hex("ATTR" + vendor));
    EXPECT_EQ(attribution.at("ad_id").get_str(), GetMD5Hex("AD9" + vendor));
    EXPECT_EQ(attribution.at("userId").get_str(), "NO_VYRN" + vendor);
    // "data" is a string that itself holds JSON, so it is searched as text: the token must be its
    // last field and follow another string value.
    EXPECT_NE(byPath["/payment/apple/attribution"].at("data").get_str().find(R"(","token":"test"})"),
              std::string::npos);
}

TEST(ServicesGameTest, OfflineTheAnalyticsLogHoldsTheEventsAndNothingIsSent)
{
    HeadlessServicesRun run;
    ASSERT_EQ(run.Run({"--attribution-token", "test", "--fixed-dt", "0.05", "--frames", "600"}), 0);
    const std::string log = run.Log();
    std::set<std::string> paths;
    // These paths have no "/analytics" in front, unlike those in the server's request log. The set
    // drops repeats, as the test asks only whether each event was written.
    for (const json_spirit::mObject& line : run.CacheLines("analytics.log"))
        paths.insert(line.at("path").get_str());
    for (const char* path :
         {"/zlt5/mobile/gameLoad", "/framework/mobile/DeviceInfo", "/zlt5/mobile/GameRun", "/vyrn/mobile/attribution"})
        EXPECT_TRUE(paths.contains(path)) << path;
    EXPECT_FALSE(run.root.Exists("cache/skyrally/web_services.log"));
    // The token is given here too, so the game does try its attribution; without services that
    // must end in a logged error and still leave the exit status at 0.
    EXPECT_NE(log.find("Attribution Error: Code: 1"), std::string::npos) << "the request could not go: " << log;
}
