/*
 * Draws overlay views (panels, buttons, a loading spinner and web pages) over the game on a
 * desktop, and gives them touches and time. The host keeps an unowned stack of top-level views,
 * and each view keeps an unowned list of the views it holds. Drawing runs from the bottom up and
 * touches from the top down, with positions turned into each view's own space on the way. Whoever
 * asked the host for a view owns it, and its destructor takes it out of the stack or its parent,
 * so the host must outlive its views. One kind of page hands its address to the player's browser.
 * The other fetches its HTML over HTTP, draws the title and links it finds, and loads a link when
 * it is pressed.
 */
#include "Platform/Linux/DesktopWebView.h"

#include "BaseApplication/GameTime.h"
#include "BaseApplication/Input.h"
#include "Graphics/Management/ImageFormats/PNGLoader.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/Sprite.h"
#include "Graphics/Objects/TextObject.h"
#include "IO/File/BaseFileIO.h"
#include "Networking/Http/HttpRequestManager.h"
#include "Platform/Core.h"
#include "Platform/MainThreadQueue.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"
#include "Utilities/StringHelper.h"
#include "Utilities/UrlHelper.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <cctype>
#include <utility>

namespace
{
// The loading wheel: spokes around the panel's centre, one step of a turn at a time.
constexpr int32_t WheelSpokes = 8;
constexpr float WheelRadius = 14.0f;
// With 8 spokes, a step every 0.1 seconds makes a full turn in 0.8 seconds.
constexpr float WheelStepSeconds = 0.1f;
constexpr uint8_t WheelGrey = 160;

// The left and top edges are inside, the right and bottom ones outside, so two rectangles that
// touch never both claim a point. With x 0 and width 10, 0 is inside and 10 is not.
bool Contains(const SViewRect& rect, float x, float y)
{
    return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

// A flat rectangle given by its top-left corner.
void DrawRect(const SViewRect& rect, const CRGBA& colour)
{
    if (rect.width <= 0.0f || rect.height <= 0.0f)
        return;
    // The quad is placed by its centre: a rectangle at (10, 20) measuring 100 by 40 gives a centre
    // of (60, 40).
    CColouredQuad quad(rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f, rect.width, rect.height);
    quad.SetColour(colour, CColouredQuad::AllCorners);
    quad.Draw(false);
}

// Clamping comes before the cast, because a float outside the byte's range has no defined
// conversion. The fraction is cut off, so 0.5 gives 127.
uint8_t Channel(float component)
{
    return static_cast<uint8_t>(std::clamp(component, 0.0f, 1.0f) * 255.0f);
}

CRGBA ToRGBA(const SViewColour& colour)
{
    return {Channel(colour.red), Channel(colour.green), Channel(colour.blue), Channel(colour.alpha)};
}
} // namespace

// What the host's views share: a frame in their superview's space (the game's view, or the view
// that holds them), an opacity, the animations of both, the subviews they hold, and their place.
class CDesktopWebViewHost::CView
{
public:
    // A new view belongs to no parent and is not on the host's stack. It is neither drawn, ticked
    // nor pressed until AddToGameView or AddSubview places it.
    CView(CDesktopWebViewHost& host, const SViewRect& frame) : m_Host(host), m_Frame(frame) {}
    virtual ~CView()
    {
        // Held views are not deleted here, since their owners hold them elsewhere. Clearing their
        // parent keeps their own Detach from reaching into this view once it is gone.
        for (CView* subview : std::exchange(m_Subviews, {}))
            subview->m_pParent = nullptr;
        Detach();
    }
    // The host and the parent keep this view's address, so a copy would be a view that neither of
    // them knows.
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    // The view itself, at its place in the game's view, when it shows.
    virtual void DrawSelf(const SViewRect& at, float alpha) = 0;
    // A finger landing on the view, in the superview's space, that no subview took.
    virtual bool PressSelf(float x, float y) { return false; }
    virtual void TickSelf(float seconds) {}
    // A stopped loading panel hides, and what it holds with it.
    virtual bool IsShown() const { return true; }

    void DrawAt(float originX, float originY, float alpha)
    {
        // Opacity multiplies down the tree: a view at 0.5 inside a parent at 0.5 is drawn at 0.25.
        // A hidden or fully faded view ends the walk, so the views it holds are not drawn either.
        alpha *= m_Alpha;
        if (!IsShown() || alpha <= 0.0f)
            return;
        const SViewRect at{originX + m_Frame.x, originY + m_Frame.y, m_Frame.width, m_Frame.height};
        DrawSelf(at, alpha);
        // Held views are drawn after their parent and in the order they were added, so the last
        // one added lies on top.
        for (CView* subview : m_Subviews)
            subview->DrawAt(at.x, at.y, alpha);
    }
    // True when this view or one it holds took the touch; the view may be gone when it answers true.
    bool Press(float x, float y)
    {
        // Held views are only asked about touches inside this view's frame, so a part that sticks
        // out of its parent can be seen but not pressed.
        if (!IsShown() || !Contains(m_Frame, x, y))
            return false;
        // The walk uses a copy because a press may add or remove views. Once a held view answers
        // true, this view may be destroyed, so the loop returns without touching a member.
        const std::vector<CView*> subviews = m_Subviews;
        for (auto subview = subviews.rbegin(); subview != subviews.rend(); ++subview)
            if ((*subview)->Press(x - m_Frame.x, y - m_Frame.y))
                return true;
        return PressSelf(x, y);
    }
    void Tick(float seconds)
    {
        // Time passes for hidden views too, so an animation started on a stopped spinner goes on
        // and does not wait for it to show.
        Animate(seconds);
        TickSelf(seconds);
        for (CView* subview : m_Subviews)
            subview->Tick(seconds);
    }

