#include "Graphics/Objects/TimerTrackerGraph.h"

#include <algorithm>
#include <cmath>

namespace
{
// Below any real bar, so that a series without bars gets no scale.
constexpr float NoBars = -1000000.0f;
// Space between two series, which are laid out downwards in the order they were added.
constexpr float SeriesGap = 10.0f;
} // namespace

void CTimerTrackerGraph::AddSeries(const std::string& timerName, float width)
{
    SSeries& series = m_series[timerName];
    if (!series.container)
    {
        // Bars grow upwards from their container's origin.
        const float below = static_cast<float>(m_series.size() - 1) * (BarHeight + SeriesGap);
        series.container = std::make_unique<CBasePositionableObject>();
        series.container->SetY(below + BarHeight);
        AddChild(series.container.get());
    }
    series.width = width;
}

const CTimerTrackerGraph::SSeries* CTimerTrackerGraph::GetSeries(const std::string& timerName) const
{
    auto found = m_series.find(timerName);
    return found == m_series.end() ? nullptr : &found->second;
}

CRGBA CTimerTrackerGraph::GetColour(const std::string& subName)
{
    auto found = m_colours.find(subName);
    if (found != m_colours.end())
        return found->second;
    const CRGBA colour = Palette[m_colours.size() % Palette.size()];
    m_colours.emplace(subName, colour);
    return colour;
}

void CTimerTrackerGraph::ScrollAndScale(SSeries& series)
{
    float largest = NoBars;
    for (const std::unique_ptr<CDebugLines>& bar : series.bars)
    {
        bar->MoveX(1.0f);
        if (!bar->GetPoints().empty())
            largest = std::max(largest, std::fabs(bar->GetPoints().back().y));
    }
    series.peak = largest / UnitsPerSecond;
    // All-zero bars would divide by zero; like no bars, they leave nothing to show.
    series.container->SetScaleY(largest > 0.0f ? BarHeight / largest : 0.0f);
}

CDebugLines& CTimerTrackerGraph::TakeBar(SSeries& series, float timeScale)
{
    // A time scale of 0 would put the edge at infinity and keep every bar for ever.
    const float edge = timeScale > 0.0f ? series.width / timeScale : series.width;
    series.container->SetScaleX(timeScale > 0.0f ? timeScale : 1.0f);
    for (const std::unique_ptr<CDebugLines>& bar : series.bars)
    {
        if (bar->GetX() > edge)
        {
            bar->Clear();
            bar->SetX(0.0f);
            return *bar;
        }
    }
    series.bars.push_back(std::make_unique<CDebugLines>(CVec2(), CRGBA()));
    series.container->AddChild(series.bars.back().get());
    return *series.bars.back();
}

void CTimerTrackerGraph::TimerTracker(const STimerTable& table)
{
    for (auto& [name, series] : m_series)
        ScrollAndScale(series);

    for (const auto& [name, entry] : table.timers)
    {
        auto found = m_series.find(name);
        if (found == m_series.end())
            continue;
        CDebugLines& bar = TakeBar(found->second, table.timeScale);
        // Each sub-entry is one segment stacked upwards (y grows downwards on screen).
        double top = 0.0;
        for (const auto& [subName, subEntry] : entry->subEntries)
        {
            const CRGBA colour = GetColour(subName);
            bar.AddPoint(CVec2(0.0f, static_cast<float>(top * UnitsPerSecond)), colour);
            top -= subEntry->accumulated;
            bar.AddPoint(CVec2(0.0f, static_cast<float>(top * UnitsPerSecond)), colour);
        }
    }
}
