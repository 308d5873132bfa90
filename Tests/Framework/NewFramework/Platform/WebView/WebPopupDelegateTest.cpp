#include "Platform/WebView/WebPopupDelegate.h"
#include "Support/LogCapture.h"
#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>

namespace
{
std::string Describe(const SViewRect& rect)
{
    return std::to_string(static_cast<int>(rect.x)) + "," + std::to_string(static_cast<int>(rect.y)) + " " +
           std::to_string(static_cast<int>(rect.width)) + "x" + std::to_string(static_cast<int>(rect.height));
}

class ScriptedViewHost;

// What every scripted view has: its name in the host's record.
class ScriptedViewRecord
{
public:
    ScriptedViewRecord(ScriptedViewHost& host, std::string name);
    virtual ~ScriptedViewRecord();
    void Note(const std::string& what);
    const std::string& Name() const { return m_name; }

private:
    ScriptedViewHost& m_host;
    std::string m_name;
};

template <typename Interface> class ScriptedView : public Interface, public ScriptedViewRecord
{
public:
    ScriptedView(ScriptedViewHost& host, std::string name, SViewRect frame)
        : ScriptedViewRecord(host, std::move(name)), m_frame(frame)
    {
    }
    SViewRect GetFrame() const override { return m_frame; }
    void AddToGameView() override { Note("on the game view"); }
    void RemoveFromSuperview() override { Note("removed"); }

private:
    SViewRect m_frame;
};

class ScriptedButton : public ScriptedView<IOverlayView>
{
public:
    using ScriptedView::ScriptedView;
    std::function<void()> press;
};

class ScriptedSpinner : public ScriptedView<IOverlaySpinner>
{
public:
    using ScriptedView::ScriptedView;
    void StartAnimating() override { animating = true; }
    void StopAnimating() override { animating = false; }
    bool IsAnimating() const override { return animating; }
    bool animating = false;
};

class ScriptedPage : public ScriptedView<IWebView>
{
public:
    using ScriptedView::ScriptedView;
    void SetBackgroundColour(const SViewColour& colour) override { background = colour; }
    void SetBorder(const SViewColour& colour, float width) override
    {
        border = colour;
        borderWidth = width;
    }
    void AddSubview(IOverlayView& view) override
    {
        Note("holds " + dynamic_cast<ScriptedViewRecord&>(view).Name());
    }
    void SetNavigationDelegate(IWebNavigationDelegate* delegate) override { navigation = delegate; }
    void LoadRequest(const std::string& url) override { Note("loads " + url); }

    SViewColour background{-1, -1, -1, -1};
    SViewColour border{-1, -1, -1, -1};
    float borderWidth = -1.0f;
    IWebNavigationDelegate* navigation = nullptr;
};

// The game's view, scripted: every call its views get is written to one record.
class ScriptedViewHost : public IWebViewHost
{
public:
    SViewRect GetBounds() const override { return bounds; }
    std::optional<std::pair<float, float>> GetImageSize(const std::string& image) override
    {
        if (image != WebPopupDelegate::CloseButtonImage || !hasImage)
            return std::nullopt;
        return std::pair{60.0f, 44.0f};
    }
    std::unique_ptr<IOverlayView> MakeButton(const std::string& image, const SViewRect& frame,
                                             std::function<void()> onPress) override
    {
        Note("made button " + Describe(frame));
        auto made = std::make_unique<ScriptedButton>(*this, "button", frame);
        made->press = std::move(onPress);
        button = made.get();
        return made;
    }
    std::unique_ptr<IWebView> MakeWebView(const SViewRect& frame) override
    {
        Note("made page " + Describe(frame));
        auto made = std::make_unique<ScriptedPage>(*this, "page", frame);
        page = made.get();
        return made;
    }
    std::unique_ptr<IOverlaySpinner> MakeSpinner(const SViewRect& frame) override
    {
        Note("made spinner " + Describe(frame));
        auto made = std::make_unique<ScriptedSpinner>(*this, "spinner", frame);
        spinner = made.get();
        return made;
    }