    void Detach();
    // Takes the view from wherever it was and puts it on top of the stack. Calling it for a view
    // already there brings that view to the front.
    void PutOnGameView()
    {
        Detach();
        m_Host.Raise(*this);
    }
    void Hold(CView& subview)
    {
        // This has to come before the new link is made. It takes the view out of its old parent or
        // the host's stack, and run afterwards it would undo the new link instead.
        subview.Detach();
        subview.m_pParent = this;
        m_Subviews.push_back(&subview);
    }
    // The animation starts from the frame as it is now, so one begun in the middle of another
    // carries on from there without a jump.
    void StartFrameAnimation(const SViewRect& to, float seconds)
    {
        m_FrameFrom = m_Frame;
        m_FrameTo = to;
        m_FrameSeconds = std::max(seconds, 0.0f);
        m_FrameElapsed = 0.0f;
        // With no duration the frame jumps at once. Animate then sees 0 elapsed of 0 seconds and
        // skips it, which also avoids dividing by zero.
        if (m_FrameSeconds == 0.0f)
            m_Frame = to;
    }
    // Works as the frame animation does, with its own clock, so a view can move and fade at once
    // over different times.
    void StartAlphaAnimation(float to, float seconds)
    {
        m_AlphaFrom = m_Alpha;
        m_AlphaTo = std::clamp(to, 0.0f, 1.0f);
        m_AlphaSeconds = std::max(seconds, 0.0f);
        m_AlphaElapsed = 0.0f;
        if (m_AlphaSeconds == 0.0f)
            m_Alpha = m_AlphaTo;
    }
    const SViewRect& Frame() const { return m_Frame; }

protected:
    CDesktopWebViewHost& m_Host;
    SViewRect m_Frame;

private:
    void Animate(float seconds)
    {
        if (m_FrameElapsed < m_FrameSeconds)
        {
            // The elapsed time is capped at the duration, so a long frame ends on the target and
            // not past it. Moving x from 0 to 100 over 0.5 seconds, a first tick of 0.1 gives t =
            // 0.2 and x = 20.
            m_FrameElapsed = std::min(m_FrameElapsed + seconds, m_FrameSeconds);
            const float t = m_FrameElapsed / m_FrameSeconds;
            auto mix = [t](float from, float to) { return from + (to - from) * t; };
            m_Frame = {mix(m_FrameFrom.x, m_FrameTo.x), mix(m_FrameFrom.y, m_FrameTo.y),
                       mix(m_FrameFrom.width, m_FrameTo.width), mix(m_FrameFrom.height, m_FrameTo.height)};
        }
        if (m_AlphaElapsed < m_AlphaSeconds)
        {
            m_AlphaElapsed = std::min(m_AlphaElapsed + seconds, m_AlphaSeconds);
            m_Alpha = m_AlphaFrom + (m_AlphaTo - m_AlphaFrom) * (m_AlphaElapsed / m_AlphaSeconds);
        }
    }

