#include "Game/Screens/Generic/Menu/MoreGamesScreen.h"
#include "Game/Screens/Generic/Menu/PromoScreen.h"

#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/SpriteButton.h"
#include "Networking/WMAPI/WMManager.h"
#include "Support/AnalyticsRecorder.h"
#include "Support/OpenedURLs.h"
#include "Tests/Game/Screens/EndOfGame/EndOfGameFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The promotion popups over a device with an id, with what they hand to the browser and to the
// analytics kept.
class CrossPromotionTest : public EndOfGameTest
{
protected:
    CrossPromotionTest() { WMManager::GetInstance()->SetDeviceID("6B1F2C3D-0000-4000-8000-00000000A11D"); }
    ~CrossPromotionTest() override { WMManager::GetInstance()->SetDeviceID(""); }

    template <typename Popup, typename Data> Popup* OpenStanding(const Data& data)
    {
        auto* popup = Open(new Popup(&p.registry), &data);
        EXPECT_TRUE(RunUntil(*popup, CPopupScreenBase::POPUP_STATIC));
        return popup;
    }
    // The actions of the promotion events of the type, in the order sent.
    std::vector<std::string> Attributions(const std::string& type, std::string* target = nullptr) const
    {
        std::vector<std::string> actions;
        for (const SAnalyticsEvent& event : analytics.queuedEvents)
            if (event.name == "crosspromotion" && event.parameters.at("type") == type)
            {
                actions.push_back(event.parameters.at("action"));
                if (target)
                    *target = event.parameters.at("target_appid");
            }
        return actions;
    }

    AnalyticsRecorder analytics;
    OpenedURLs browser;
};
} // namespace

// Closable and close-after-opening decide what the close button, the back key and the open button
// do; the link always reaches the browser.
TEST_F(CrossPromotionTest, TheMoreGamesSwitchesDecideWhatClosesThePopup)
{
    struct Case
    {
        bool closable;
        bool closeAfterLink;
        bool closedByClose;
        bool closedByOpen;
    };
    for (const Case c : {Case{true, true, true, true}, Case{true, false, true, false}, Case{false, true, false, false}})
    {
        SCOPED_TRACE(testing::Message() << "closable " << c.closable << ", close after link " << c.closeAfterLink);
        CMoreGamesData data("Another game", "Pop more puffets.", "https://games.test/other", -1);
        data.closable = c.closable;
        data.closeAfterLink = c.closeAfterLink;
        auto* popup = OpenStanding<CMoreGamesScreen>(data);
        ASSERT_NE(popup->GetOpenButton(), nullptr);
        EXPECT_EQ(popup->GetOpenButton()->GetName(), CMoreGamesScreen::GoName);
        Press(*popup, popup->GetOpenButton());
        EXPECT_EQ(browser.urls.back(), "https://games.test/other");
        EXPECT_EQ(popup->GetPopupState() == CPopupScreenBase::POPUP_CLOSING, c.closedByOpen);
        if (popup->GetPopupState() == CPopupScreenBase::POPUP_STATIC)
        {
            popup->BackButtonPressed();
            EXPECT_EQ(popup->GetPopupState() == CPopupScreenBase::POPUP_CLOSING, c.closedByClose)
                << "the back key goes through the close button";
            if (popup->GetPopupState() == CPopupScreenBase::POPUP_STATIC)
                Press(*popup, popup->GetCloseButton());
            EXPECT_EQ(popup->GetPopupState() == CPopupScreenBase::POPUP_CLOSING, c.closedByClose);
        }
        popup->KillScreen(popup);
        Frame();
    }
    EXPECT_TRUE(Attributions(CMoreGamesScreen::AttributionType).empty()) << "no advert number, no events";
}

// The picture's sheet: an empty sprite is the one named like the sheet, and the picture is the
// open button; a sheet found at no size is reported and the popup offers "Go"; a sheet that is
// no plain name is refused before it becomes a path.
TEST_F(CrossPromotionTest, TheMoreGamesPictureSheetFallsBackToGo)
{
    CMoreGamesData named("News", "", "https://games.test/news", -1, "promo_sheet");
    auto* popup = OpenStanding<CMoreGamesScreen>(named);
    EXPECT_EQ(popup->GetData().imageSheet, "promo_sheet");
    EXPECT_EQ(popup->GetData().imageSprite, "promo_sheet");
    ASSERT_NE(popup->GetOpenButton(), nullptr);
    EXPECT_EQ(popup->GetOpenButton()->GetName(), CMoreGamesScreen::ImageLinkName);
    popup->KillScreen(popup);
    Frame();

    struct Case
    {
        const char* sheet;
        const char* logged;
    };
    for (const Case c : {Case{"no_such_sheet", "CMoreGamesScreen : Image not found for MoreGames Screen"},
                         Case{"../x", "is no plain name"}})
    {
        SCOPED_TRACE(c.sheet);
        CMoreGamesData data("News", "", "https://games.test/news", -1);
        data.imageSheet = c.sheet;
        auto* missing = OpenStanding<CMoreGamesScreen>(data);
        EXPECT_TRUE(log.Contains(c.logged));
        EXPECT_TRUE(missing->GetData().imageSheet.empty());
        ASSERT_NE(missing->GetOpenButton(), nullptr);
        EXPECT_EQ(missing->GetOpenButton()->GetName(), CMoreGamesScreen::GoName);
        missing->KillScreen(missing);
        Frame();
    }
}

