#pragma once

#include "Math/RGBA.h"
#include "Math/Vec2.h"
#include "Utilities/TimerTracker.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CFont;

// Drawing objects of the graph. The graph drives them only through the calls below, which are
// those of the scene graph's positionable objects and debug lines. These two keep the geometry
// until the graph joins the scene: then CTimerGraphNode becomes CBasePositionableObject,
// CTimerGraphLines becomes CDebugLines, the graph derives from CBasePositionableObject, and
// each series container becomes a child of the graph and each bar a child of its container.

struct STimerGraphPoint
{
    float x = 0.0f;
    float y = 0.0f;
    CRGBA colour;
};

// Line segments (consecutive pairs of points) at an x offset.
class CTimerGraphLines
{
public:
    float GetX() const { return m_x; }
    void SetX(float x) { m_x = x; }
    void MoveX(float offset) { m_x += offset; }
    void AddPoint(const CVec2& point, CRGBA colour) { points.push_back({point.x, point.y, colour}); }
    void Clear() { points.clear(); }

    std::vector<STimerGraphPoint> points;

private:
    float m_x = 0.0f;
};

class CTimerGraphNode
{
public:
    float GetScaleX() const { return m_scaleX; }
    float GetScaleY() const { return m_scaleY; }
    void SetScaleX(float scale) { m_scaleX = scale; }
    void SetScaleY(float scale) { m_scaleY = scale; }

private:
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
};

// Draws chosen timers as stacked bars, one per report: each bar stacks the timer's sub-entries
// in name order, each in its own colour; new bars appear at the left, older ones scroll right
// one unit per report and are reused once they pass the series' width; every series is scaled
// so that its tallest bar is BarHeight units high.
class CTimerTrackerGraph : public ITimerTrackerListener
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
        std::unique_ptr<CTimerGraphNode> container;
        // On-screen reach of the bars; the container shows x at the table's time scale.
        float width = 0.0f;
        std::vector<std::unique_ptr<CTimerGraphLines>> bars;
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
    static CTimerGraphLines& TakeBar(SSeries& series, float timeScale);

    std::map<std::string, SSeries> m_series;
    std::map<std::string, CRGBA> m_colours;
    std::shared_ptr<CFont> m_font;
};
