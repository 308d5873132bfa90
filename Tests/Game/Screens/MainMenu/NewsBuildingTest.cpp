#include "Game/Screens/MainMenu/NewsBuilding.h"

#include "Game/Events/ZLT5SpecialEvents.h"
#include "Game/Factories/ProjectileSkinDataList.h"
#include "Game/Managers/SpecialsManager.h"
#include "Game/Objects/UI/NotificationDot.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/Popups/MenuPopupData.h"
#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Support/ContentUiServices.h"
#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"
#include "Support/WebApiFixture.h"
#include "Utilities/Compression/ZipArchive.h"
#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr uint64_t NewsBuildingNow = 1'772'409'600'000; // Monday 2 March 2026, 00:00 UTC
constexpr float FrameStep = 0.05f;

struct SNewsEntry
{
    int32_t id;
    std::string url = "";
    std::string type = "zlt5_news";
};

json_spirit::mObject NewsEvent(const SNewsEntry& entry)
{
    const std::string id = std::to_string(entry.id);
    json_spirit::mObject news{{"Title", "T" + id},     {"Text", "X" + id},   {"URL", entry.url},
                              {"Image", "news_" + id}, {"ImageContent", ""}, {"NewsID", entry.id}};
    return {{"type", entry.type},
            {"id", "event_" + id},
            {"start", NewsBuildingNow - 1000},
            {"end", NewsBuildingNow + 86'400'000},
            {"rewards", json_spirit::mArray()},
            {entry.type == "zlt5_boss" ? "newsData" : "metadata", news}};
}

// The news building over the real feed: its local feed read from an archive of the test's own
// (items 1 and 2) and its event news from an event list on the web API's clock; every picture a
// texture of the test's folder, made ready as the render thread would. The building stands on a
// 480-point screen, in its middle unless a test moves it.
class NewsBuildingTest : public testing::Test, public ContentUiServices
{
protected:
    NewsBuildingTest()
    {
        web.utcNow = static_cast<int64_t>(NewsBuildingNow);
        m_previousQuality = CScreenInfo::GetInstance()->qualityClass;
        CScreenInfo::GetInstance()->qualityClass = QUALITY_HIGH;
        registry.m_pNewsFeed = &feed;
        registry.m_pTowerSkins->RebuildCache(json_spirit::mArray(), true);
        registry.m_pProjectileSkins->RebuildCache(json_spirit::mArray(), true);
        CSpecialsManager::GetInstance()->ClearSpecials();
        for (int32_t id = 1; id <= 9; ++id)
            files.folder.Write(TestFileIO::AssetFolder() + "Assets/Textures/High/news_" + std::to_string(id) +
                                   ".png",
                               "picture");
    }
    ~NewsBuildingTest() override
    {
        CSpecialsManager::GetInstance()->ClearSpecials();
        CScreenInfo::GetInstance()->qualityClass = m_previousQuality;
    }

