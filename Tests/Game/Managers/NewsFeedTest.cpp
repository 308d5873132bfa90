#include "Game/Managers/NewsFeed.h"

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Networking/WMAPI/Impl/WMFileClientImpl.h"
#include "Networking/WMAPI/WMFileClient.h"
#include "Support/ContentServices.h"
#include "Support/FakeWMFileClient.h"
#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"
#include "Support/WebApiFixture.h"
#include "Utilities/Compression/ZipArchive.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/VersionNumber.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint64_t NewsNow = 1'772'409'600'000; // Monday 2 March 2026, 00:00 UTC

std::string FeedItem(int32_t id, int32_t version, const std::string& image = "")
{
    return R"({"title": "T)" + std::to_string(id) + R"(", "content": "C", "app_id": 4, "link": "https://l.test",
               "image": ")" + image + R"(", "id": )" + std::to_string(id) + R"(, "version": )" +
           std::to_string(version) + "}";
}

std::string Feed(const std::vector<std::string>& items, int32_t count = 1)
{
    std::string list;
    for (const std::string& item : items)
        list += (list.empty() ? "" : ",") + item;
    return R"({"count": )" + std::to_string(count) + R"(, "hash": "h", "items": [)" + list + "]}";
}

json_spirit::mObject NewsData(int32_t id, const std::string& image)
{
    return {{"Title", "LOC_T"}, {"Text", "LOC_X"}, {"URL", ""}, {"Image", image}, {"ImageContent", ""}, {"NewsID", id}};
}

json_spirit::mObject Event(const std::string& type, const std::string& id, const json_spirit::mObject& metadata)
{
    return {{"type", type},       {"id", id},          {"start", NewsNow - 1000}, {"end", NewsNow + 86'400'000},
            {"rewards", json_spirit::mArray()}, {"metadata", metadata}};
}

std::vector<int32_t> Ids(const tNewsItemList& items)
{
    std::vector<int32_t> ids;
    for (const std::shared_ptr<SNewsItem>& item : items)
        ids.push_back(item->newsId);
    return ids;
}

// The feed with the real texture manager and the event list on the web API's clock, against the
// fake file client, on a device of the High texture size.
struct NewsFeedTest : testing::Test
{
    NewsFeedTest()
    {
        web.utcNow = static_cast<int64_t>(NewsNow);
        m_previousClient = WMFileClient::SetImplementation(client);
        m_previousQuality = CScreenInfo::GetInstance()->qualityClass;
        CScreenInfo::GetInstance()->qualityClass = QUALITY_HIGH;
    }
    ~NewsFeedTest() override
    {
        CScreenInfo::GetInstance()->qualityClass = m_previousQuality;
        WMFileClient::SetImplementation(m_previousClient);
    }

    void LoadEvents(const json_spirit::mArray& list) { events.LoadSpecialEventList(list); }
    // Answers the download of the URL with a picture where the file client keeps it.
    void Deliver(size_t index)
    {
        const std::string url = client->Downloads()[index].url;
        const std::string path = WMFileClient::GetDownloadPath(url);
        files.folder.Write(TestFileIO::CacheFolder() + path, "picture");
        client->Finish(index, true, WMFileClientImpl::GetURLStoragePath(url), WMFileClientImpl::GetURLFileName(url));
    }

    WebApiFixture web;
    TestFileIO files;
    CTextureLoader loader{files.io.get()};
    CTextureManager textures{&loader, files.io.get()};
    std::shared_ptr<CFakeWMFileClient> client = std::make_shared<CFakeWMFileClient>();
    CZLT5SpecialEvents events;
    CNewsFeed feed{files.io.get(), &textures};

private:
    std::shared_ptr<IWMFileClientImpl> m_previousClient;
    eQualityClass m_previousQuality = QUALITY_LOW;
};

struct Listener : INewsReceivedEvent
{
    explicit Listener(CNewsFeed& feed) : feed(feed) {}
    void NewsReceived() override
    {
        fresh = Ids(feed.GetNewEventItems());
        feed.RemoveListener(this);
        ++calls;
    }
    CNewsFeed& feed;
    std::vector<int32_t> fresh;
    int32_t calls = 0;
};
} // namespace

