/*
 * Drives a WebPopupDelegate through setup, navigation answers and closing against a
 * ScriptedViewHost, which writes the view calls into host.record as text. The tests compare that
 * text, so they pin the order of the calls as well as their result. Navigation answers are given
 * by calling the Did... methods directly, and the close by pressing the host's button. Tests that
 * look at one step clear the record first, so that it holds the calls of that step alone.
 */
#include "Platform/WebView/WebPopupDelegate.h"
#include "Support/LogCapture.h"
#include "Support/ScriptedWebViews.h"
#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>

TEST(WebPopupDelegate, ThePopupFillsTheSafeAreaOfTheGameView)
{
    struct Case
    {
        const char* name;
        float left, right, top, bottom;
        const char* popup;
    };
    // The frame starts at left,top and loses both borders in each direction. For "every border"
    // the width is 568 - 10 - 20 = 538 and the height is 320 - 5 - 21 = 294.
    const Case cases[] = {
        {"no safe area", 0, 0, 0, 0, "0,0 568x320"},
        {"side borders", 44, 34, 0, 0, "44,0 490x320"},
        {"every border", 10, 20, 5, 21, "10,5 538x294"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SafeAreaBorders borders(c.left, c.right, c.top, c.bottom);
        ScriptedViewHost host;
        WebPopupDelegate popup(&host);
        popup.setup("https://example.test/page");
        const std::string frame = c.popup;
        // The button is made before the page that holds it, and the load comes last, when the page
        // and the spinner are already on the game view.
        EXPECT_EQ(host.record, "made button 4,4 30x22; made page " + frame +
                                   "; page on the game view; page holds button; made spinner " + frame +
                                   "; spinner on the game view; page loads https://example.test/page");
        EXPECT_TRUE(host.spinner->IsAnimating());
        // The popup registers itself with the page, which is how the page's navigation answers
        // reach it.
        EXPECT_EQ(host.page->navigation, &popup);
        // An unconfigured popup is black, without a border.
        EXPECT_EQ(host.page->background, (SViewColour{0, 0, 0, 1}));
        EXPECT_EQ(host.page->borderWidth, 0.0f);
        EXPECT_FALSE(popup.getVisible());
    }
}

TEST(WebPopupDelegate, ASecondSetupReusesTheViewsAndKeepsTheFirstFrame)
{
    ScriptedViewHost host;
    WebPopupDelegate popup(&host);
    popup.setup("https://example.test/one");
    // Stops the spinner, so that the check after the second setup proves it was started again.
    popup.DidFinishNavigation(*host.page);
    ASSERT_FALSE(host.spinner->IsAnimating());
    host.record.clear();
    // A popup built under these borders would get the frame 40,0 488x320; the kept 0,0 568x320
    // shows that the second setup does not measure again.
    SafeAreaBorders borders(40, 40, 0, 0);
    popup.fBackRed = 1.0f;
    popup.fBackBlue = 0.5f;
    popup.fBorderGreen = 0.25f;
    popup.fBorderWidth = 3.0f;
    popup.setup("http://example.test/two");
    // No "made" entry appears: the views are only attached again and the new address is loaded.
    EXPECT_EQ(host.record, "page on the game view; page holds button; spinner on the game view; "
                           "page loads http://example.test/two");
    EXPECT_EQ(host.page->GetFrame(), (SViewRect{0, 0, 568, 320}));
    // Colours and border width are applied on a reused page too. Channels left unset stay 0 and
    // alpha is 1.
    EXPECT_EQ(host.page->background, (SViewColour{1, 0, 0.5f, 1}));
    EXPECT_EQ(host.page->border, (SViewColour{0, 0.25f, 0, 1}));
    EXPECT_EQ(host.page->borderWidth, 3.0f);
    EXPECT_TRUE(host.spinner->IsAnimating());
    EXPECT_EQ(host.liveViews, 3);
}

TEST(WebPopupDelegate, TheCloseButtonTakesThePopupDownAndTheNextSetupBuildsAgain)
{
    ScriptedViewHost host;
    WebPopupDelegate popup(&host);
    popup.setVisible(true);
    popup.setup("https://example.test/");
    host.record.clear();
    host.button->press();
    EXPECT_EQ(host.record, "spinner removed; button removed; page removed");
    EXPECT_FALSE(popup.getVisible());
    // The cleared pointers go with the removed views; the setup below finds none to reuse and
    // makes all three again.
    EXPECT_EQ(popup.pWebPopupView, nullptr);
    EXPECT_EQ(popup.pCloseButton, nullptr);
    EXPECT_EQ(popup.pSpinner, nullptr);
    EXPECT_EQ(host.liveViews, 0);
    host.record.clear();
    popup.setup("https://example.test/again");
    EXPECT_NE(host.record.find("made button"), std::string::npos) << host.record;
    EXPECT_NE(host.record.find("made page"), std::string::npos) << host.record;
    EXPECT_NE(host.record.find("made spinner"), std::string::npos) << host.record;
    EXPECT_EQ(host.liveViews, 3);
}

TEST(WebPopupDelegate, NavigationsRunTheLoadingPanelAndAFailureStopsIt)
{
    ScriptedViewHost host;
    WebPopupDelegate popup(&host);
    popup.setup("https://example.test/");
    popup.DidFinishNavigation(*host.page);
    EXPECT_FALSE(host.spinner->IsAnimating());
    popup.DidCommitNavigation(*host.page);
    EXPECT_TRUE(host.spinner->IsAnimating()) << "every committed navigation loads again";
    host.record.clear();
    LogCapture log;
    popup.DidFailNavigation(*host.page, "");
    EXPECT_FALSE(host.spinner->IsAnimating());
    // A failed load puts the button on the page once more, so the popup can still be closed.
    EXPECT_EQ(host.record, "page holds button") << "the close button over everything on the page";
    EXPECT_TRUE(log.Contains("Web popup: the page did not load"));
    host.button->press();
    host.record.clear();
    // A late answer of a page after the close finds nothing to stop.
    ScriptedPage late(host, "late", {});
    popup.DidFailNavigation(late, "");
    popup.DidCommitNavigation(late);
    EXPECT_EQ(host.record, "");
}

TEST(WebPopupDelegate, WithoutItsPictureTheCloseButtonStillHasASize)
{
    ScriptedViewHost host;
    host.image.clear();
    LogCapture log;
    WebPopupDelegate popup(&host);
    popup.setup("https://example.test/");
    // Without a picture the button falls back to 32x32 at the same 4,4 corner, where the picture
    // gave 30x22.
    EXPECT_EQ(popup.pCloseButton->GetFrame(), (SViewRect{4, 4, 32, 32}));
    EXPECT_TRUE(log.Contains("the picture close_button.png does not load"));
}

TEST(WebPopupDelegate, WithoutAGameViewNothingShows)
{
    LogCapture log;
    // A null host is accepted by the constructor; it is setup that logs the missing view and
    // returns without making a page.
    WebPopupDelegate popup(nullptr);
    popup.setup("https://example.test/");
    EXPECT_TRUE(log.Contains("C_WebPopupInterface: Could not find view"));
    EXPECT_EQ(popup.pWebPopupView, nullptr);
}
