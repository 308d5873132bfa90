/*
 * Checks that a local web server turns a calendar of repeating entries into dated events which the
 * game's event list can load and query. Each test publishes a calendar, starts the server at a
 * chosen time, connects the settings and parses their event list, then asks for events by ID, by
 * type and time. The server's clock decides what is served, while the time passed to a query
 * decides what counts as active, so one load can be probed at many instants.
 */
#include "Game/Events/ZLT5SpecialEvents.h"

#include "Networking/WMAPI/WMEndpoints.h"
#include "Networking/WMAPI/WMManager.h"
#include "Networking/WMAPI/WMSKUSettings.h"
#include "Platform/Linux/LocalWebServices.h"
#include "Support/PublishedSettings.h"
#include "Support/TempFolder.h"
#include "Support/TestFileIO.h"
#include "Support/WebApiFixture.h"
#include "Support/WebServicesServer.h"
#include "Utilities/UTCClock.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace
{
constexpr int64_t CalendarDayMs = 86'400'000;
// Monday 00:00 UTC, 20,514 days after the epoch. Counted from Monday 1970-01-05, day 4, that is
// (20514 - 4) / 7 = 2930 whole weeks, the index in the IDs below.
constexpr uint64_t WeekOf20260302 = 1'772'409'600'000;

std::string ShippedCalendar()
{
    const std::filesystem::path path =
        std::filesystem::path(CLocalWebServices::ScriptPath()).parent_path() / "published/calendar.json";
    std::ifstream file(path);
    // A file that can't be opened yields an empty string here, so a wrong path shows up only
    // later, when the calendar is used.
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The settings as the game reads them from a local server that publishes the shipped calendar
// (or the test's) from the test's own folder, its clock set by the test.
class EventCalendarNetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The branch named here must match the file name under skusettings, "live" in both.
        publish.Write("appdocs/9/appdocs/skuBranch.json", R"({"Default": {"branch": "live"}})");
        publish.Write("skusettings/live.json", R"({"settings": {}})");
    }
    // Starts the server with its clock at now and reads its settings' event list into events.
    void LoadEventsAt(int64_t nowMS, const std::string& calendar)
    {
        // The calendar is written before the server starts, and the server must be running before
        // the settings connect to it.
        publish.Write("calendar.json", calendar);
        ASSERT_TRUE(server.Start({"--publish", publish.Path(), "--time-ms", std::to_string(nowMS)},
                                 WebApiFixture::ClientKey))
            << server.Error();
        ASSERT_TRUE(settings.Connect(server, files.io.get()));
        ReadEvents();
    }
    // The server's clock moved to now, the settings read again.
    void ReloadEventsAt(int64_t nowMS)
    {
        ASSERT_TRUE(server.Control("{\"time_ms\": " + std::to_string(nowMS) + "}"));
        // Moving the server's clock doesn't change settings already fetched, so they are refreshed
        // before being read again.
        WMSKUSettings::GetInstance()->Refresh(1);
        ReadEvents();
    }
    void ReadEvents()
    {
        ASSERT_TRUE(settings.Read());
        events.LoadSpecialEventList(settings.Events());
    }

    // Members are destroyed in reverse order, so the folder outlives the server that publishes
    // from it, and the settings go before the server and file IO they were connected to.
    TempFolder publish;
    TestFileIO files;
    WebServicesServer server;
    PublishedSettings settings;
    CZLT5SpecialEvents events;
};
} // namespace

// Ids and starts depend only on the period index: whatever the server's now within 35 days, the
// week of 2026-03-02 holds the same boss, and every client sees the same events.
TEST_F(EventCalendarNetTest, TheWeeksBossIsTheSameWhateverTheServersNow)
{
    // At the first instant the week is still 35 days ahead, at the last it ended 28 days ago; the
    // event must be listed in both cases.
    const int64_t nows[] = {static_cast<int64_t>(WeekOf20260302) - 35 * CalendarDayMs,
                            static_cast<int64_t>(WeekOf20260302) + 3 * CalendarDayMs,
                            static_cast<int64_t>(WeekOf20260302) + 35 * CalendarDayMs};
    LoadEventsAt(nows[0], ShippedCalendar());
    for (const int64_t now : nows)
    {
        SCOPED_TRACE(now);
        ReloadEventsAt(now);
        // The cast gives null for a missing event and also for one of another class, so the next
        // check covers both.
        const auto* boss = dynamic_cast<const CZLT5SpecialEvents::BossEvent*>(events.FindEventByID("boss_week_2930"));
        ASSERT_NE(boss, nullptr);
        EXPECT_EQ(boss->start, WeekOf20260302);
        EXPECT_EQ(boss->end, WeekOf20260302 + 7 * CalendarDayMs);
        EXPECT_EQ(boss->attackData.size(), 5u);
        EXPECT_EQ(boss->timeAvailableInSecs, 0u) << "four hours, the boss manager's default";
    }
}