// Items of an older version are skipped; a feed without its three keys or with a count below 1
// adds nothing; a value of the wrong type ends the parse, keeping what came before.
TEST_F(NewsFeedTest, LocalFeedParsing)
{
    struct SCase
    {
        const char* name;
        std::string text;
        std::vector<int32_t> ids;
    };
    const SCase cases[] = {
        {"the version filter", Feed({FeedItem(1, 99), FeedItem(2, 100), FeedItem(3, 101)}), {3, 2}},
        {"NewsID order", Feed({FeedItem(5, 100), FeedItem(9, 100), FeedItem(7, 100)}), {9, 7, 5}},
        {"count 0", Feed({FeedItem(1, 100)}, 0), {}},
        {"no hash", R"({"count": 1, "items": [)" + FeedItem(1, 100) + "]}", {}},
        {"not JSON", "{count", {}},
        {"a mistyped id ends the parse",
         Feed({FeedItem(4, 100), R"({"id": "five", "version": 100})", FeedItem(6, 100)}), {4}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CNewsFeed local(files.io.get(), &textures);
        local.LoadLocalFeed(100); // no archive holds a feed: nothing read
        EXPECT_TRUE(local.GetLocalItems().empty());
        LogCapture log;
        tNewsItemList list;
        local.ParseJSONIntoList(c.text, list);
        EXPECT_EQ(Ids(list), c.ids);
        EXPECT_EQ(log.Contains("Error parsing NewsFeed JSON"), std::string(c.name) == "a mistyped id ends the parse");
    }
}

// The local feed read from the mounted archive; its items with the event items by NewsID, the
// local one first on a tie.
TEST_F(NewsFeedTest, LocalFeedFromTheArchiveMergesWithEventNews)
{
    files.folder.Write("pack/Assets/JSON/NewsFeed/localfeed.json",
                       Feed({FeedItem(300, 100), FeedItem(200, 100), FeedItem(50, 100)}, 3));
    const std::string archive = files.io->GetFullPath(eFileLocation::Asset, "Assets/News.jet");
    std::filesystem::create_directories(std::filesystem::path(archive).parent_path());
    ASSERT_EQ(RunProgram({"zip", "-q", "-r", "-P", ArchivePassword(), archive, "Assets"}, files.folder / "pack"), 0);
    ASSERT_TRUE(files.io->OpenArchive(archive, 0, FILE_READ));

    LoadEvents({Event("zlt5_news", "n1", NewsData(200, "https://s.test/a.png")),
                Event("zlt5_news", "n2", NewsData(400, "https://s.test/b.png"))});
    feed.RefreshEventNews();
    feed.LoadLocalFeed(100);
    EXPECT_EQ(Ids(feed.GetLocalItems()), (std::vector<int32_t>{300, 200, 50}));
    const tNewsItemList all = feed.GetAllItems();
    EXPECT_EQ(Ids(all), (std::vector<int32_t>{400, 300, 200, 200, 50}));
    EXPECT_TRUE(all[2]->eventId.empty()) << "the local item of a tie first";
    EXPECT_EQ(all[3]->eventId, "n1");
    EXPECT_EQ(feed.GetLatestEventNewsId(), 400);
    ASSERT_NE(feed.FindLocalItem(50), nullptr);
    EXPECT_EQ(feed.FindLocalItem(50)->targetUrl, "https://l.test");
    EXPECT_EQ(feed.FindLocalItem(400), nullptr);
}

// News and boss events on the server's clock: a news event without NewsID adds nothing but
// still marks event news available; a boss's news marks it only when it adds; the listeners hear
// of the new items once.
TEST_F(NewsFeedTest, EventNewsFromNewsAndBossEvents)
{
    json_spirit::mObject broken = NewsData(10, "https://s.test/c.png");
    broken.erase("NewsID");
    json_spirit::mObject boss{{"newsData", NewsData(9000, "news_boss")},
                              {"bossesActive", json_spirit::mArray{"Vortex"}},
                              {"rewardsData", json_spirit::mArray{"reward_1"}}};
    LoadEvents({Event("zlt5_news", "broken", broken)});
    LogCapture log;
    feed.RefreshEventNews();
    EXPECT_EQ(feed.GetEventItemCount(), 0u);
    EXPECT_TRUE(feed.IsEventNewsAvailable());

    CNewsFeed bossOnly(files.io.get(), &textures);
    LoadEvents({Event("zlt5_boss", "boss_1", {{"newsData", NewsData(1, "")}, {"rewardsData", json_spirit::mArray{"reward_1"}}})});
    bossOnly.RefreshEventNews();
    EXPECT_FALSE(bossOnly.IsEventNewsAvailable());
    EXPECT_TRUE(log.Contains("No image specified for NewsFeed data"));

    LoadEvents({Event("zlt5_news", "n1", NewsData(100, "https://s.test/d.png")), Event("zlt5_boss", "b", boss)});
    Listener first(feed);
    Listener second(feed);
    feed.AddListener(&first);
    feed.AddListener(&second);
    feed.RefreshEventNews();
    EXPECT_EQ(first.fresh, (std::vector<int32_t>{9000, 100}));
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(Ids(feed.GetAllItems()), (std::vector<int32_t>{9000, 100}));
    EXPECT_EQ(feed.GetAllItems()[0]->eventType, "zlt5_boss");
    EXPECT_TRUE(feed.GetNewEventItems().empty()) << "nothing newer than the last refresh";
    feed.RefreshEventNews();
    EXPECT_EQ(first.calls, 1) << "both left when told";
}

// "{{RES}}" resolves to the device's size; a download is asked for once while it runs (each
// request still counts); its answer gives the picture to every record of that file and counts off
// every request that waited for it; a failure and a request that cannot be sent are logged and
// counted off.
TEST_F(NewsFeedTest, ImageDownloads)
{
    EXPECT_EQ(CNewsFeed::ResolveImageUrl("https://s.test/{{RES}}/a.png"), "https://s.test/HIGH/a.png");
    EXPECT_EQ(CNewsFeed::GetFileNameFromUrl("https://s.test/HIGH/a.png"), "a.png");
    EXPECT_EQ(CNewsFeed::GetFileNameFromUrl("a"), "a");

    LoadEvents({Event("zlt5_news", "n1", NewsData(2, "https://s.test/{{RES}}/a.png")),
                Event("zlt5_news", "n2", NewsData(1, "https://s.test/{{RES}}/a.png")),
                Event("zlt5_news", "n3", NewsData(3, "https://s.test/{{RES}}/missing.png"))});
    feed.RefreshEventNews();
    ASSERT_EQ(client->Downloads().size(), 2u);
    EXPECT_EQ(client->Downloads()[0].url, "https://s.test/HIGH/a.png");
    EXPECT_EQ(feed.GetPendingDownloads(), 3);

    Deliver(0);
    EXPECT_EQ(feed.GetPendingDownloads(), 1) << "one answer for both requests of a.png";
    ASSERT_TRUE(textures.TextureExists("a"));
    const tNewsItemList items = feed.GetAllItems();
    for (const size_t i : {1u, 2u})
    {
        ASSERT_EQ(items[i]->images.size(), 1u);
        EXPECT_EQ(items[i]->images[0]->texture, textures.GetTexture("a")) << items[i]->newsId;
        ASSERT_NE(items[i]->images[0]->spriteInfo, nullptr);
    }
    // The 164 x 52 picture shown from (1, 1) for 162 x 50 points.
    const SSpriteInfo& sprite = *items[1]->images[0]->spriteInfo;
    EXPECT_FLOAT_EQ(sprite.x, 1.0f);
    EXPECT_FLOAT_EQ(sprite.y, 1.0f);
    EXPECT_FLOAT_EQ(sprite.w, 162.0f);
    EXPECT_FLOAT_EQ(sprite.h, 50.0f);

    LogCapture log;
    const WMError notFound(kWMErrorHttp, "not found", "HTTP:404", "", 404);
    client->Finish(1, false, "", "missing.png", &notFound);
    EXPECT_TRUE(log.Contains("File download failed for missing.png with error.\nReason: not found"));
    EXPECT_EQ(feed.GetPendingDownloads(), 0);
    EXPECT_EQ(items[0]->images[0]->texture, nullptr);
    CNewsFeed other(files.io.get(), &textures);
    other.ImageDownloadCallback(false, "", "x.png", nullptr);
    EXPECT_TRUE(log.Contains("File download failed for x.png with no or invalid error"));

    // Without a file client nothing can be sent.
    WMFileClient::SetImplementation(nullptr);
    LoadEvents({Event("zlt5_news", "n4", NewsData(4, "https://s.test/e.png"))});
    feed.RefreshEventNews();
    EXPECT_TRUE(log.Contains("Reason: Failed to send http request for news image file"));
    EXPECT_EQ(feed.GetPendingDownloads(), 0);
    WMFileClient::SetImplementation(client);
}

// A picture an earlier run downloaded is taken from where the file client keeps it.
TEST_F(NewsFeedTest, AKeptDownloadIsNotFetchedAgain)
{
    const std::string url = "https://s.test/HIGH/kept.png";
    files.folder.Write(TestFileIO::CacheFolder() + WMFileClient::GetDownloadPath(url), "picture");
    LoadEvents({Event("zlt5_news", "n1", NewsData(1, "https://s.test/{{RES}}/kept.png"))});
    feed.RefreshEventNews();
    EXPECT_TRUE(client->Downloads().empty());
    EXPECT_EQ(feed.GetPendingDownloads(), 0);
    EXPECT_EQ(feed.GetAllItems()[0]->images[0]->texture, textures.GetTexture("kept"));
}

// Image texts from outside name no path and use no plain http outside the local environments;
// the item stays, without a picture.
TEST_F(NewsFeedTest, RefusedImageNames)
{
    const char* refused[] = {"../secret", "/etc/passwd", "a\\b", "line\nbreak", "http://s.test/a.png",
                             "https://s.test/..", "https://s.test/dir/", "ftp://s.test/a.png"};
    json_spirit::mArray list;
    for (const char* image : refused)
    {
        const auto id = static_cast<int32_t>(list.size()) + 1;
        list.push_back(Event("zlt5_news", "n" + std::to_string(id), NewsData(id, image)));
    }
    LoadEvents(list);
    LogCapture log;
    feed.RefreshEventNews();
    EXPECT_TRUE(client->Downloads().empty());
    EXPECT_EQ(feed.GetEventItemCount(), std::size(refused));
    EXPECT_EQ(log.Count("News feed: refused the image"), std::size(refused));
    for (const std::shared_ptr<SNewsItem>& item : feed.GetAllItems())
        EXPECT_EQ(item->images[0]->texture, nullptr);
}

// A reader's copy keeps its items through a refresh that drops them, and a download answered
// after the feed is gone reaches nothing.
TEST_F(NewsFeedTest, ItemsOutliveARefreshAndDownloadsTheFeed)
{
    LoadEvents({Event("zlt5_news", "n1", NewsData(7, "https://s.test/f.png"))});
    tNewsItemList held;
    {
        CNewsFeed shortLived(files.io.get(), &textures);
        shortLived.RefreshEventNews();
        held = shortLived.GetAllItems();
        LoadEvents({});
        shortLived.RefreshEventNews();
        EXPECT_EQ(shortLived.GetEventItemCount(), 0u);
    }
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0]->title, "LOC_T");
    Deliver(0);
    EXPECT_EQ(held[0]->images[0]->texture, nullptr);
}

