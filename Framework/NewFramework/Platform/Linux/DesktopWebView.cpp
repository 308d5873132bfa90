#include "Platform/Linux/DesktopWebView.h"

#include "BaseApplication/GameTime.h"
#include "BaseApplication/Input.h"
#include "Graphics/Management/ImageFormats/PNGLoader.h"
#include "Graphics/Management/SpriteInfo.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Objects/ColouredQuad.h"
#include "Graphics/Objects/Sprite.h"
#include "IO/File/BaseFileIO.h"
#include "Platform/Core.h"
#include "Platform/MainThreadQueue.h"
#include "Utilities/Logger.h"
#include "Utilities/ScreenInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

namespace
{
// The loading wheel: spokes around the panel's centre, one step of a turn at a time.
constexpr int32_t WheelSpokes = 8;
constexpr float WheelRadius = 14.0f;
constexpr float WheelStepSeconds = 0.1f;
constexpr uint8_t WheelGrey = 160;

bool Contains(const SViewRect& rect, float x, float y)
{
    return x >= rect.x && y >= rect.y && x < rect.x + rect.width && y < rect.y + rect.height;
}

// A flat rectangle given by its top-left corner.
void DrawRect(const SViewRect& rect, const CRGBA& colour)
{
    if (rect.width <= 0.0f || rect.height <= 0.0f)
        return;
    CColouredQuad quad(rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f, rect.width, rect.height);
    quad.SetColour(colour, CColouredQuad::AllCorners);
    quad.Draw(false);
}

uint8_t Channel(float component)
{
    return static_cast<uint8_t>(std::clamp(component, 0.0f, 1.0f) * 255.0f);
}

CRGBA ToRGBA(const SViewColour& colour)
{
    return {Channel(colour.red), Channel(colour.green), Channel(colour.blue), Channel(colour.alpha)};
}
} // namespace

// What the host's views share: a frame in their superview's space (the game's view, or the page
// that holds them) and their place in it.
class CDesktopWebViewHost::CView
{
public:
    CView(CDesktopWebViewHost& host, const SViewRect& frame) : m_Host(host), m_Frame(frame) {}
    virtual ~CView() { Detach(); }
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    virtual void DrawAt(float originX, float originY) = 0;
    // A finger landing at the point of the superview's space; true when this view took it. The
    // view may be gone when it answers true.
    virtual bool Press(float x, float y) { return false; }
    virtual void Tick(float seconds) {}
    virtual void Forget(CView& subview) {}

    void Detach();
    void PutOnGameView()
    {
        Detach();
        m_Host.Raise(*this);
    }
    void AttachTo(CView* parent) { m_pParent = parent; }
    CView* GetParent() const { return m_pParent; }
    const SViewRect& Frame() const { return m_Frame; }

protected:
    CDesktopWebViewHost& m_Host;
    SViewRect m_Frame;
    CView* m_pParent = nullptr;
};

void CDesktopWebViewHost::CView::Detach()
{
    if (m_pParent)
        std::exchange(m_pParent, nullptr)->Forget(*this);
    m_Host.Drop(*this);
}

namespace
{
class CDesktopButton final : public IOverlayView, public CDesktopWebViewHost::CView
{
public:
    CDesktopButton(CDesktopWebViewHost& host, const SViewRect& frame, CTextureManager* textures,
                   CTexture* texture, std::pair<float, float> imageSize, std::function<void()> onPress)
        : CView(host, frame), m_pTextures(textures), m_OnPress(std::move(onPress))
    {
        if (!texture || imageSize.first <= 0.0f || imageSize.second <= 0.0f)
            return;
        m_TextureName = texture->m_name;
        const auto width = static_cast<uint32_t>(imageSize.first),
                   height = static_cast<uint32_t>(imageSize.second);
        m_pFrame = std::make_unique<SSpriteInfo>(
            MakeSpriteInfo(width, height, 0.0f, 0.0f, imageSize.first, imageSize.second,
                           frame.width / imageSize.first, frame.height / imageSize.second, 0, 0, 0, 0));
        m_pFrame->texture = texture;
        m_pTextures->AddTextureReference(m_TextureName);
    }
    ~CDesktopButton() override
    {
        if (!m_TextureName.empty())
            m_pTextures->RemoveTextureReference(m_TextureName);
    }

