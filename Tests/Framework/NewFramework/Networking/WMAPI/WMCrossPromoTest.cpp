/*
 * Walks WMCrossPromo through its chain of downloads: the index names the promoted apps, a per-app
 * file gives the link and the assets, and a picture ends up as a texture. Nothing finishes by
 * itself. The test ends each download through the fake client, and the next one starts from within
 * that call, so Running shows at once what the code chose to do. Failures move the walk to a
 * smaller picture or to the next app. IsBusy and IsDone tell a walk under way from one that has
 * ended.
 */
#include "Networking/WMAPI/WMCrossPromo.h"

#include "Graphics/Management/TextureLoader.h"
#include "Graphics/Management/TextureManager.h"
#include "Networking/WMAPI/Impl/WMFileClientImpl.h"
#include "Networking/WMAPI/WMManager.h"
#include "Support/FakeWMFileClient.h"
#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"
#include "Support/WebApiFixture.h"
#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr const char* PromoIndexURL = "https://static.test/appdocs/4/appdocs/xpromo";
// Milliseconds since 1970 for the start of 2100 in UTC, so an entry with it has not started yet.
constexpr uint64_t FutureStart = 4102444800000; // 2100

std::string AppFileURL(int32_t appID)
{
    return "https://static.test/appdocs/" + std::to_string(appID) + "/appdocs/cross_promotion";
}

// A per-app file with one link for every platform and the assets given.
std::string AppFile(const std::string& assets,
                    const std::string& links =
                        R"({"iphoneos": "https://store.test/app", "default": "https://store.test/any"})")
{
    // Both arguments are pasted in as raw JSON, so a case can pass a wrong kind of value, such as
    // a number for a link.
    return R"({"links": )" + links + R"(, "assets": )" + assets + "}";
}

// The cross-promotion against the fake file client, with the real texture manager: the test
// finishes each download with a file it writes where the file client keeps URL downloads.
struct WMCrossPromoTest : testing::Test
{
    WMCrossPromoTest()
    {
        // The file client and the quality class are shared by the whole process, so their former
        // values are kept for the destructor to put back.
        m_previousClient = WMFileClient::SetImplementation(client);
        m_previousQuality = CScreenInfo::GetInstance()->qualityClass;
    }
    ~WMCrossPromoTest() override
    {
        CScreenInfo::GetInstance()->qualityClass = m_previousQuality;
        WMFileClient::SetImplementation(m_previousClient);
    }

    // The URLs of the downloads still running, in the order they started.
    std::vector<std::string> Running() const
    {
        // Finished downloads stay in the client's list, so they are filtered out here.
        std::vector<std::string> urls;
        for (const CFakeWMFileClient::SDownload& download : client->Downloads())
            if (download.running)
                urls.push_back(download.url);
        return urls;
    }
    // Only a running download counts, since the same URL can appear again from an earlier case. If
    // none runs, the test is marked as failed and the returned index is one past the end.
    size_t IndexOf(const std::string& url) const
    {
        const auto& downloads = client->Downloads();
        for (size_t i = 0; i < downloads.size(); ++i)
            if (downloads[i].running && downloads[i].url == url)
                return i;
        ADD_FAILURE() << "no download of " << url << " runs";
        return downloads.size();
    }
    // The file has to be in place before Finish, because finishing makes the cross-promotion read
    // it at once.
    void Deliver(const std::string& url, const std::string& text)
    {
        const std::string folder = WMFileClientImpl::GetURLStoragePath(url);
        const std::string name = WMFileClientImpl::GetURLFileName(url);
        files.folder.Write(TestFileIO::CacheFolder() + folder + "/" + name, text);
        client->Finish(IndexOf(url), true, folder, name);
    }
    // Ends the download as a 404 would, with an error and no file written.
    void FailDownload(const std::string& url)
    {
        const WMError error(kWMErrorHttp, "not found", "HTTP:404", "", 404);
        client->Finish(IndexOf(url), false, WMFileClientImpl::GetURLStoragePath(url),
                       WMFileClientImpl::GetURLFileName(url), &error);
    }
    // Starts the download and answers the index with these entries for app 9.
    void DeliverIndex(const std::string& entries)
    {
        // An ASSERT leaves only this helper and not the calling test, which goes on with the
        // failure recorded.
        ASSERT_TRUE(promo->Download(PromoIndexURL));
        Deliver(PromoIndexURL, R"({"promotions": {"4": [], "9": )" + entries + "}}");
    }

    WebApiFixture web;
    // The order of these members matters: the loader, the texture manager and the cross-promotion
    // are built from files, and they are destroyed before it.
    TestFileIO files;
    CTextureLoader loader{files.io.get()};
    CTextureManager textures{&loader, files.io.get()};
    std::shared_ptr<CFakeWMFileClient> client = std::make_shared<CFakeWMFileClient>();
    std::shared_ptr<WMCrossPromo> promo =
        std::make_shared<WMCrossPromo>(WMManager::GetInstance(), files.io.get(), &textures, "iphoneos");

private:
    std::shared_ptr<IWMFileClientImpl> m_previousClient;
    eQualityClass m_previousQuality = QUALITY_LOW;
};
} // namespace