// The shipped local feed, read from the data archive the build packed: its three items carry the
// application's version and their pictures are among the shipped textures.
TEST(NewsFeedContent, TheShippedLocalFeedReadsWithItsPictures)
{
    ContentServices content;
    ASSERT_TRUE(content.app.m_pFileIO->OpenArchive(std::string(SKYRALLY_ASSET_ROOT) + "/Assets/ZLT5.jet", 0,
                                                   FILE_READ));
    CNewsFeed feed(content.app.m_pFileIO, content.app.m_pTextureManager);
    LogCapture log;
    feed.LoadLocalFeed(SVersionNumber::ParseVersionText(SKYRALLY_VERSION));
    const tNewsItemList items = feed.GetLocalItems();
    EXPECT_EQ(Ids(items), (std::vector<int32_t>{30, 20, 10}));
    for (const std::shared_ptr<SNewsItem>& item : items)
    {
        EXPECT_EQ(item->title.rfind("LOC_LOCAL_FEED_", 0), 0u) << item->title;
        ASSERT_EQ(item->images.size(), 1u);
        EXPECT_NE(item->images[0]->texture, nullptr) << item->image;
        EXPECT_NE(item->images[0]->spriteInfo, nullptr) << item->image;
    }
    EXPECT_FALSE(log.Contains("no picture")) << "every picture ships";
    EXPECT_TRUE(feed.GetNewEventItems().empty());
}
