/*
 * Runs the news feed end to end against a local web server: settings are read over HTTP, their
 * events are loaded, and a refresh downloads the pictures into the texture manager. The server has
 * to be running before the settings connect, and the event list must be loaded before Refresh. The
 * game clock and the server are given the same instant, so both agree on which events are active.
 * Clock and quality class are shared by the whole process, and TearDown puts them back.
 */
#include "Game/Managers/NewsFeed.h"

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Platform/Linux/LocalWebServices.h"
#include "Support/LogCapture.h"
#include "Support/PublishedSettings.h"
#include "Support/TestFileIO.h"
#include "Support/WebApiFixture.h"
#include "Support/WebServicesServer.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"
#include "Utilities/UTCClock.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace
{
constexpr int64_t Wednesday20260304 = 1'772'625'600'000; // 12:00 UTC

// The news of the shipped calendar from a local server publishing the shipped folder, its pictures
// downloaded by the real file client.
class NewsFeedNetTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The old clock and quality are stored before the first assertion, because GoogleTest runs
        // TearDown even when SetUp fails fatally.
        m_previousClock = SetUTCTimeSource([] { return Wednesday20260304; });
        m_previousQuality = CScreenInfo::GetInstance()->qualityClass;
        CScreenInfo::GetInstance()->qualityClass = QUALITY_HIGH;
        const std::string published =
            (std::filesystem::path(CLocalWebServices::ScriptPath()).parent_path() / "published").string();
        ASSERT_TRUE(server.Start({"--publish", published, "--time-ms", std::to_string(Wednesday20260304)},
                                 WebApiFixture::ClientKey))
            << server.Error();
        ASSERT_TRUE(settings.Connect(server, files.io.get()));
        ASSERT_TRUE(settings.Read());
        events.LoadSpecialEventList(settings.Events());
    }
    void TearDown() override
    {
        CScreenInfo::GetInstance()->qualityClass = m_previousQuality;
        SetUTCTimeSource(m_previousClock);
    }
    void Refresh()
    {
        feed.RefreshEventNews();
        // The downloads finish only while requests are being run, so this keeps going until none
        // is pending. A refresh that starts no download passes at once.
        ASSERT_TRUE(RunRequestsUntil(settings.http,
                                     [this]
                                     {
                                         settings.eventManager.ProcessQueuedEvents();
                                         return feed.GetPendingDownloads() == 0;
                                     }));
    }

    TestFileIO files;
    WebServicesServer server;
    PublishedSettings settings;
    CZLT5SpecialEvents events;
    CTextureLoader loader{files.io.get()};
    CTextureManager textures{&loader, files.io.get()};
    // Built from `files` and `textures`, so it must stay declared after them; it is also destroyed
    // before them.
    CNewsFeed feed{files.io.get(), &textures};

private:
    UTCTimeSource m_previousClock;
    eQualityClass m_previousQuality = QUALITY_LOW;
};
} // namespace

// The week's boss news above the two news events, each with its picture of the High size; a
// picture the server does not have is logged and leaves its item without one.
TEST_F(NewsFeedNetTest, TheCalendarsNewsArriveWithTheirPictures)
{
    // Starts before the refresh so that the check for the absence of failed downloads covers all
    // of it.
    LogCapture log;
    Refresh();
    const tNewsItemList items = feed.GetAllItems();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0]->eventType, "zlt5_boss");
    EXPECT_EQ(items[0]->newsId, 9000);
    EXPECT_EQ(items[1]->newsId, 200);
    EXPECT_EQ(items[2]->newsId, 100);
    for (const char* name : {"news_boss", "news_towers", "news_events"})
        EXPECT_TRUE(textures.TextureExists(name)) << name;
    for (const std::shared_ptr<SNewsItem>& item : items)
    {
        ASSERT_EQ(item->images.size(), 1u);
        EXPECT_NE(item->images[0]->texture, nullptr) << item->image;
        // The item keeps the placeholder; the size is filled in only for the address that is
        // requested.
        EXPECT_NE(item->image.find("/files/news/{{RES}}/"), std::string::npos) << item->image;
    }
    EXPECT_FALSE(log.Contains("File download failed"));

    json_spirit::mObject gone{{"Title", "T"}, {"Text", "X"}, {"URL", ""}, {"ImageContent", ""}, {"NewsID", 5}};
    // Reusing a published address with another file name keeps the request on the same server,
    // which then has no such picture.
    gone["Image"] = StringHelper::ReplaceAll(items[1]->image, "news_towers", "gone");
    // This list replaces the calendar's, and its span from 0 reaches well past the fixed clock, so
    // the event is active.
    events.LoadSpecialEventList(json_spirit::mArray{json_spirit::mObject{
        {"type", "zlt5_news"}, {"id", "gone"}, {"start", 0}, {"end", uint64_t{4102444800000}},
        {"rewards", json_spirit::mArray()}, {"metadata", gone}}});
    Refresh();
    EXPECT_TRUE(log.Contains("File download failed for gone.png with error"));
    // News 5 would sort below 100, so finding it first also shows that the earlier items are gone.
    // Its image record exists, but without a texture.
    EXPECT_EQ(feed.GetAllItems()[0]->images[0]->texture, nullptr);
}
