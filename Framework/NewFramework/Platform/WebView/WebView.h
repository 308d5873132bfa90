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
    // Over this view, above the subviews added before; one already there moves to the top.
    virtual void AddSubview(IOverlayView& view) = 0;
    // Moves the view to the frame (in the superview's space) and its opacity to alpha, evenly
    // over the seconds; at once for 0. A new call starts from where the view is.
    virtual void AnimateFrame(const SViewRect& frame, float seconds) = 0;
    virtual void AnimateAlpha(float alpha, float seconds) = 0;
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
    // The error's description, empty when there is none.
    virtual void DidFailNavigation(IWebView& view, const std::string& error) = 0;
    // Asked before the page follows an address (a link, a redirect of the page); false cancels
    // the navigation. A delegate that does not choose lets every one through.
    virtual bool DecidePolicyForNavigation(IWebView& view, const std::string& url) { return true; }
};

// A web page laid over the game's view.
class IWebView : public IOverlayView
{
public:
    virtual void SetBackgroundColour(const SViewColour& colour) = 0;
    virtual void SetBorder(const SViewColour& colour, float width) = 0;
    virtual void SetNavigationDelegate(IWebNavigationDelegate* delegate) = 0;
    virtual void LoadRequest(const std::string& url) = 0;
    // Whether presses reach the page.
    virtual void SetUserInteractionEnabled(bool enabled) = 0;
    // Drops the load under way, if any, without telling the delegate.
    virtual void StopLoading() = 0;
    // Runs a script in the page; its result is not wanted.
    virtual void EvaluateJavaScript(const std::string& script) = 0;
    // The width the loaded page lays itself out at, in points, and the zoom it is shown at.
    virtual float GetContentWidth() const = 0;
    virtual void SetZoomScale(float scale) = 0;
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
    // A plain panel of one colour.
    virtual std::unique_ptr<IOverlayView> MakePanel(const SViewRect& frame, const SViewColour& colour) = 0;
};
