/*
 * Stands in for the platform's overlay views and writes down what is asked of it. Each Make method
 * notes the request, hands ownership of the new view to the caller and keeps a plain pointer for
 * the test to reach it. Records share their host, which collects their notes and counts how many
 * are alive.
 */
#include "Support/ScriptedWebViews.h"

std::string DescribeViewRect(const SViewRect& rect)
{
    // The casts drop fractions: x 10.9, y 5, width 60, height 44 reads "10,5 60x44".
    return std::to_string(static_cast<int>(rect.x)) + "," + std::to_string(static_cast<int>(rect.y)) + " " +
           std::to_string(static_cast<int>(rect.width)) + "x" + std::to_string(static_cast<int>(rect.height));
}

ScriptedViewRecord::ScriptedViewRecord(ScriptedViewHost& host, std::string name)
    : m_host(host), m_name(std::move(name))
{
    ++m_host.liveViews;
}

ScriptedViewRecord::~ScriptedViewRecord()
{
    // Uses the host, which therefore has to outlive its records.
    --m_host.liveViews;
}

void ScriptedViewRecord::Note(const std::string& what)
{
    m_host.Note(m_name + " " + what);
}

std::optional<std::pair<float, float>> ScriptedViewHost::GetImageSize(const std::string& name)
{
    // Just the one name stored in the host has a size; another name behaves like a missing image.
    if (name != image)
        return std::nullopt;
    return std::pair{60.0f, 44.0f};
}

std::unique_ptr<IOverlayView> ScriptedViewHost::MakeButton(const std::string& image, const SViewRect& frame,
                                                           std::function<void()> onPress)
{
    Note("made button " + DescribeViewRect(frame));
    auto made = std::make_unique<ScriptedButton>(*this, "button", frame);
    // Kept and not called here, so the test decides when the press happens.
    made->press = std::move(onPress);
    // Points at the latest button, and is valid only while the caller keeps that view.
    button = made.get();
    return made;
}

std::unique_ptr<IWebView> ScriptedViewHost::MakeWebView(const SViewRect& frame)
{
    Note("made page " + DescribeViewRect(frame));
    auto made = std::make_unique<ScriptedPage>(*this, "page", frame);
    page = made.get();
    return made;
}

std::unique_ptr<IOverlaySpinner> ScriptedViewHost::MakeSpinner(const SViewRect& frame)
{
    Note("made spinner " + DescribeViewRect(frame));
    auto made = std::make_unique<ScriptedSpinner>(*this, "spinner", frame);
    spinner = made.get();
    return made;
}

std::unique_ptr<IOverlayView> ScriptedViewHost::MakePanel(const SViewRect& frame, const SViewColour& colour)
{
    Note("made panel " + DescribeViewRect(frame));
    auto made = std::make_unique<ScriptedView<IOverlayView>>(*this, "panel", frame);
    panel = made.get();
    return made;
}