    // Null while the view is on the host's stack or placed nowhere. When set, the parent's
    // m_Subviews lists this view, and Hold and Detach change both sides together.
    CView* m_pParent = nullptr;
    // Unowned, from bottom to top. A view leaves the list through Detach, which its destructor
    // also calls, so no pointer here outlives its view.
    std::vector<CView*> m_Subviews;
    float m_Alpha = 1.0f;
    SViewRect m_FrameFrom, m_FrameTo;
    // An animation runs while the elapsed time is below the duration. Both start at zero, which
    // means none is running.
    float m_FrameSeconds = 0.0f, m_FrameElapsed = 0.0f;
    float m_AlphaFrom = 1.0f, m_AlphaTo = 1.0f;
    float m_AlphaSeconds = 0.0f, m_AlphaElapsed = 0.0f;
};

void CDesktopWebViewHost::CView::Detach()
{
    // The parent link is cleared as the old parent is fetched, so a second Detach finds nothing
    // left to remove.
    if (m_pParent)
        std::erase(std::exchange(m_pParent, nullptr)->m_Subviews, this);
    // A view with a parent is not on the stack, and then this does nothing.
    m_Host.Drop(*this);
}

namespace
{
// The overlay operations every desktop view answers the same way.
template <typename Interface> class CDesktopView : public Interface, public CDesktopWebViewHost::CView
{
public:
    using CView::CView;
    SViewRect GetFrame() const override { return m_Frame; }
    void AddToGameView() override { PutOnGameView(); }
    void RemoveFromSuperview() override { Detach(); }
    // The reference cast throws std::bad_cast for an overlay view that is not built on CView, so
    // only views of this kind can be held.
    void AddSubview(IOverlayView& view) override { Hold(dynamic_cast<CView&>(view)); }
    void AnimateFrame(const SViewRect& frame, float seconds) override { StartFrameAnimation(frame, seconds); }
    void AnimateAlpha(float alpha, float seconds) override { StartAlphaAnimation(alpha, seconds); }
};

// Scales the colour's own alpha and does not replace it: 200 at an opacity of 0.5 becomes 100.
CRGBA Faded(CRGBA colour, float alpha)
{
    colour.a = static_cast<uint8_t>(static_cast<float>(colour.a) * std::clamp(alpha, 0.0f, 1.0f));
    return colour;
}

// A plain coloured rectangle. It leaves PressSelf as it is, so a touch that none of its held views
// takes passes on to whatever lies beneath.
class CDesktopPanel final : public CDesktopView<IOverlayView>
{
public:
    CDesktopPanel(CDesktopWebViewHost& host, const SViewRect& frame, const CRGBA& colour)
        : CDesktopView(host, frame), m_Colour(colour)
    {
    }
    void DrawSelf(const SViewRect& at, float alpha) override { DrawRect(at, Faded(m_Colour, alpha)); }

private:
    CRGBA m_Colour;
};
} // namespace

namespace
{
// A picture that runs an action when pressed. It holds a reference on its texture for as long as
// it lives, and falls back to a grey rectangle when there is no picture.
class CDesktopButton final : public CDesktopView<IOverlayView>
{
public:
    CDesktopButton(CDesktopWebViewHost& host, const SViewRect& frame, CTextureManager* textures,
                   CTexture* texture, std::pair<float, float> imageSize, std::function<void()> onPress)
        : CDesktopView(host, frame), m_pTextures(textures), m_OnPress(std::move(onPress))
    {
        // Leaving here keeps both the texture name and the sprite frame empty. The destructor and
        // DrawSelf read that as no picture and never touch the texture manager, which may be null
        // in this case.
        if (!texture || imageSize.first <= 0.0f || imageSize.second <= 0.0f)
            return;
        m_TextureName = texture->m_name;
        const auto width = static_cast<uint32_t>(imageSize.first),
                   height = static_cast<uint32_t>(imageSize.second);
        // The scale fits the picture to the frame: an image 200 wide in a frame 100 wide is drawn
        // at 0.5. The image size was checked above, so neither division is by zero.
        m_pFrame = std::make_unique<SSpriteInfo>(
            MakeSpriteInfo(width, height, 0.0f, 0.0f, imageSize.first, imageSize.second,
                           frame.width / imageSize.first, frame.height / imageSize.second, 0, 0, 0, 0));
        m_pFrame->texture = texture;
        // Matched by the removal in the destructor, which goes by the stored name.
        m_pTextures->AddTextureReference(m_TextureName);
    }
    ~CDesktopButton() override
    {
        if (!m_TextureName.empty())
            m_pTextures->RemoveTextureReference(m_TextureName);
    }

    void DrawSelf(const SViewRect& at, float alpha) override
    {
        if (!m_pFrame)
        {
            // Without its picture the button is still there to press.
            DrawRect(at, Faded({WheelGrey, WheelGrey, WheelGrey, 255}, alpha));
            return;
        }
        // Until its picture is loaded the button is there to press, unseen.
        if (!m_pTextures->IsTextureLoaded(m_TextureName))
            return;
        CSprite sprite(m_pFrame.get(), false, at.x + at.width * 0.5f, at.y + at.height * 0.5f);
        sprite.Draw(false);
    }
    bool PressSelf(float x, float y) override
    {
        // The action may take the button away: nothing of it is touched after the call.
        const std::function<void()> press = m_OnPress;
        if (press)
            press();
        return true;
    }

private:
    CTextureManager* m_pTextures;
    std::function<void()> m_OnPress;
    std::string m_TextureName;
    std::unique_ptr<SSpriteInfo> m_pFrame;
};

// A wheel on a panel that shows only between StartAnimating and StopAnimating. While stopped it is
// not drawn and takes no touches, so the views below can be pressed.
class CDesktopSpinner final : public CDesktopView<IOverlaySpinner>
{
public:
    using CDesktopView::CDesktopView;

    void StartAnimating() override { m_bAnimating = true; }
    void StopAnimating() override { m_bAnimating = false; }
    bool IsAnimating() const override { return m_bAnimating; }
    bool IsShown() const override { return m_bAnimating; }

