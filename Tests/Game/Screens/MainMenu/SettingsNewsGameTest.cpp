#include "Support/ScriptedGameRun.h"
#include "Support/TempFolder.h"

#include "Utilities/JsonSpirit.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
// The analytics event the local server took for the table, by its body; an empty object when none.
json_spirit::mObject LoggedAnalytics(const TempFolder& folder, const std::string& table)
{
    std::istringstream log(folder.Read("cache/skyrally/web_services.log"));
    for (std::string line; std::getline(log, line);)
    {
        json_spirit::mValue request;
        if (json_spirit::read(line, request) && request.type() == json_spirit::obj_type &&
            request.get_obj().count("path") &&
            request.get_obj().at("path").get_str() == "/analytics/zlt5/mobile/" + table)
            return request.get_obj().at("body").get_obj();
    }
    return {};
}

const std::string SettingsLaunch = "--headless --fixed-dt 0.05 --script ";
} // namespace

// From a fresh English profile against the local server: the news building's tap opens the week's
// boss popup, which a player of rank 1 can only close, the settings
// popup turns music off and the control scheme on, and picking German rebuilds the menu; the server
// hears the change of language, and the next run starts in German.
TEST(SettingsNewsGameTest, TheSettingsPickGermanAndTheNextRunStartsInIt)
{
    TempFolder folder;
    const SCommandRun run = RunLauncher(
        folder, "--local-server " + SettingsLaunch + ScriptPath("settings_news_boss.json"), "LANGUAGE=en");
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    EXPECT_EQ(LinesStartingWith(run.lines, "SCREEN LoadingScreen").size(), 1u) << "the menu is rebuilt";
    const std::string log = folder.Read("cache/skyrally/skyrally.log");
    EXPECT_NE(log.find("Boss event no longer exists!"), std::string::npos)
        << "below the boss events' rank the popup stands empty but for its close button\n"
        << log;
    const json_spirit::mObject change = LoggedAnalytics(folder, "SetLanguage");
    ASSERT_TRUE(change.count("PreviousLanguage"));
    EXPECT_EQ(change.at("PreviousLanguage").get_str(), "en");
    EXPECT_EQ(change.at("NewLanguage").get_str(), "de");

    const SCommandRun again =
        RunLauncher(folder, SettingsLaunch + ScriptPath("settings_news_again.json"), "LANGUAGE=en");
    EXPECT_EQ(again.status, 0) << ResultLine(again);
}

// Offline the news building shows the local feed's items, whose tap opens the more-games popup
// with the item; its close button brings the village back.
TEST(SettingsNewsGameTest, OfflineTheNewsBuildingShowsTheLocalFeed)
{
    TempFolder folder;
    const SCommandRun run =
        RunLauncher(folder, SettingsLaunch + ScriptPath("settings_news.json"), "LANGUAGE=en");
    EXPECT_EQ(run.status, 0) << ResultLine(run);
    const std::string log = folder.Read("cache/skyrally/skyrally.log");
    EXPECT_EQ(log.find("No screen by name MoreGames"), std::string::npos) << log;
}

// The launcher names the cloud's folder and whether the platform reports it; without a folder
// (of its own or from the variable) there is no cloud.
TEST(SettingsNewsGameTest, TheLauncherNamesTheCloudFolderAndItsAvailability)
{
    struct Case
    {
        const char* options;
        const char* logged;
    };
    const Case cases[] = {
        {"--cloud-folder CLOUD", "Cloud save: the container CLOUD"},
        {"--cloud-folder CLOUD --cloud-available 0", "Cloud save: unavailable"},
        {"--cloud-available 1", "reported available but no folder is named"},
        {"", "Cloud save: unavailable"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.options);
        TempFolder folder;
        const std::string cloud = folder / "cloud";
        std::string options = c.options;
        if (const size_t at = options.find("CLOUD"); at != std::string::npos)
            options.replace(at, 5, cloud);
        const SCommandRun run = RunLauncher(folder, "--headless --fixed-dt 0.05 --frames 3 " + options);
        EXPECT_EQ(run.status, 0);
        std::string logged = c.logged;
        if (const size_t at = logged.find("CLOUD"); at != std::string::npos)
            logged.replace(at, 5, cloud);
        EXPECT_NE(folder.Read("cache/skyrally/skyrally.log").find(logged), std::string::npos);
    }
    TempFolder folder;
    EXPECT_EQ(RunLauncher(folder, "--headless --cloud-available 2").status, 2) << "0 or 1 only";
}