TEST_F(EventCalendarNetTest, InvasionsStartEveryFourthWeekAndTheWeekendSpecialsRun)
{
    LoadEventsAt(static_cast<int64_t>(WeekOf20260302), ShippedCalendar());
    const uint64_t invasionStart = WeekOf20260302 + 14 * CalendarDayMs; // 2026-03-16 00:00 UTC
    // Queried one millisecond after the start and, below, one before it, which pins the start
    // without relying on how the exact boundary is treated.
    const auto* invasion = dynamic_cast<const CZLT5SpecialEvents::PuffetvasionEvent*>(
        events.FindActiveEvent("zlt5_puffetvasion", invasionStart + 1));
    ASSERT_NE(invasion, nullptr);
    EXPECT_EQ(invasion->start, invasionStart);
    EXPECT_EQ(invasion->days.size(), 7u);
    EXPECT_EQ(events.FindActiveEvent("zlt5_puffetvasion", invasionStart - 1), nullptr);
    EXPECT_EQ(invasion->end - invasion->start, 7 * static_cast<uint64_t>(CalendarDayMs)) << "a day is 86,400 s";

    // Monday plus five and a half days is Saturday 2026-03-07 12:00 UTC; plus two and a half is
    // Wednesday 2026-03-04 12:00.
    const uint64_t saturdayNoon = WeekOf20260302 + 5 * CalendarDayMs + CalendarDayMs / 2;
    const uint64_t wednesdayNoon = WeekOf20260302 + 2 * CalendarDayMs + CalendarDayMs / 2;
    for (const char* special : {"zlt5_multiplyMM", "zlt5_multiplyTokens", "zlt5_proAgent", "zlt5_IAPSale",
                                "zlt5_puffethunt"})
    {
        EXPECT_TRUE(events.IsEventActive(special, saturdayNoon)) << special;
        EXPECT_FALSE(events.IsEventActive(special, wednesdayNoon)) << special;
    }
    EXPECT_GE(events.GetActiveEventsOfType("zlt5_news", wednesdayNoon).size(), 2u);
    for (const char* weekly : {"zlt5_preferredzedezo", "zlt5_zedezoteam", "zlt5_thecrucible", "zlt5_mixnmatch",
                               "zlt5_od", "zlt5_weeklyleaderboard", "zlt5_boss"})
        EXPECT_TRUE(events.IsEventActive(weekly, wednesdayNoon)) << weekly;
}

TEST_F(EventCalendarNetTest, ABrokenEntryIsLoggedAndTheRestAreServed)
{
    // The first entry's period is spelled "7 days" where the second has "7d"; that spelling is
    // what the log must report.
    LoadEventsAt(static_cast<int64_t>(WeekOf20260302), R"({"entries": [
        {"type": "zlt5_boss", "period": "7 days", "phase": "1970-01-05T00:00:00Z", "length": "7d",
         "id": "broken_{index}", "metadata": {}},
        {"type": "zlt5_news", "period": "7d", "phase": "1970-01-05T00:00:00Z", "length": "7d",
         "id": "news_{index}", "metadata": {"Image": "{{STATIC}}/files/news.png"}}]})");
    EXPECT_EQ(events.FindEventByID("broken_2930"), nullptr);
    const CSpecialEvents::SpecialEvent* news = events.FindEventByID("news_2930");
    ASSERT_NE(news, nullptr);
    // Searching backwards from position 0 makes this a prefix test; the port after the colon is
    // left open.
    EXPECT_EQ(news->metadata.at("Image").get_str().rfind("https://127.0.0.1:", 0), 0u) << "the static base";
    bool logged = false;
    // Lines without a "calendar" key are skipped first, since at() would throw on them. Entries
    // are numbered from 1 in the message, so the broken one is entry 1.
    for (const json_spirit::mObject& line : server.LoggedRequests())
        logged = logged || (line.contains("calendar") &&
                            line.at("calendar").get_str().find("entry 1 (zlt5_boss): \"period\"") != std::string::npos);
    EXPECT_TRUE(logged);
}
