#pragma once

#include "Graphics/Objects/BasePositionableObject.h"
#include "Graphics/Objects/DebugLines.h"
#include "Math/RGBA.h"
#include "Math/Vec2.h"
#include "Utilities/TimerTracker.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CFont;

// Draws chosen timers as stacked bars, one per report: each bar stacks the timer's sub-entries
// in name order, each in its own colour; new bars appear at the left, older ones scroll right
// one unit per report and are reused once they pass the series' width; every series is scaled
// so that its tallest bar is BarHeight units high.
class CTimerTrackerGraph : public CBasePositionableObject, public ITimerTrackerListener
{
public:
    // Height of a bar per second of duration before the series is scaled, and after it.
    static constexpr float UnitsPerSecond = 50.0f;
    static constexpr float BarHeight = 50.0f;

    // Sub-entry colours in order of first appearance; later names take them round again.
    static constexpr std::array<CRGBA, 6> Palette = {CRGBA(255, 0, 0, 255),   CRGBA(255, 255, 0, 255),
                                                     CRGBA(255, 0, 255, 255), CRGBA(0, 0, 255, 255),
                                                     CRGBA(0, 255, 0, 255),   CRGBA(0, 255, 255, 255)};

    struct SSeries
    {
        // A child of the graph; the bars are its children.
        std::unique_ptr<CBasePositionableObject> container;
        // On-screen reach of the bars; the container shows x at the table's time scale.
        float width = 0.0f;
        std::vector<std::unique_ptr<CDebugLines>> bars;
        // The tallest bar found by the latest report, in seconds; negative before there was one.
        float peak = 0.0f;
    };

    // The font labels the graph; it is held for the graph's life.
    explicit CTimerTrackerGraph(std::shared_ptr<CFont> font) : m_font(std::move(font)) {}

    // Graphs the named timer from the next report on.
    void AddSeries(const std::string& timerName, float width);
    const SSeries* GetSeries(const std::string& timerName) const;

    void TimerTracker(const STimerTable& table) override;

    // The sub-entry's colour, given on its first appearance.
    CRGBA GetColour(const std::string& subName);

private:
    static void ScrollAndScale(SSeries& series);
    static CDebugLines& TakeBar(SSeries& series, float timeScale);

    std::map<std::string, SSeries> m_series;
    std::map<std::string, CRGBA> m_colours;
    std::shared_ptr<CFont> m_font;
};