// The newest three started apps that are not this one, each tried in turn while the one before
// brings nothing; a bad index or entry ends the walk where it stands.
TEST_F(WMCrossPromoTest, TheIndexQueuesUpToThreeStartedAppsNewestFirst)
{
    const std::string future = std::to_string(FutureStart);
    struct SCase
    {
        const char* name;
        std::string index;
        std::vector<int32_t> tried;
    };
    // With equal start times the later entry goes first: of 21 to 24 the walk tries 24, 23 and 22,
    // then stops at three. In the second case 32 lies in the future and 9 is this app, which
    // leaves 31 and 30.
    const SCase cases[] = {
        {"four apps",
         R"({"promotions": {"9": [{"startTime": 0, "appid": 21}, {"startTime": 0, "appid": 22},
                          {"startTime": 0, "appid": 23}, {"startTime": 0, "appid": 24}]}})",
         {24, 23, 22}},
        {"own id and a future start",
         R"({"promotions": {"9": [{"startTime": 0, "appid": 30}, {"startTime": 0, "appid": 31},
                          {"startTime": 0, "appid": 9}, {"startTime": )" +
             future + R"(, "appid": 32}]}})",
         {31, 30}},
        {"an entry without appid ends the walk",
         R"({"promotions": {"9": [{"startTime": 0}, {"startTime": 0, "appid": 41}]}})",
         {41}},
        {"no list for this app", R"({"promotions": {"4": [{"startTime": 0, "appid": 50}]}})", {}},
        {"no promotions", R"({"promo": {}})", {}},
        {"not JSON", "promotions", {}},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A new object for each case, so no queue or done state is left over from the one before.
        promo =
            std::make_shared<WMCrossPromo>(WMManager::GetInstance(), files.io.get(), &textures, "iphoneos");
        ASSERT_TRUE(promo->Download(PromoIndexURL));
        EXPECT_TRUE(promo->IsBusy());
        Deliver(PromoIndexURL, test.index);
        for (int32_t appID : test.tried)
        {
            // Exactly one per-app file is fetched at a time; failing it is what brings up the
            // next.
            ASSERT_EQ(Running(), std::vector<std::string>{AppFileURL(appID)});
            EXPECT_TRUE(promo->IsBusy());
            EXPECT_FALSE(promo->IsDone());
            FailDownload(AppFileURL(appID));
        }
        EXPECT_TRUE(Running().empty());
        // An index that arrived but was of no use still counts as done, unlike one whose download
        // failed.
        EXPECT_TRUE(promo->IsDone());
        EXPECT_FALSE(promo->IsBusy());
    }
}

TEST_F(WMCrossPromoTest, AFailedIndexLeavesItUndoneAndARefusedOneIsLogged)
{
    ASSERT_TRUE(promo->Download(PromoIndexURL));
    LogCapture log;
    // The file client refuses a second download of a URL that is still running, and Download
    // passes that on as false.
    EXPECT_FALSE(promo->Download(PromoIndexURL)); // the same download runs
    EXPECT_TRUE(log.Contains("Failed to start download for cross promotion file"));
    EXPECT_FALSE(promo->IsBusy());
    FailDownload(PromoIndexURL);
    // Not done after the failure, so a later call can start over, as the next step does.
    EXPECT_FALSE(promo->IsDone());
    EXPECT_FALSE(promo->IsBusy());
    // The next settings event tries again.
    DeliverIndex(R"([{"startTime": 0, "appid": 12}])");
    EXPECT_EQ(Running(), std::vector<std::string>{AppFileURL(12)});
}

