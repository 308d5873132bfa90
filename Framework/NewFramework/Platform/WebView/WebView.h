#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

// A rectangle of the game's view in points, from its top-left corner.
struct SViewRect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    bool operator==(const SViewRect&) const = default;
};

// Colour components from 0 to 1.
struct SViewColour
{
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 1.0f;

    bool operator==(const SViewColour&) const = default;
};

// A view laid over the game's view by the platform: a page, a button or a loading panel.
class IOverlayView
{
public:
    virtual ~IOverlayView() = default;
    // In the superview's space.
    virtual SViewRect GetFrame() const = 0;
    // Onto the game's view, above what is there already; a view already on it moves to the top.
    virtual void AddToGameView() = 0;
    virtual void RemoveFromSuperview() = 0;
};

// A loading indicator; it hides while it is stopped.
class IOverlaySpinner : public IOverlayView
{
public:
    virtual void StartAnimating() = 0;
    virtual void StopAnimating() = 0;
    virtual bool IsAnimating() const = 0;
};

class IWebView;

// What a page view tells about its navigations.
class IWebNavigationDelegate
{
public:
    virtual ~IWebNavigationDelegate() = default;
    virtual void DidCommitNavigation(IWebView& view) = 0;
    virtual void DidFinishNavigation(IWebView& view) = 0;
    virtual void DidFailNavigation(IWebView& view) = 0;
};

// A web page laid over the game's view.
class IWebView : public IOverlayView
{
public:
    virtual void SetBackgroundColour(const SViewColour& colour) = 0;
    virtual void SetBorder(const SViewColour& colour, float width) = 0;
    // Over the page, above the subviews added before; one already there moves to the top.
    virtual void AddSubview(IOverlayView& view) = 0;
    virtual void SetNavigationDelegate(IWebNavigationDelegate* delegate) = 0;
    virtual void LoadRequest(const std::string& url) = 0;
};

// The game's view as the platform offers it to views laid over it.
class IWebViewHost
{
public:
    virtual ~IWebViewHost() = default;
    virtual SViewRect GetBounds() const = 0;
    // The width and height of one of the application's pictures, or nothing when it does not load.
    virtual std::optional<std::pair<float, float>> GetImageSize(const std::string& image) = 0;
    // A button showing the picture, that calls onPress as a finger lands on it. onPress may
    // delete the button: it is the last thing the button does for that touch.
    virtual std::unique_ptr<IOverlayView> MakeButton(const std::string& image, const SViewRect& frame,
                                                     std::function<void()> onPress) = 0;
    virtual std::unique_ptr<IWebView> MakeWebView(const SViewRect& frame) = 0;
    // A black panel over the frame with a grey wheel at its centre.
    virtual std::unique_ptr<IOverlaySpinner> MakeSpinner(const SViewRect& frame) = 0;
};