// A separate open button shows the picture only; a custom close button sits on the picture.
TEST_F(CrossPromotionTest, ASeparateOpenButtonLeavesThePictureAPicture)
{
    CMoreGamesData data("Update", "A new version is out.", "https://games.test/update", -1, "promo_sheet");
    data.imageSprite = "promo_banner";
    data.separateLinkButton = true;
    data.closeButtonSprite = "promo_banner";
    auto* popup = OpenStanding<CMoreGamesScreen>(data);
    ASSERT_NE(popup->GetPicture(), nullptr);
    EXPECT_EQ(popup->GetOpenButton()->GetName(), CMoreGamesScreen::GoName);
    ASSERT_NE(popup->GetCloseButton(), nullptr);
    EXPECT_EQ(popup->GetCloseButton()->GetName(), CMoreGamesScreen::CustomCloseName);
    EXPECT_EQ(popup->GetCloseButton()->GetParent(), popup->GetPicture());
}

// With an advert number the view is reported once and each press of the open button once more.
TEST_F(CrossPromotionTest, AnAdvertNumberReportsTheViewAndEachClick)
{
    CMoreGamesData data("Another game", "", "https://games.test/other", 77);
    data.closeAfterLink = false;
    auto* popup = OpenStanding<CMoreGamesScreen>(data);
    Press(*popup, popup->GetOpenButton());
    Press(*popup, popup->GetOpenButton());
    std::string target;
    EXPECT_EQ(Attributions(CMoreGamesScreen::AttributionType, &target),
              (std::vector<std::string>{"viewed", "clicked", "clicked"}));
    EXPECT_EQ(target, "77");
}

// Without a picture and without an address the promotion is its box, title, text and close
// button, and its view is still reported, for no app.
TEST_F(CrossPromotionTest, APromotionWithoutPictureOrAddressIsReportedForNoApp)
{
    CPromoData data;
    data.title = "Soon";
    data.text = "Something new is coming.";
    data.appId = 55;
    auto* promo = OpenStanding<CPromoScreen>(data);
    EXPECT_NE(promo->GetBox(), nullptr);
    EXPECT_EQ(promo->GetOpenButton(), nullptr);
    EXPECT_EQ(promo->GetDeclineButton(), nullptr);
    EXPECT_NE(promo->GetCloseButton(), nullptr);
    std::string target;
    EXPECT_EQ(Attributions(CPromoScreen::AttributionType, &target), std::vector<std::string>{"viewed"});
    EXPECT_EQ(target, "-1");
}

// A picture without an address still offers both buttons; opening reports the click, hands the
// browser nothing and closes; a picture whose texture is loaded shows in the first frame after
// Init, not during it.
TEST_F(CrossPromotionTest, APromotionPictureShowsTheFrameAfterInit)
{
    CTexture* texture = services.app.m_pTextureManager->AddTexture("Assets/Textures/", "news_coop", TEXTURE_TYPE_PNG, false);
    ASSERT_NE(texture, nullptr);
    texture->m_width = 128;
    texture->m_height = 64;
    texture->m_loadState = TEXTURE_STATE_READY;
    CPromoData data;
    data.imageTexture = "news_coop";
    data.appId = 12;
    data.acceptLabel = "Play";
    data.declineLabel = "Later";
    auto* promo = Open(new CPromoScreen(&p.registry), &data);
    EXPECT_EQ(promo->GetData().imageSprite, "news_coop");
    ASSERT_NE(promo->GetPicture(), nullptr);
    EXPECT_FALSE(promo->GetPicture()->IsVisible());
    Frame();
    EXPECT_TRUE(promo->GetPicture()->IsVisible());
    ASSERT_TRUE(RunUntil(*promo, CPopupScreenBase::POPUP_STATIC));
    EXPECT_EQ(promo->GetOpenButton()->GetName(), CPromoScreen::ImageLinkName);
    EXPECT_EQ(promo->GetDeclineButton()->GetName(), CPromoScreen::DeclineName);
    Press(*promo, promo->GetOpenButton());
    EXPECT_TRUE(browser.urls.empty()) << "an empty address opens nothing";
    EXPECT_EQ(promo->GetPopupState(), CPopupScreenBase::POPUP_CLOSING);
    std::string target;
    EXPECT_EQ(Attributions(CPromoScreen::AttributionType, &target), (std::vector<std::string>{"viewed", "clicked"}));
    EXPECT_EQ(target, "12");
}

// A picture name that is no plain name never reaches the texture manager.
TEST_F(CrossPromotionTest, APromotionPictureMustBeAPlainName)
{
    CPromoData data;
    data.imageTexture = "../../Profile";
    data.link = "https://games.test/promo";
    auto* promo = OpenStanding<CPromoScreen>(data);
    EXPECT_TRUE(log.Contains("is no plain name"));
    EXPECT_EQ(promo->GetPicture(), nullptr);
    ASSERT_NE(promo->GetOpenButton(), nullptr);
    EXPECT_EQ(promo->GetOpenButton()->GetName(), CPromoScreen::GoName);
    Press(*promo, promo->GetOpenButton());
    EXPECT_EQ(browser.urls, std::vector<std::string>{"https://games.test/promo"});
}