    void TickSelf(float seconds) override
    {
        m_Elapsed += seconds;
        // A loop and not a single step, so a long frame catches up: 0.25 seconds moves the wheel
        // two steps and keeps 0.05 for the next tick.
        while (m_Elapsed >= WheelStepSeconds)
        {
            m_Elapsed -= WheelStepSeconds;
            m_Step = (m_Step + 1) % WheelSpokes;
        }
    }
    void DrawSelf(const SViewRect& panel, float alpha) override
    {
        DrawRect(panel, Faded({0, 0, 0, 255}, alpha));
        const float centreX = panel.x + panel.width * 0.5f, centreY = panel.y + panel.height * 0.5f;
        for (int32_t spoke = 0; spoke < WheelSpokes; ++spoke)
        {
            const float angle = 6.2831853f * static_cast<float>(spoke) / WheelSpokes;
            // The spoke the wheel has reached is brightest; the ones behind it fade.
            const int32_t behind = (m_Step - spoke + WheelSpokes) % WheelSpokes;
            // The shade is used as the spoke's alpha, 25 less for each step behind, so it runs
            // from 255 at the head down to 255 - 7 * 25 = 80.
            const auto shade = static_cast<uint8_t>(255 - behind * (200 / WheelSpokes));
            // Taking off 2.5 centres the 5 by 5 square on its point of the circle.
            DrawRect({centreX + std::cos(angle) * WheelRadius - 2.5f,
                      centreY + std::sin(angle) * WheelRadius - 2.5f, 5.0f, 5.0f},
                     Faded({WheelGrey, WheelGrey, WheelGrey, shade}, alpha));
        }
    }
    // The panel covers the page while it shows.
    bool PressSelf(float x, float y) override { return true; }

private:
    bool m_bAnimating = false;
    float m_Elapsed = 0.0f;
    int32_t m_Step = 0;
};

// What the desktop's pages share: colours, a border, presses only while interactive, and their
// navigation delegate, told on later turns of the main thread's queue.
class CDesktopPageBase : public CDesktopView<IWebView>
{
public:
    CDesktopPageBase(CDesktopWebViewHost& host, const SViewRect& frame, CMainThreadQueue* queue)
        : CDesktopView(host, frame), m_pQueue(queue)
    {
    }

    void SetBackgroundColour(const SViewColour& colour) override { m_Background = ToRGBA(colour); }
    void SetBorder(const SViewColour& colour, float width) override
    {
        m_Border = ToRGBA(colour);
        m_BorderWidth = std::max(width, 0.0f);
    }
    void SetNavigationDelegate(IWebNavigationDelegate* delegate) override { m_pDelegate = delegate; }
    void SetUserInteractionEnabled(bool enabled) override { m_bInteractive = enabled; }
    void EvaluateJavaScript(const std::string& script) override { m_Scripts.push_back(script); }
    // The page lays itself out at the view's width.
    float GetContentWidth() const override { return m_Frame.width; }
    void SetZoomScale(float scale) override { m_Zoom = scale; }

    void DrawSelf(const SViewRect& page, float alpha) override
    {
        DrawRect(page, Faded(m_Background, alpha));
        // The border is at most half the shorter side, so opposite edges meet but do not cross: a
        // border of 30 on a page 100 by 40 becomes 20.
        const float border = std::min({m_BorderWidth, page.width * 0.5f, page.height * 0.5f});
        if (border > 0.0f)
        {
            const CRGBA colour = Faded(m_Border, alpha);
            DrawRect({page.x, page.y, page.width, border}, colour);
            DrawRect({page.x, page.y + page.height - border, page.width, border}, colour);
            DrawRect({page.x, page.y, border, page.height}, colour);
            DrawRect({page.x + page.width - border, page.y, border, page.height}, colour);
        }
        DrawContent(page, alpha);
    }
    // A page takes every touch on it, whether or not it does anything with it.
    bool PressSelf(float x, float y) override
    {
        // The touch comes in the superview's space, and taking off the frame's origin gives
        // PressContent a point measured from the page's own corner.
        if (m_bInteractive)
            PressContent(x - m_Frame.x, y - m_Frame.y);
        return true;
    }

    // The scripts run in the page, in order: recorded, never logged.
    const std::vector<std::string>& GetScripts() const { return m_Scripts; }

protected:
    virtual void DrawContent(const SViewRect& page, float alpha) {}
    virtual void PressContent(float x, float y) {}

    // Tells the delegate on a later turn, unless the page or its delegate has gone by then.
    void Tell(std::function<void(IWebNavigationDelegate&, IWebView&)> news)
    {
        if (!m_pQueue)
            return;
        // The weak pointer expires with the page's m_pAlive, so news still in the queue is dropped
        // once the page is destroyed. It is tested before the captured this is used.
        const std::weak_ptr<bool> alive = m_pAlive;
        m_pQueue->Post(
            [this, alive, news = std::move(news)]
            {
                // The delegate is read when the news is delivered and not when it is posted, so
                // clearing or changing it in between takes effect. Without a queue no news is told
                // at all.
                if (!alive.expired() && m_pDelegate)
                    news(*m_pDelegate, *this);
            });
    }

    CMainThreadQueue* m_pQueue;
    IWebNavigationDelegate* m_pDelegate = nullptr;
    bool m_bInteractive = true;

private:
    CRGBA m_Background{0, 0, 0, 255};
    CRGBA m_Border{0, 0, 0, 255};
    float m_BorderWidth = 0.0f;
    float m_Zoom = 1.0f;
    std::vector<std::string> m_Scripts;
    // Answers that arrive after the page went find it gone.
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
};

// A page the player's browser shows: only its frame is drawn over the game.
class CDesktopPage final : public CDesktopPageBase
{
public:
    using CDesktopPageBase::CDesktopPageBase;

