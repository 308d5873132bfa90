#pragma once

#include <chrono>
#include <functional>

class IGLView;

// Holds the frame loop to the display's rate where the view's swap does not: without vertical
// sync, or when a swap comes back well inside the display's period. A frame that ends after its
// time starts the schedule again from its end, so that frames never run back to back to catch
// up after a stall.
class CFramePacer
{
public:
    using Clock = std::chrono::steady_clock;

    // Where the pacer reads the time and how it waits.
    struct STimeSource
    {
        std::function<Clock::time_point()> now;
        std::function<void(Clock::time_point)> sleepUntil;
    };
    // The steady clock and the calling thread's sleep.
    static STimeSource SteadyTime();

    static constexpr double DefaultRefreshRate = 60.0;

    // The view's refresh rate is read once; an unknown rate counts as DefaultRefreshRate.
    explicit CFramePacer(const IGLView& view, STimeSource time = SteadyTime());

    // Called as each frame ends: returns when the next frame may start.
    void FrameEnded();

    Clock::duration GetPeriod() const { return m_period; }

private:
    const IGLView& m_view;
    STimeSource m_time;
    Clock::duration m_period;
    Clock::time_point m_frameStart;
    Clock::time_point m_due;
};
