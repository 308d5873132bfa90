/*
 * Fake overlay views that draw nothing. Calls whose order matters are appended as text to one
 * string held by the host, while colours, frames, alpha and similar values land in public fields
 * that a test reads afterwards. A template carries the bookkeeping common to buttons, spinners and
 * web pages, and the host hands finished views to the code under test. The views refer back to
 * their host, so it has to outlive them. Safe-area borders are separate: they are written to the
 * process-wide screen information.
 */
#pragma once

#include "Platform/WebView/WebView.h"
#include "Utilities/ScreenInfo.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The game's view, scripted for tests of what lays views over it: every call its views get is
// written to one record, and the views keep what they were told.
std::string DescribeViewRect(const SViewRect& rect);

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
    // A plain reference: the host must still exist for as long as the view notes anything.
    ScriptedViewHost& m_host;
    std::string m_name;
};

// Interface has to offer the functions overridden here, itself or through a base, or the override
// keyword stops the build.
template <typename Interface> class ScriptedView : public Interface, public ScriptedViewRecord
{
public:
    ScriptedView(ScriptedViewHost& host, std::string name, SViewRect frame)
        : ScriptedViewRecord(host, std::move(name)), frame(frame)
    {
    }
    SViewRect GetFrame() const override { return frame; }
    void AddToGameView() override { Note("on the game view"); }
    void RemoveFromSuperview() override { Note("removed"); }
    void AddSubview(IOverlayView& view) override
    {
        // An IOverlayView has no name, so the cast goes sideways to the record base of the same
        // object. A view that is not a scripted one makes it throw std::bad_cast.
        Note("holds " + dynamic_cast<ScriptedViewRecord&>(view).Name());
    }
    // The animations end at once; the record tells how long they were asked to take.
    void AnimateFrame(const SViewRect& to, float seconds) override
    {
        // GetFrame gives the end position as soon as this returns, so layout code that reads the
        // frame back never sees a step in between.
        frame = to;
        frameSeconds = seconds;
    }
    void AnimateAlpha(float to, float seconds) override
    {
        alpha = to;
        alphaSeconds = seconds;
    }

    SViewRect frame;
    // Minus one means never animated, which zero could not tell from an animation asked to take no
    // time.
    float frameSeconds = -1.0f;
    float alpha = 1.0f;
    float alphaSeconds = -1.0f;
};

class ScriptedButton : public ScriptedView<IOverlayView>
{
public:
    using ScriptedView::ScriptedView;
    // Calling this while it is empty throws std::bad_function_call.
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
    // The delegate is kept as a bare pointer and not owned; a test that calls through it needs the
    // delegate to be alive.
    void SetNavigationDelegate(IWebNavigationDelegate* delegate) override { navigation = delegate; }
    void LoadRequest(const std::string& url) override { Note("loads " + url); }
    void SetUserInteractionEnabled(bool enabled) override { interactive = enabled; }
    void StopLoading() override { ++stops; }
    // Scripts are kept in the order they came and never run, so nothing a script would change on a
    // page happens here.
    void EvaluateJavaScript(const std::string& script) override { scripts.push_back(script); }
    float GetContentWidth() const override { return contentWidth; }
    void SetZoomScale(float scale) override { zoom = scale; }

    SViewColour background{-1, -1, -1, -1};
    SViewColour border{-1, -1, -1, -1};
    float borderWidth = -1.0f;
    IWebNavigationDelegate* navigation = nullptr;
    bool interactive = true;
    int32_t stops = 0;
    std::vector<std::string> scripts;
    float contentWidth = 0.0f;
    float zoom = 1.0f;
};

class ScriptedViewHost : public IWebViewHost
{
public:
    SViewRect GetBounds() const override { return bounds; }
    std::optional<std::pair<float, float>> GetImageSize(const std::string& image) override;
    std::unique_ptr<IOverlayView> MakeButton(const std::string& image, const SViewRect& frame,
                                             std::function<void()> onPress) override;
    std::unique_ptr<IWebView> MakeWebView(const SViewRect& frame) override;
    std::unique_ptr<IOverlaySpinner> MakeSpinner(const SViewRect& frame) override;
    std::unique_ptr<IOverlayView> MakePanel(const SViewRect& frame, const SViewColour& colour) override;

    // The separator goes in only between entries: noting "a" and then "b" gives "a; b", with
    // nothing before the first.
    void Note(const std::string& what) { record += (record.empty() ? "" : "; ") + what; }

    SViewRect bounds{0, 0, 568, 320};
    // The one picture the host has, 60 by 44; empty for none.
    std::string image = "close_button.png";
    std::string record;
    int32_t liveViews = 0;
    // These pointers own nothing. The Make functions give the views away in unique_ptrs, so the
    // receiver decides how long they live.
    ScriptedPage* page = nullptr;
    ScriptedButton* button = nullptr;
    ScriptedSpinner* spinner = nullptr;
    ScriptedView<IOverlayView>* panel = nullptr;
};

// The screen's safe-area borders for one test.
class SafeAreaBorders
{
public:
    SafeAreaBorders(float left, float right, float top, float bottom) { Set(left, right, top, bottom); }
    // Goes back to zero, not to the values found at construction, so an inner object that ends
    // also clears the borders of an outer one.
    ~SafeAreaBorders() { Set(0, 0, 0, 0); }
    SafeAreaBorders(const SafeAreaBorders&) = delete;
    SafeAreaBorders& operator=(const SafeAreaBorders&) = delete;
    // Static, so a test can change the borders midway while an object already in scope still
    // zeroes them at the end.
    static void Set(float left, float right, float top, float bottom)
    {
        CScreenInfo& screen = *CScreenInfo::GetInstance();
        screen.insetLeft = left;
        screen.insetRight = right;
        screen.insetTop = top;
        screen.insetBottom = bottom;
    }
};