    void LoadRequest(const std::string& url) override
    {
        const bool opened = CCore::OpenURL(url);
        if (opened)
            SKY_LOG("Web popup: the page is open in the browser");
        Tell(
            [this, opened](IWebNavigationDelegate& delegate, IWebView& view)
            {
                if (!opened)
                {
                    delegate.DidFailNavigation(view, "the browser refused the address");
                    return;
                }
                delegate.DidCommitNavigation(view);
                // The finish is posted from within the commit's own turn, so it cannot reach the
                // delegate before the commit does.
                Tell([](IWebNavigationDelegate& later, IWebView& page) { later.DidFinishNavigation(page); });
            });
    }
    // The browser has the page: nothing is left to stop.
    void StopLoading() override {}
};
} // namespace

CDesktopWebViewHost::CDesktopWebViewHost(CTextureManager* textures, CBaseFileIO* fileIO,
                                         CMainThreadQueue* queue)
    : m_pTextures(textures), m_pFileIO(fileIO), m_pQueue(queue)
{
}

CDesktopWebViewHost::~CDesktopWebViewHost()
{
    if (!m_Stack.empty())
        SKY_LOG("Web views: %zu views outlive their game view", m_Stack.size());
}

// The whole drawable in layout points: the layout area sits at its centre, so the drawable begins
// half the borders before the layout's origin.
SViewRect CDesktopWebViewHost::GetBounds() const
{
    const CScreenInfo& screen = *CScreenInfo::GetInstance();
    // The origin is negative when the drawable is larger than the layout: a layout 480 wide in a
    // drawable 568 wide gives x = (480 - 568) / 2 = -44.
    const auto fullWidth = static_cast<float>(screen.fullWidth),
               fullHeight = static_cast<float>(screen.fullHeight);
    return {(static_cast<float>(screen.width) - fullWidth) * 0.5f,
            (static_cast<float>(screen.height) - fullHeight) * 0.5f, fullWidth, fullHeight};
}

// Decodes the whole PNG just to learn its size, then frees the pixels. Gives nothing without file
// access or when the image cannot be loaded.
std::optional<std::pair<float, float>> CDesktopWebViewHost::GetImageSize(const std::string& image)
{
    if (!m_pFileIO)
        return std::nullopt;
    int32_t width = 0, height = 0;
    uint8_t* pixels = load_png(m_pFileIO, ResourceFolder + image, m_pFileIO->AssetPolicy, &width, &height);
    if (!pixels)
        return std::nullopt;
    std::free(pixels);
    return std::pair{static_cast<float>(width), static_cast<float>(height)};
}

std::unique_ptr<IOverlayView> CDesktopWebViewHost::MakeButton(const std::string& image,
                                                              const SViewRect& frame,
                                                              std::function<void()> onPress)
{
    const std::optional<std::pair<float, float>> size = GetImageSize(image);
    // The texture is asked for without its extension: close.png becomes close. A name with no dot
    // stays whole, because substr then runs to the end.
    const std::string name = image.substr(0, image.rfind('.'));
    CTexture* texture = size && m_pTextures
                            ? m_pTextures->AddTexture(ResourceFolder, name, TEXTURE_TYPE_PNG, false)
                            : nullptr;
    return std::make_unique<CDesktopButton>(*this, frame, m_pTextures, texture,
                                            size.value_or(std::pair{0.0f, 0.0f}), std::move(onPress));
}

std::unique_ptr<IWebView> CDesktopWebViewHost::MakeWebView(const SViewRect& frame)
{
    return std::make_unique<CDesktopPage>(*this, frame, m_pQueue);
}

std::unique_ptr<IOverlaySpinner> CDesktopWebViewHost::MakeSpinner(const SViewRect& frame)
{
    return std::make_unique<CDesktopSpinner>(*this, frame);
}

std::unique_ptr<IOverlayView> CDesktopWebViewHost::MakePanel(const SViewRect& frame, const SViewColour& colour)
{
    return std::make_unique<CDesktopPanel>(*this, frame, ToRGBA(colour));
}

void CDesktopWebViewHost::Raise(CView& view)
{
    // Erasing first keeps a view on the stack at most once. A second entry would draw and tick it
    // twice in a frame.
    std::erase(m_Stack, &view);
    m_Stack.push_back(&view);
}

void CDesktopWebViewHost::Drop(CView& view)
{
    std::erase(m_Stack, &view);
}

// Offers the touches that began in this frame to the views. True means a view took one, and the
// remaining slots are then not looked at.
bool CDesktopWebViewHost::ProcessInput(const CInput& input)
{
    for (int32_t slot = 0; slot < CInput::TouchSlotCount; ++slot)
    {
        if (!input.TouchHasFlags(slot, TOUCH_BEGAN))
            continue;
        const STouchPoint point = input.GetTouchPosition(slot, TOUCH_SAMPLE_BEGAN);
        // Top first; a press may take views away, so the walk ends at the first that takes it.
        const std::vector<CView*> stack = m_Stack;
        for (auto view = stack.rbegin(); view != stack.rend(); ++view)
            if ((*view)->Press(point.x, point.y))
                return true;
    }
    return false;
}

void CDesktopWebViewHost::Process(const GameTime& time)
{
    // A copy again, so a change to the stack during a tick does not upset the loop. Only views on
    // the stack and those they hold are ticked, so the animations of a detached view stand still.
    const std::vector<CView*> stack = m_Stack;
    for (CView* view : stack)
        view->Tick(time.deltaSeconds);
}

void CDesktopWebViewHost::DrawOverPlainGameView()
{
    // The bounds reach past the layout area into the borders, so the plain colour covers the whole
    // drawable before the views go on top.
    DrawRect(GetBounds(), PlainGameViewColour);
    Draw();
}

void CDesktopWebViewHost::Draw()
{
    // The back of the stack is the top view, so drawing from the front puts it over the others,
    // the reverse of the order in which touches are offered.
    for (CView* view : m_Stack)
        view->DrawAt(0.0f, 0.0f, 1.0f);
}

namespace
{
// Heights here are measured from the page's top edge; LinkRow and DrawContent build the page from
// them.
constexpr float AccountTitleY = 26.0f;
constexpr float AccountFirstLinkY = 56.0f;
constexpr float AccountLinkHeight = 32.0f;
constexpr float AccountLinkGap = 6.0f;
constexpr float AccountLinkMaxWidth = 420.0f;
constexpr CRGBA AccountLinkColour{46, 74, 120, 255};
constexpr CRGBA AccountTextColour{255, 255, 255, 255};

// A link as Read found it, with both id and href set. The href is already a whole address, and the
// text is decoded and ready to draw.
struct SAccountLink
{
    std::string id;
    std::string href;
    std::string text;
};

std::string DecodeEntities(std::string text)
{
    // The ampersand comes last so that text is decoded only once: &amp;lt; becomes &lt; and stays
    // so. Decoded first, it would go on to become a bare less-than sign.
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : entities)
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::strlen(entity), plain);
    return text;
}