    SViewRect GetFrame() const override { return m_Frame; }
    void AddToGameView() override { PutOnGameView(); }
    void RemoveFromSuperview() override { Detach(); }

    void DrawAt(float originX, float originY) override
    {
        const float x = originX + m_Frame.x + m_Frame.width * 0.5f,
                    y = originY + m_Frame.y + m_Frame.height * 0.5f;
        if (!m_pFrame)
        {
            // Without its picture the button is still there to press.
            DrawRect({x - m_Frame.width * 0.5f, y - m_Frame.height * 0.5f, m_Frame.width, m_Frame.height},
                     {WheelGrey, WheelGrey, WheelGrey, 255});
            return;
        }
        // Until its picture is loaded the button is there to press, unseen.
        if (!m_pTextures->IsTextureLoaded(m_TextureName))
            return;
        CSprite sprite(m_pFrame.get(), false, x, y);
        sprite.Draw(false);
    }
    bool Press(float x, float y) override
    {
        if (!Contains(m_Frame, x, y))
            return false;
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

class CDesktopSpinner final : public IOverlaySpinner, public CDesktopWebViewHost::CView
{
public:
    using CView::CView;

    SViewRect GetFrame() const override { return m_Frame; }
    void AddToGameView() override { PutOnGameView(); }
    void RemoveFromSuperview() override { Detach(); }
    void StartAnimating() override { m_bAnimating = true; }
    void StopAnimating() override { m_bAnimating = false; }
    bool IsAnimating() const override { return m_bAnimating; }

    void Tick(float seconds) override
    {
        if (!m_bAnimating)
            return;
        m_Elapsed += seconds;
        while (m_Elapsed >= WheelStepSeconds)
        {
            m_Elapsed -= WheelStepSeconds;
            m_Step = (m_Step + 1) % WheelSpokes;
        }
    }
    void DrawAt(float originX, float originY) override
    {
        if (!m_bAnimating)
            return;
        const SViewRect panel{originX + m_Frame.x, originY + m_Frame.y, m_Frame.width, m_Frame.height};
        DrawRect(panel, {0, 0, 0, 255});
        const float centreX = panel.x + panel.width * 0.5f, centreY = panel.y + panel.height * 0.5f;
        for (int32_t spoke = 0; spoke < WheelSpokes; ++spoke)
        {
            const float angle = 6.2831853f * static_cast<float>(spoke) / WheelSpokes;
            // The spoke the wheel has reached is brightest; the ones behind it fade.
            const int32_t behind = (m_Step - spoke + WheelSpokes) % WheelSpokes;
            const auto alpha = static_cast<uint8_t>(255 - behind * (200 / WheelSpokes));
            DrawRect({centreX + std::cos(angle) * WheelRadius - 2.5f,
                      centreY + std::sin(angle) * WheelRadius - 2.5f, 5.0f, 5.0f},
                     {WheelGrey, WheelGrey, WheelGrey, alpha});
        }
    }
    // The panel covers the page while it shows.
    bool Press(float x, float y) override { return m_bAnimating && Contains(m_Frame, x, y); }

private:
    bool m_bAnimating = false;
    float m_Elapsed = 0.0f;
    int32_t m_Step = 0;
};

class CDesktopPage final : public IWebView, public CDesktopWebViewHost::CView
{
public:
    CDesktopPage(CDesktopWebViewHost& host, const SViewRect& frame, CMainThreadQueue* queue)
        : CView(host, frame), m_pQueue(queue)
    {
    }
    ~CDesktopPage() override
    {
        for (CView* subview : std::exchange(m_Subviews, {}))
            subview->AttachTo(nullptr);
    }

    SViewRect GetFrame() const override { return m_Frame; }
    void AddToGameView() override { PutOnGameView(); }
    void RemoveFromSuperview() override { Detach(); }
    void SetBackgroundColour(const SViewColour& colour) override { m_Background = ToRGBA(colour); }
    void SetBorder(const SViewColour& colour, float width) override
    {
        m_Border = ToRGBA(colour);
        m_BorderWidth = std::max(width, 0.0f);
    }
    void AddSubview(IOverlayView& view) override
    {
        auto& subview = dynamic_cast<CView&>(view);
        subview.Detach();
        subview.AttachTo(this);
        m_Subviews.push_back(&subview);
    }
    void SetNavigationDelegate(IWebNavigationDelegate* delegate) override { m_pDelegate = delegate; }
    void LoadRequest(const std::string& url) override
    {
        const bool opened = CCore::OpenURL(url);
        if (opened)
            SKY_LOG("Web popup: the page is open in the browser");
        if (!m_pQueue)
            return;
        const std::weak_ptr<bool> alive = m_pAlive;
        m_pQueue->Post(
            [this, alive, opened]
            {
                if (alive.expired() || !m_pDelegate)
                    return;
                if (!opened)
                {
                    m_pDelegate->DidFailNavigation(*this);
                    return;
                }
                m_pDelegate->DidCommitNavigation(*this);
                m_pQueue->Post(
                    [this, alive]
                    {
                        if (!alive.expired() && m_pDelegate)
                            m_pDelegate->DidFinishNavigation(*this);
                    });
            });
    }

    void Forget(CView& subview) override { std::erase(m_Subviews, &subview); }
    void DrawAt(float originX, float originY) override
    {
        const SViewRect page{originX + m_Frame.x, originY + m_Frame.y, m_Frame.width, m_Frame.height};
        DrawRect(page, m_Background);
        const float border = std::min({m_BorderWidth, page.width * 0.5f, page.height * 0.5f});
        if (border > 0.0f)
        {
            DrawRect({page.x, page.y, page.width, border}, m_Border);
            DrawRect({page.x, page.y + page.height - border, page.width, border}, m_Border);
            DrawRect({page.x, page.y, border, page.height}, m_Border);
            DrawRect({page.x + page.width - border, page.y, border, page.height}, m_Border);
        }
        for (CView* subview : m_Subviews)
            subview->DrawAt(page.x, page.y);
    }
    bool Press(float x, float y) override
    {
        if (!Contains(m_Frame, x, y))
            return false;
        for (auto subview = m_Subviews.rbegin(); subview != m_Subviews.rend(); ++subview)
            if ((*subview)->Press(x - m_Frame.x, y - m_Frame.y))
                return true;
        return true;
    }

private:
    CMainThreadQueue* m_pQueue;
    IWebNavigationDelegate* m_pDelegate = nullptr;
    std::vector<CView*> m_Subviews;
    CRGBA m_Background{0, 0, 0, 255};
    CRGBA m_Border{0, 0, 0, 255};
    float m_BorderWidth = 0.0f;
    // Answers of the browser that arrive after the page went find it gone.
    std::shared_ptr<bool> m_pAlive = std::make_shared<bool>(true);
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
    const auto fullWidth = static_cast<float>(screen.fullWidth),
               fullHeight = static_cast<float>(screen.fullHeight);
    return {(static_cast<float>(screen.width) - fullWidth) * 0.5f,
            (static_cast<float>(screen.height) - fullHeight) * 0.5f, fullWidth, fullHeight};
}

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

void CDesktopWebViewHost::Raise(CView& view)
{
    std::erase(m_Stack, &view);
    m_Stack.push_back(&view);
}

void CDesktopWebViewHost::Drop(CView& view)
{
    std::erase(m_Stack, &view);
}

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
    for (CView* view : m_Stack)
        view->Tick(time.deltaSeconds);
}

void CDesktopWebViewHost::Draw()
{
    for (CView* view : m_Stack)
        view->DrawAt(0.0f, 0.0f);
}
