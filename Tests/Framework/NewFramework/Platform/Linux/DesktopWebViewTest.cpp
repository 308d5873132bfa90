#include "Platform/Linux/DesktopWebView.h"
#include "BaseApplication/GameTime.h"
#include "BaseApplication/Input.h"
#include "Platform/Core.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Platform/MainThreadQueue.h"
#include "Platform/WebView/WebPopupDelegate.h"
#include "Support/LogCapture.h"
#include "Support/OpenedURLs.h"
#include "TestPaths.h"
#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>

namespace
{
// The popup over the desktop's views, with the shipped loose resources.
struct DesktopPopup
{
    DesktopPopup()
    {
        files.SetAssetRoot(SKYRALLY_ASSET_ROOT);
        popup.setup(url);
    }

    const char* url = "https://pages.test/help?session=abc123";
    CLinuxFileIO files;
    CMainThreadQueue queue;
    CDesktopWebViewHost host{nullptr, &files, &queue};
    WebPopupDelegate popup{&host};
};
} // namespace

// The page goes to the browser; its frame stays over the game with the loading panel on top
// until the browser has it, and the address's query never reaches the log.
TEST(DesktopWebView, APageOpensInTheBrowserAndItsFrameStaysOverTheGame)
{
    OpenedURLs browser;
    LogCapture log;
    DesktopPopup desktop;
    EXPECT_EQ(browser.urls, std::vector<std::string>{desktop.url});
    ASSERT_EQ(desktop.host.GetStack().size(), 2u) << "the page, then the loading panel";
    EXPECT_TRUE(desktop.popup.pSpinner->IsAnimating());
    desktop.queue.RunDue(0.0);
    EXPECT_TRUE(desktop.popup.pSpinner->IsAnimating()) << "committed";
    desktop.queue.RunDue(0.0);
    EXPECT_FALSE(desktop.popup.pSpinner->IsAnimating()) << "finished";
    EXPECT_EQ(desktop.popup.pWebPopupView->GetFrame(), desktop.host.GetBounds());
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("abc123"), std::string::npos) << line;
}

TEST(DesktopWebView, AnAddressTheBrowserMayNotOpenFailsAndLeavesTheCloseButtonFree)
{
    OpenedURLs browser;
    CMainThreadQueue queue;
    CDesktopWebViewHost host(nullptr, nullptr, &queue);
    WebPopupDelegate popup(&host);
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "https://pages.test/\nforged"})
    {
        SCOPED_TRACE(refused);
        LogCapture log;
        popup.setup(refused);
        queue.RunDue(0.0);
        EXPECT_FALSE(popup.pSpinner->IsAnimating());
        EXPECT_TRUE(log.Contains("Web popup: the page did not load"));
    }
    EXPECT_TRUE(browser.urls.empty());
}

// The shipped "close_button.png" is drawn at twice its size in points: the button is half of it,
// 4 points into the popup, and a finger landing on it takes the popup down at once; the
// browser's late answers find nothing.
TEST(DesktopWebView, TheCloseButtonFiresAsTheFingerLands)
{
    OpenedURLs browser;
    CScreenInfo& screen = *CScreenInfo::GetInstance();
    screen.insetLeft = 30.0f;
    DesktopPopup desktop;
    screen.insetLeft = 0.0f;
    const std::optional<std::pair<float, float>> image =
        desktop.host.GetImageSize(WebPopupDelegate::CloseButtonImage);
    ASSERT_TRUE(image) << "the loose resource ships";
    EXPECT_EQ(*image, (std::pair{64.0f, 64.0f}));
    EXPECT_EQ(desktop.popup.pCloseButton->GetFrame(), (SViewRect{4, 4, 32, 32}));
    CInput input;
    // Inside the page, beside the button; then on the button, still under the loading panel.
    for (const float x : {30.0f + 40.0f, 30.0f + 10.0f})
    {
        input.TouchBegan(0, 1, 0, x, 10.0f, 1.0f);
        EXPECT_TRUE(desktop.host.ProcessInput(input));
        EXPECT_NE(desktop.popup.pWebPopupView, nullptr);
        input.TouchEnded(0, 1, 0, x, 10.0f);
        input.EndFrame();
        input.EndFrame();
        desktop.queue.RunDue(0.0);
    }
    ASSERT_FALSE(desktop.popup.pSpinner->IsAnimating());
    input.TouchBegan(0, 2, 0, 30.0f + 10.0f, 10.0f, 1.0f);
    EXPECT_TRUE(desktop.host.ProcessInput(input));
    EXPECT_EQ(desktop.popup.pWebPopupView, nullptr) << "closed on touch down";
    EXPECT_TRUE(desktop.host.GetStack().empty());
    desktop.queue.RunDue(0.0);
    // Outside everything: the game's.
    EXPECT_FALSE(desktop.host.ProcessInput(input));
}