// The name="value" pairs of a tag's inside, names lower-cased; values are decoded.
std::map<std::string, std::string> ReadAttributes(const std::string& tag)
{
    std::map<std::string, std::string> attributes;
    size_t at = 0;
    while (true)
    {
        // Each pass finds an equals sign, walks back over the name and forward over the quoted
        // value. For id="go" that gives the name id and the value go, and the next pass starts
        // after the closing quote.
        const size_t equals = tag.find('=', at);
        if (equals == std::string::npos)
            break;
        size_t nameEnd = equals;
        while (nameEnd > at && std::isspace(static_cast<unsigned char>(tag[nameEnd - 1])))
            --nameEnd;
        size_t nameStart = nameEnd;
        // The walk back stops at a space, so an attribute without a value is left out: in disabled
        // id="go" only id is stored.
        while (nameStart > at && !std::isspace(static_cast<unsigned char>(tag[nameStart - 1])))
            --nameStart;
        const size_t open = tag.find('"', equals);
        const size_t close = open == std::string::npos ? open : tag.find('"', open + 1);
        // A value whose quote never closes ends the reading, and the pairs found before it are
        // kept.
        if (close == std::string::npos)
            break;
        attributes[StringHelper::ToLower(tag.substr(nameStart, nameEnd - nameStart))] =
            DecodeEntities(tag.substr(open + 1, close - open - 1));
        at = close + 1;
    }
    return attributes;
}

// One element of a page: its tag's name (lower-cased), the inside of its tag, and the text up to
// its closing tag when it has one.
struct SPageElement
{
    std::string name;
    std::string attributes;
    std::string text;
};

std::vector<SPageElement> ReadElements(const std::string& html)
{
    // Positions found in the lowered copy are used to cut the original text, so lowering must keep
    // the length unchanged.
    const std::string lower = StringHelper::ToLower(html);
    std::vector<SPageElement> elements;
    for (size_t open = lower.find('<'); open != std::string::npos; open = lower.find('<', open + 1))
    {
        const size_t close = lower.find('>', open);
        if (close == std::string::npos)
            break;
        const std::string tag = html.substr(open + 1, close - open - 1);
        const size_t nameEnd = std::min(tag.find_first_of(" \t\r\n/"), tag.size());
        SPageElement element{StringHelper::ToLower(tag.substr(0, nameEnd)), tag.substr(nameEnd), {}};
        // A closing tag begins with the slash that also ends a name, so its name comes out empty
        // and it is skipped here.
        if (element.name.empty() || element.name[0] == '/')
            continue;
        const size_t end = lower.find("</" + element.name, close);
        // Text is kept only when the next tag is the element's own closing tag. In <p>Hi
        // <b>you</b></p> the b gets its text, while the p, which has a tag inside, is left with
        // none.
        if (end != std::string::npos && lower.find('<', close) == end)
            element.text = html.substr(close + 1, end - close - 1);
        elements.push_back(std::move(element));
        // The search goes on from the end of this tag and not of its element, so nested elements
        // are found as well.
        open = close;
    }
    return elements;
}