    void LoadLocalFeed()
    {
        auto item = [](int32_t id)
        {
            return R"({"title": "LOC_LOCAL_FEED_WELCOME_TITLE", "content": "LOC_LOCAL_FEED_WELCOME_TEXT",
                       "app_id": 0, "link": "", "image": "news_)" +
                   std::to_string(id) + R"(", "id": )" + std::to_string(id) + R"(, "version": 0})";
        };
        files.folder.Write("pack/Assets/JSON/NewsFeed/localfeed.json",
                           R"({"count": 2, "hash": "h", "items": [)" + item(2) + "," + item(1) + "]}");
        const std::string archive = files.io->GetFullPath(eFileLocation::Asset, "Assets/News.jet");
        std::filesystem::create_directories(std::filesystem::path(archive).parent_path());
        ASSERT_EQ(RunProgram({"zip", "-q", "-r", "-P", ArchivePassword(), archive, "Assets"},
                             files.folder / "pack"),
                  0);
        ASSERT_TRUE(files.io->OpenArchive(archive, 0, FILE_READ));
        feed.LoadLocalFeed(0);
        MakePicturesReady();
    }
    void PublishEvents(const std::vector<SNewsEntry>& entries)
    {
        json_spirit::mArray list;
        for (const SNewsEntry& entry : entries)
            list.push_back(NewsEvent(entry));
        events.LoadSpecialEventList(list);
        feed.RefreshEventNews();
        MakePicturesReady();
    }
    void MakePicturesReady()
    {
        for (const std::shared_ptr<SNewsItem>& item : feed.GetAllItems())
            for (const std::shared_ptr<SNewsImage>& image : item->images)
                if (image->texture)
                    image->texture->m_loadState = TEXTURE_STATE_READY;
    }
    void StartSkinSale()
    {
        json_spirit::mValue skins;
        ASSERT_TRUE(json_spirit::read(
            R"([{"ID": "sale_skin", "RequiresTower": "BombTower", "SmallIcon": "a"}])", skins));
        registry.m_pTowerSkins->RebuildCache(skins.get_array(), true);
        SSpecial sale;
        sale.type = 113;
        sale.modifier = 1.0f;
        sale.ids = {"sale_skin"};
        CSpecialsManager::GetInstance()->AddSpecial(sale, 113);
    }

    CNewsBuilding& Build(float x = 240.0f)
    {
        SCompoundSprite* definition = services.app.m_pTextureManager->LoadCompound(
            "Assets/JSON/UILayout/", "main_menu_building_news.json", false);
        EXPECT_NE(definition, nullptr);
        building = std::make_unique<CNewsBuilding>(&input, "MoreGames", true, definition, &registry);
        MoveTo(x);
        return *building;
    }
    void MoveTo(float x)
    {
        building->SetXY(x, 160.0f);
        building->UpdateMatrix(true);
    }
    void Run(float seconds)
    {
        GameTime time;
        time.deltaSeconds = FrameStep;
        for (float t = 0.0f; t < seconds - FrameStep / 2.0f; t += FrameStep)
            building->Process(time);
    }
    int32_t ShownId() const { return building->GetCurrentItem() ? building->GetCurrentItem()->newsId : -1; }
    static float Alpha(const CSprite* image) { return image->GetColour(0).a / 255.0f; }

    WebApiFixture web;
    TestFileIO files;
    CTextureLoader loader{files.io.get()};
    CTextureManager textures{&loader, files.io.get()};
    CZLT5SpecialEvents events;
    CNewsFeed feed{files.io.get(), &textures};
    CGameSystemPointers registry{services.app, {}};
    std::unique_ptr<CNewsBuilding> building;

private:
    eQualityClass m_previousQuality = QUALITY_LOW;
};
} // namespace

TEST_F(NewsBuildingTest, OneItemNeverFades)
{
    PublishEvents({{5}});
    CNewsBuilding& news = Build();
    ASSERT_NE(news.GetNewImage(), nullptr);
    EXPECT_FLOAT_EQ(Alpha(news.GetNewImage()), 1.0f) << "the first picture stands at once";
    Run(10.0f);
    EXPECT_EQ(ShownId(), 5);
    EXPECT_EQ(news.GetOldImage(), nullptr);
    EXPECT_FLOAT_EQ(Alpha(news.GetNewImage()), 1.0f);
    EXPECT_FLOAT_EQ(news.GetTimer(), CNewsBuilding::ShowSeconds);
}

// Frame by frame: centred, the picture changes after three seconds and blends in for a quarter;
// moved off-centre in the blend, the blend still ends, and the next change then waits.
TEST_F(NewsBuildingTest, OffCentreTheRotationWaitsButABegunBlendEnds)
{
    PublishEvents({{5}, {6}});
    CNewsBuilding& news = Build();
    EXPECT_EQ(ShownId(), 6);
    struct Step
    {
        float x;
        float seconds;
        int32_t shown;
        bool blending; // an old picture lies under a new one that fades in
    };
    const Step steps[] = {
        {40.0f, 5.0f, 6, false},  // off-centre: the rotation waits
        {240.0f, 2.9f, 6, false}, // centred: three seconds per picture
        {240.0f, 0.2f, 5, true},  // the change, then the blend
        {40.0f, 0.2f, 5, false},  // off-centre the begun blend ends
        {40.0f, 5.0f, 5, false},  // and the next change waits
        {240.0f, 3.05f, 6, true},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.seconds);
        MoveTo(step.x);
        Run(step.seconds);
        EXPECT_EQ(ShownId(), step.shown);
        EXPECT_EQ(news.GetOldImage() != nullptr, step.blending);
        ASSERT_NE(news.GetNewImage(), nullptr);
        if (step.blending)
            EXPECT_LT(Alpha(news.GetNewImage()), 1.0f);
        else
            EXPECT_FLOAT_EQ(Alpha(news.GetNewImage()), 1.0f);
    }
}