    void Note(const std::string& what) { record += (record.empty() ? "" : "; ") + what; }

    SViewRect bounds{0, 0, 568, 320};
    bool hasImage = true;
    std::string record;
    int32_t liveViews = 0;
    ScriptedPage* page = nullptr;
    ScriptedButton* button = nullptr;
    ScriptedSpinner* spinner = nullptr;
};

ScriptedViewRecord::ScriptedViewRecord(ScriptedViewHost& host, std::string name)
    : m_host(host), m_name(std::move(name))
{
    ++m_host.liveViews;
}

ScriptedViewRecord::~ScriptedViewRecord()
{
    --m_host.liveViews;
}

void ScriptedViewRecord::Note(const std::string& what)
{
    m_host.Note(m_name + " " + what);
}

// The screen's safe-area borders for one test.
class SafeAreaBorders
{
public:
    SafeAreaBorders(float left, float right, float top, float bottom) { Set(left, right, top, bottom); }
    ~SafeAreaBorders() { Set(0, 0, 0, 0); }
    static void Set(float left, float right, float top, float bottom)
    {
        CScreenInfo& screen = *CScreenInfo::GetInstance();
        screen.insetLeft = left;
        screen.insetRight = right;
        screen.insetTop = top;
        screen.insetBottom = bottom;
    }
};
} // namespace

TEST(WebPopupDelegate, ThePopupFillsTheSafeAreaOfTheGameView)
{
    struct Case
    {
        const char* name;
        float left, right, top, bottom;
        const char* popup;
    };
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
        EXPECT_EQ(host.record, "made button 4,4 30x22; made page " + frame +
                                   "; page on the game view; page holds button; made spinner " + frame +
                                   "; spinner on the game view; page loads https://example.test/page");
        EXPECT_TRUE(host.spinner->IsAnimating());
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
    popup.DidFinishNavigation(*host.page);
    ASSERT_FALSE(host.spinner->IsAnimating());
    host.record.clear();
    SafeAreaBorders borders(40, 40, 0, 0);
    popup.fBackRed = 1.0f;
    popup.fBackBlue = 0.5f;
    popup.fBorderGreen = 0.25f;
    popup.fBorderWidth = 3.0f;
    popup.setup("http://example.test/two");
    EXPECT_EQ(host.record, "page on the game view; page holds button; spinner on the game view; "
                           "page loads http://example.test/two");
    EXPECT_EQ(host.page->GetFrame(), (SViewRect{0, 0, 568, 320}));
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
    popup.DidFailNavigation(*host.page);
    EXPECT_FALSE(host.spinner->IsAnimating());
    EXPECT_EQ(host.record, "page holds button") << "the close button over everything on the page";
    EXPECT_TRUE(log.Contains("Web popup: the page did not load"));
    host.button->press();
    host.record.clear();
    // A late answer of a page after the close finds nothing to stop.
    ScriptedPage late(host, "late", {});
    popup.DidFailNavigation(late);
    popup.DidCommitNavigation(late);
    EXPECT_EQ(host.record, "");
}

TEST(WebPopupDelegate, WithoutItsPictureTheCloseButtonStillHasASize)
{
    ScriptedViewHost host;
    host.hasImage = false;
    LogCapture log;
    WebPopupDelegate popup(&host);
    popup.setup("https://example.test/");
    EXPECT_EQ(popup.pCloseButton->GetFrame(), (SViewRect{4, 4, 32, 32}));
    EXPECT_TRUE(log.Contains("the picture close_button.png does not load"));
}

TEST(WebPopupDelegate, WithoutAGameViewNothingShows)
{
    LogCapture log;
    WebPopupDelegate popup(nullptr);
    popup.setup("https://example.test/");
    EXPECT_TRUE(log.Contains("C_WebPopupInterface: Could not find view"));
    EXPECT_EQ(popup.pWebPopupView, nullptr);
}