// The address a link of the page leads to: whole addresses as written, others from the page's.
std::string ResolveLink(const std::string& page, const std::string& href)
{
    const std::string scheme = GetURLScheme(href);
    if (!scheme.empty())
        return href;
    SParsedURL base;
    // A link that cannot be resolved comes back empty, and Read then leaves it out.
    if (!ParseHttpURL(page, base))
        return {};
    const std::string origin = StringHelper::Format("%s://%s:%d", base.scheme, base.host, base.port);
    if (href.starts_with("/"))
        return origin + href;
    // The page's last path part is replaced: on a page with the path /a/b, the link c leads to
    // /a/c.
    return origin + base.path.substr(0, base.path.rfind('/') + 1) + href;
}
} // namespace

// A page made of just a title and a column of links, with at most one request under way. Its
// delegate may destroy it during a call, so the code after such calls checks m_pPageAlive or
// leaves the page alone.
class CDesktopAccountPageHost::CAccountPage final : public CDesktopPageBase, public IHttpCallback
{
public:
    CAccountPage(CDesktopAccountPageHost& host, const SViewRect& frame)
        : CDesktopPageBase(host, frame, host.GetQueue()), m_Owner(host)
    {
    }
    ~CAccountPage() override
    {
        StopLoading();
        // Keeps the request manager from calling back into a page that is being destroyed.
        if (m_Owner.m_pHttp)
            m_Owner.m_pHttp->DetachCallback(this);
        // The host may have made a newer page since, and its pointer must then stay.
        if (m_Owner.m_pPage == this)
            m_Owner.m_pPage = nullptr;
    }

    // As a web view does, every load asks the delegate first.
    void LoadRequest(const std::string& url) override
    {
        // A refusal returns at once without touching the page, which the delegate may have closed
        // while deciding. A load already under way is not stopped by it.
        if (m_pDelegate && !m_pDelegate->DecidePolicyForNavigation(*this, url))
            return;
        // The earlier request is cancelled before its id is overwritten, as that id is the only
        // hold on it.
        StopLoading();
        if (!m_Owner.m_pHttp)
        {
            Tell([](IWebNavigationDelegate& delegate, IWebView& view)
                 { delegate.DidFailNavigation(view, "no HTTP request manager"); });
            return;
        }
        SHttpRequest request;
        request.key = "AccountPage";
        request.url = url;
        m_RequestId = m_Owner.m_pHttp->SendRequest(request, this);
    }
    void StopLoading() override
    {
        if (m_RequestId != 0 && m_Owner.m_pHttp)
            m_Owner.m_pHttp->CancelRequest(m_RequestId);
        // Zero stands for no request, and Answered compares against this id, so a late answer to
        // the cancelled request is ignored.
        m_RequestId = 0;
    }

    void HttpComplete(const SHttpRequest& request) override { Answered(request); }
    void HttpFailed(const SHttpRequest& request) override { Answered(request); }

    // False while a request is under way, before the first page has been read, and while
    // interaction is switched off.
    bool IsReady() const { return m_RequestId == 0 && m_bLoaded && m_bInteractive; }
    const std::string& GetTitle() const { return m_Title; }
    // Loads the first link with this id and answers true even if the delegate refuses the load.
    // False means only that the page has no such link.
    bool Follow(const std::string& id)
    {
        for (const SAccountLink& link : m_Links)
            if (link.id == id)
            {
                SKY_LOG("Account page: the link %s", id);
                LoadRequest(link.href);
                // Returns without another look at the links, since the load may have ended with
                // the page destroyed.
                return true;
            }
        return false;
    }

protected:
    void DrawContent(const SViewRect& page, float alpha) override
    {
        if (!m_Owner.m_pFont)
            return;
        DrawText(m_Title, page.x + page.width * 0.5f, page.y + AccountTitleY, alpha);
        for (size_t i = 0; i < m_Links.size(); ++i)
        {
            const SViewRect row = LinkRow(i);
            DrawRect({page.x + row.x, page.y + row.y, row.width, row.height}, Faded(AccountLinkColour, alpha));
            DrawText(m_Links[i].text, page.x + row.x + row.width * 0.5f, page.y + row.y + row.height * 0.5f,
                     alpha);
        }
    }
    void PressContent(float x, float y) override
    {
        // Tests the same rows that DrawContent draws, here in the page's own space, so what is
        // seen and what is pressed stay in step. A touch in the gap between two rows follows no
        // link.
        for (size_t i = 0; i < m_Links.size(); ++i)
            if (Contains(LinkRow(i), x, y))
            {
                // The load may end with the page gone: the copy keeps the id.
                const std::string id = m_Links[i].id;
                Follow(id);
                return;
            }
    }

private:
    SViewRect LinkRow(size_t index) const
    {
        // Leaves 20 points on each side until the maximum is reached: a page 320 wide gets rows of
        // 280, one 600 wide gets 420 with 90 left on each side. The second row starts at 56 + 38 =
        // 94.
        const float width = std::min(m_Frame.width - 40.0f, AccountLinkMaxWidth);
        return {(m_Frame.width - width) * 0.5f,
                AccountFirstLinkY + static_cast<float>(index) * (AccountLinkHeight + AccountLinkGap), width,
                AccountLinkHeight};
    }
    void DrawText(const std::string& text, float x, float y, float alpha) const
    {
        CTextObject label(CVec2(x, y), m_Owner.m_pFont, text);
        label.SetColour(Faded(AccountTextColour, alpha), 0);
        label.Draw(false);
    }