// An item of the premium store shows only during a sale of a skin the game knows; with only such
// items and no sale nothing shows, and building returns.
TEST_F(NewsBuildingTest, AnUpgradeShopItemNeedsASaleOfAKnownSkin)
{
    struct Case
    {
        const char* name;
        bool sale;
        std::vector<SNewsEntry> entries;
        bool shows;
    };
    const Case cases[] = {
        {"no sale", false, {{5, "UpgradeShop"}, {6, "UpgradeShop"}}, false},
        {"a sale of a known skin", true, {{5, "UpgradeShop"}, {6, "UpgradeShop"}}, true},
        {"another item beside it", false, {{5, "https://s.test"}, {6, "UpgradeShop"}}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.sale)
            StartSkinSale();
        PublishEvents(c.entries);
        CNewsBuilding& news = Build();
        EXPECT_EQ(news.GetNewImage() != nullptr, c.shows);
        if (c.shows)
        {
            EXPECT_EQ(ShownId(), c.sale ? 6 : 5);
        }
        Run(4.0f);
        EXPECT_EQ(news.GetNewImage() != nullptr, c.shows);
        building.reset();
        CSpecialsManager::GetInstance()->ClearSpecials();
    }
}

// The building that waits for event news rotates the local items; news that arrives during a
// blend joins at the front of the rotation once the blend has ended.
TEST_F(NewsBuildingTest, ArrivalsDuringABlendJoinAfterTheReset)
{
    LoadLocalFeed();
    CNewsBuilding& news = Build();
    ASSERT_TRUE(news.IsWaitingForNews());
    EXPECT_EQ(ShownId(), 2);
    Run(3.1f);
    ASSERT_LT(news.GetTimer(), 0.0f);
    EXPECT_EQ(ShownId(), 1);
    PublishEvents({{8}, {9}});
    EXPECT_FALSE(news.IsWaitingForNews());
    EXPECT_EQ(news.GetIncomingItems().size(), 2u);
    Run(0.1f);
    EXPECT_EQ(news.GetIncomingItems().size(), 2u) << "the blend is still on";
    Run(0.15f);
    EXPECT_TRUE(news.GetIncomingItems().empty());
    ASSERT_EQ(news.GetPendingItems().size(), 4u);
    EXPECT_EQ(news.GetPendingItems()[0]->newsId, 9);
    EXPECT_EQ(news.GetPendingItems()[1]->newsId, 8);
    Run(3.1f);
    EXPECT_EQ(ShownId(), 9);
}

// The badge counts the pending items not yet shown and hides once each was shown.
TEST_F(NewsBuildingTest, TheBadgeHidesOnceEveryItemWasShown)
{
    PublishEvents({{4}, {5}, {6}});
    CNewsBuilding& news = Build();
    ASSERT_NE(news.GetBadge(), nullptr);
    std::vector<int32_t> counts;
    for (int i = 0; i < 4; ++i)
    {
        counts.push_back(news.GetBadge()->IsVisible() ? news.GetBadge()->GetCount() : 0);
        Run(3.4f);
    }
    EXPECT_EQ(counts, (std::vector<int32_t>{0, 2, 1, 0}));
}

// The more-games packet: a local-feed text id reads its long form only in English; a shown item is
// the feed's own record and survives a refresh that drops it.
TEST_F(NewsBuildingTest, LongTextsOnlyInEnglishAndAShownItemSurvivesARefresh)
{
    LoadLocalFeed();
    CNewsBuilding& news = Build();
    std::unique_ptr<CMoreGamesData> data = news.CreateMoreGamesData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->title, loc.GetText("LOC_LOCAL_FEED_WELCOME_TITLE"));
    EXPECT_EQ(data->text, loc.GetText("LOC_LOCAL_FEED_WELCOME_TEXT_long"));
    ASSERT_TRUE(loc.LoadLanguage("de", false));
    ASSERT_TRUE(loc.SetLanguage("de", false));
    EXPECT_EQ(news.CreateMoreGamesData()->text, loc.GetText("LOC_LOCAL_FEED_WELCOME_TEXT"));
    EXPECT_FALSE(news.HasEventData());
    ASSERT_TRUE(loc.SetLanguage("en", false));

    building.reset();
    PublishEvents({{7, "https://s.test/seven"}});
    CNewsBuilding& shown = Build();
    ASSERT_EQ(ShownId(), 7);
    EXPECT_TRUE(shown.HasEventData());
    EXPECT_EQ(shown.GetEventID(), "event_7");
    EXPECT_EQ(shown.GetEventType(), "zlt5_news");
    PublishEvents({});
    EXPECT_EQ(feed.GetEventItemCount(), 0u);
    Run(1.0f);
    EXPECT_EQ(shown.CreateMoreGamesData()->link, "https://s.test/seven");
}