// The link for the platform key, else "default"; without one, or with a bad file, the app is
// dropped for the next. Only assets tagged with both the platform key and this app's tag are
// fetched, at the device's size.
TEST_F(WMCrossPromoTest, ThePerAppFileChoosesTheLinkAndTheTaggedAssets)
{
    // Just the second asset qualifies: the first lacks the platform key, and the third is tagged
    // for app 7.
    const std::string assets =
        R"([{"tags": ["appid-9", "landscape"], "url": "https://static.test/pics/untagged_{{RES}}.png"},
        {"tags": ["iphoneos", "appid-9", "landscape"], "url": "https://static.test/pics/promo_{{RES}}.png"},
        {"tags": ["iphoneos", "appid-7"], "url": "https://static.test/pics/other_{{RES}}.png"}])";
    struct SCase
    {
        const char* name;
        std::string file;
        const char* link; // null: the app is dropped
    };
    // A null link expects the app to be given up. The numeric link comes without a "default", so
    // that case has nothing to fall back on.
    const SCase cases[] = {
        {"platform link", AppFile(assets), "https://store.test/app"},
        {"default link",
         AppFile(assets, R"({"android": "https://store.test/droid", "default": "https://store.test/any"})"),
         "https://store.test/any"},
        {"no link", AppFile(assets, R"({"android": "https://store.test/droid"})"), nullptr},
        {"a link that is not text", AppFile(assets, R"({"iphoneos": 7})"), nullptr},
        {"no assets", R"({"links": {"default": "https://store.test/any"}})", nullptr},
        {"no asset for this platform and app",
         AppFile(R"([{"tags": ["iphoneos"], "url": "https://static.test/x.png"}])"), nullptr},
    };
    for (const SCase& test : cases)
    {
        SCOPED_TRACE(test.name);
        promo =
            std::make_shared<WMCrossPromo>(WMManager::GetInstance(), files.io.get(), &textures, "iphoneos");
        // App 51 is listed last and so tried first; app 50 waits behind it and shows whether 51
        // was dropped.
        DeliverIndex(R"([{"startTime": 0, "appid": 50}, {"startTime": 0, "appid": 51}])");
        Deliver(AppFileURL(51), test.file);
        if (!test.link)
        {
            EXPECT_EQ(Running(), std::vector<std::string>{AppFileURL(50)});
            // Failing the last app as well ends the walk, so the object is done although nothing
            // was promoted.
            FailDownload(AppFileURL(50));
            EXPECT_TRUE(promo->IsDone());
            continue;
        }
        // The quality class is left as the test found it, and the low size is expected from it.
        ASSERT_EQ(Running(), std::vector<std::string>{"https://static.test/pics/promo_LOW.png"});
        Deliver("https://static.test/pics/promo_LOW.png", "picture");
        ASSERT_EQ(promo->GetPromotions().size(), 1u);
        EXPECT_EQ(promo->GetPromotions()[0].link, test.link);
        // One promoted app per run: app 50 is not asked for.
        EXPECT_TRUE(Running().empty());
        EXPECT_TRUE(promo->IsDone());
        EXPECT_FALSE(promo->IsBusy());
    }
}

TEST_F(WMCrossPromoTest, APictureFallsBackASizeAtATimeAndRegistersAsItsFilesBaseName)
{
    // Starting at the highest class makes the steps down visible: ULTRA fails, TABLET fails, and
    // HIGH is delivered.
    CScreenInfo::GetInstance()->qualityClass = QUALITY_ULTRA;
    DeliverIndex(R"([{"startTime": 0, "appid": 12}, {"startTime": 0, "appid": 13}])");
    Deliver(AppFileURL(13), AppFile(R"([{"tags": ["iphoneos", "appid-9", "landscape"],
                                         "url": "https://static.test/{{RES}}/promo_{{RES}}.png"}])"));
    // The token stands in the folder and in the file name, and both change with each step.
    FailDownload("https://static.test/ULTRA/promo_ULTRA.png");
    FailDownload("https://static.test/TABLET/promo_TABLET.png");
    ASSERT_EQ(Running(), std::vector<std::string>{"https://static.test/HIGH/promo_HIGH.png"});
    EXPECT_TRUE(promo->IsBusy());
    // The content is a plain word and no image, so registering the texture must not depend on
    // decoding it.
    Deliver("https://static.test/HIGH/promo_HIGH.png", "picture");

    const CrossPromotion* found = promo->FindPromoWithTag("landscape");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->appID, 13);
    // The name comes from the resolved file without its extension, so it carries the size that
    // arrived and not the ULTRA first asked for.
    EXPECT_EQ(found->textureName, "promo_HIGH");
    EXPECT_EQ(found->link, "https://store.test/app");
    EXPECT_EQ(promo->FindPromoWithTag("portrait"), nullptr);
    CTexture* texture = textures.GetTexture("promo_HIGH");
    ASSERT_NE(texture, nullptr);
    // The size class is also that of the delivered file, one the device's own class would not
    // give.
    EXPECT_EQ(texture->m_sizeClass, TEXTURE_SIZE_HIGH);
    // The path is relative to the cache folder, so location and path have to agree for the file to
    // be found.
    EXPECT_EQ(texture->m_storageLocation, static_cast<int32_t>(eFileLocation::Cache));
    EXPECT_EQ(texture->m_path,
              WMFileClientImpl::GetURLStoragePath("https://static.test/HIGH/promo_HIGH.png") +
                  "/promo_HIGH.png");
    EXPECT_TRUE(Running().empty());
    EXPECT_TRUE(promo->IsDone());
}

// A picture that fails at every size, or whose name the file client refuses, moves on to the
// next app; the next app's picture is the one promoted.
TEST_F(WMCrossPromoTest, AnAppWhosePicturesAllFailGivesWayToTheNext)
{
    // From HIGH the next step down is LOW, and after that no size is left.
    CScreenInfo::GetInstance()->qualityClass = QUALITY_HIGH;
    DeliverIndex(
        R"([{"startTime": 0, "appid": 60}, {"startTime": 0, "appid": 61}, {"startTime": 0, "appid": 62}])");
    Deliver(AppFileURL(62),
            AppFile(R"([{"tags": ["iphoneos", "appid-9"], "url": "https://static.test/a_{{RES}}.png"}])"));
    FailDownload("https://static.test/a_HIGH.png");
    FailDownload("https://static.test/a_LOW.png");
    // The walk goes on from 62 to 61 inside the last failed download, with no further call from
    // the test.
    ASSERT_EQ(Running(), std::vector<std::string>{AppFileURL(61)});
    EXPECT_TRUE(promo->IsBusy());
    EXPECT_FALSE(promo->IsDone());

    LogCapture log;
    // One name is ".." and the other holds a control character, written as a JSON escape that the
    // raw string leaves alone. Both are refused at each size, so no download starts and the walk
    // moves on within this call.
    Deliver(AppFileURL(61),
            AppFile(R"([{"tags": ["iphoneos", "appid-9"], "url": "https://static.test/pics/.."},
                                        {"tags": ["iphoneos", "appid-9"], "url": "https://static.test/pics/bad\u0001.png"}])"));
    EXPECT_TRUE(log.Contains("could not be requested at any size"));
    ASSERT_EQ(Running(), std::vector<std::string>{AppFileURL(60)});

    Deliver(AppFileURL(60),
            AppFile(R"([{"tags": ["iphoneos", "appid-9"], "url": "https://static.test/c_{{RES}}.jpg"}])"));
    Deliver("https://static.test/c_HIGH.jpg", "picture");
    ASSERT_EQ(promo->GetPromotions().size(), 1u);
    // Only the app that delivered a picture is listed; 62 and 61 leave no entry behind.
    EXPECT_EQ(promo->GetPromotions()[0].appID, 60);
    ASSERT_NE(textures.GetTexture("c_HIGH"), nullptr);
    // The texture type follows the file's extension, here jpg where the other tests use png.
    EXPECT_EQ(textures.GetTexture("c_HIGH")->m_type, TEXTURE_TYPE_JPG);
    EXPECT_TRUE(promo->IsDone());
    EXPECT_FALSE(promo->IsBusy());
}

// ResolveURL is static and needs no downloads, so this test does without the fixture.
TEST(WMCrossPromo, TheResolutionTokenBecomesTheSizesNameInCapitals)
{
    // Each occurrence of the token is replaced, not just the first.
    EXPECT_EQ(WMCrossPromo::ResolveURL("a/{{RES}}/b_{{RES}}.png", TEXTURE_SIZE_ULTRA), "a/ULTRA/b_ULTRA.png");
    EXPECT_EQ(WMCrossPromo::ResolveURL("b_{{RES}}.png", TEXTURE_SIZE_TABLET), "b_TABLET.png");
    EXPECT_EQ(WMCrossPromo::ResolveURL("b_{{RES}}.png", TEXTURE_SIZE_LOW), "b_LOW.png");
    // A number that is no known size gives the text NULL instead of failing.
    EXPECT_EQ(WMCrossPromo::ResolveURL("b_{{RES}}.png", 7), "b_NULL.png");
    // An address without the token comes back unchanged, so it is the same at each size.
    EXPECT_EQ(WMCrossPromo::ResolveURL("b.png", TEXTURE_SIZE_HIGH), "b.png");
}