    // Both callbacks end here, and the outcome is read from the request itself. The delegate is
    // told directly and not through the queue, so it acts while this method is still running.
    void Answered(const SHttpRequest& request)
    {
        if (request.requestId != m_RequestId)
            return;
        m_RequestId = 0;
        // A completed transfer with a status outside 200 to 299 also counts as a failure. The
        // title and links of the page read before are then left as they were.
        if (request.resultKind != HTTP_RESULT_COMPLETED || request.httpStatus < 200 || request.httpStatus > 299)
        {
            const std::string error = request.resultKind != HTTP_RESULT_COMPLETED
                                          ? request.transferDetail
                                          : StringHelper::Format("status %d", static_cast<int32_t>(request.httpStatus));
            if (m_pDelegate)
                m_pDelegate->DidFailNavigation(*this, error);
            return;
        }
        // The effective address is preferred because relative links must be resolved against the
        // page that really answered, for example after a redirect.
        Read(request.effectiveUrl.empty() ? request.url : request.effectiveUrl, request.responseBody);
        // Taken before the delegate is told, since either call may destroy the page. Each later
        // step tests it before reading a member.
        const std::weak_ptr<bool> alive = m_pPageAlive;
        if (m_pDelegate)
            m_pDelegate->DidCommitNavigation(*this);
        if (!alive.expired() && m_pDelegate)
            m_pDelegate->DidFinishNavigation(*this);
        if (!alive.expired() && !m_LoadedEvent.empty())
            LoadRequest(std::exchange(m_LoadedEvent, {}));
    }

    void Read(const std::string& url, const std::string& html)
    {
        m_bLoaded = true;
        m_Title.clear();
        m_Links.clear();
        m_LoadedEvent.clear();
        for (const SPageElement& element : ReadElements(html))
        {
            // Not const because the lookups below use operator[], which adds an empty string for a
            // missing attribute. That empty value then fails the tests for the id and the href.
            std::map<std::string, std::string> attributes = ReadAttributes(element.attributes);
            if (element.name == "title")
                m_Title = DecodeEntities(element.text);
            else if (element.name == "meta" && attributes["name"] == "loaded-event")
                m_LoadedEvent = ResolveLink(url, attributes["content"]);
            else if (element.name == "a" && !attributes["id"].empty() && !attributes["href"].empty())
                if (const std::string href = ResolveLink(url, attributes["href"]); !href.empty())
                    m_Links.push_back({attributes["id"], href, DecodeEntities(element.text)});
        }
    }

    CDesktopAccountPageHost& m_Owner;
    int32_t m_RequestId = 0;
    bool m_bLoaded = false;
    std::string m_Title;
    std::vector<SAccountLink> m_Links;
    // An address the page asks to have loaded once it has been read and the delegate told; empty
    // when there is none.
    std::string m_LoadedEvent;
    std::shared_ptr<bool> m_pPageAlive = std::make_shared<bool>(true);
};

CDesktopAccountPageHost::CDesktopAccountPageHost(CTextureManager* textures, CBaseFileIO* fileIO,
                                                 CMainThreadQueue* queue, IHttpRequestManager* http,
                                                 std::shared_ptr<CFont> font)
    : CDesktopWebViewHost(textures, fileIO, queue), m_pHttp(http), m_pFont(std::move(font))
{
}

CDesktopAccountPageHost::~CDesktopAccountPageHost() = default;

std::unique_ptr<IWebView> CDesktopAccountPageHost::MakeWebView(const SViewRect& frame)
{
    auto page = std::make_unique<CAccountPage>(*this, frame);
    // The caller owns the page and the host only watches the newest one. The page's destructor
    // clears this pointer.
    m_pPage = page.get();
    return page;
}

bool CDesktopAccountPageHost::IsPageReady() const
{
    return m_pPage && m_pPage->IsReady();
}

// Follows a link by its id without a touch, and only when the page is ready, so a link cannot be
// followed while another load is under way.
bool CDesktopAccountPageHost::PressLink(const std::string& id)
{
    return IsPageReady() && m_pPage->Follow(id);
}

std::string CDesktopAccountPageHost::GetPageTitle() const
{
    return m_pPage ? m_pPage->GetTitle() : std::string();
}

std::vector<std::string> CDesktopAccountPageHost::GetPageScripts() const
{
    return m_pPage ? m_pPage->GetScripts() : std::vector<std::string>();
}
