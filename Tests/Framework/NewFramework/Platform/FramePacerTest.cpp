#include "Platform/FramePacer.h"

#include "Support/StubGLView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
using PacerClock = CFramePacer::Clock;
using namespace std::chrono_literals;

// A view on a display of the given rate, whose swap waits for it or not.
class CDisplayView : public StubGLView
{
public:
    CDisplayView(bool verticalSync, double refreshRate)
        : m_verticalSync(verticalSync), m_refreshRate(refreshRate)
    {
    }

    bool HasVerticalSync() const override { return m_verticalSync; }
    double RefreshRate() const override { return m_refreshRate; }

private:
    bool m_verticalSync;
    double m_refreshRate;
};

// Time that moves only by the frames' work and the pacer's sleeps.
struct SPacerTime
{
    CFramePacer::STimeSource Source()
    {
        return {[this] { return now; },
                [this](PacerClock::time_point until)
                {
                    ++sleeps;
                    now = std::max(now, until);
                }};
    }

    PacerClock::time_point now{};
    int sleeps = 0;
};

// Frames of the given work each, until the time reaches the end; returns when each started.
std::vector<PacerClock::time_point> PlayPacedFrames(CFramePacer& pacer, SPacerTime& time,
                                                    PacerClock::duration work, PacerClock::time_point end)
{
    std::vector<PacerClock::time_point> starts;
    while (time.now < end)
    {
        starts.push_back(time.now);
        time.now += work;
        pacer.FrameEnded();
    }
    return starts;
}

double Milliseconds(PacerClock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

size_t FramesStartedBefore(const std::vector<PacerClock::time_point>& starts, PacerClock::time_point end)
{
    return static_cast<size_t>(
        std::count_if(starts.begin(), starts.end(), [end](auto start) { return start < end; }));
}
} // namespace

TEST(FramePacer, HoldsFramesToTheDisplayRateWhereTheSwapDoesNot)
{
    const struct
    {
        const char* name;
        bool verticalSync;
        double refreshRate;
        size_t framesPerSecond;
    } cases[] = {
        {"no vertical sync, the rate unknown", false, 0.0, 60},
        {"no vertical sync on a 144-Hz display", false, 144.0, 144},
        {"a swap that comes back at once", true, 60.0, 60},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CDisplayView view(c.verticalSync, c.refreshRate);
        SPacerTime time;
        CFramePacer pacer(view, time.Source());
        const auto starts = PlayPacedFrames(pacer, time, 1ms, time.now + 1s);
        EXPECT_LE(starts.size(), c.framesPerSecond + 1);
        EXPECT_GE(starts.size(), c.framesPerSecond - 1);
    }
}

TEST(FramePacer, ASwapThatWaitsForTheDisplayIsNotWaitedForAgain)
{
    const CDisplayView view(true, 60.0);
    for (const PacerClock::duration swapWait :
         {PacerClock::duration(16667us), PacerClock::duration(10ms), PacerClock::duration(40ms)})
    {
        SCOPED_TRACE(Milliseconds(swapWait));
        SPacerTime time;
        CFramePacer pacer(view, time.Source());
        PlayPacedFrames(pacer, time, swapWait, time.now + 1s);
        EXPECT_EQ(time.sleeps, 0);
    }
}

// After a late frame the schedule starts again from its end: a stall is not made up by frames
// back to back, and the next second keeps the display's rate.
TEST(FramePacer, ALateFrameRestartsTheSchedule)
{
    const CDisplayView view(false, 0.0);
    for (const PacerClock::duration stall : {PacerClock::duration(1s), PacerClock::duration(40ms)})
    {
        SCOPED_TRACE(Milliseconds(stall));
        SPacerTime time;
        CFramePacer pacer(view, time.Source());
        PlayPacedFrames(pacer, time, 1ms, time.now + 1s);
        time.now += stall;
        pacer.FrameEnded();
        const PacerClock::time_point stallEnd = time.now;
        const auto starts = PlayPacedFrames(pacer, time, 1ms, stallEnd + 1s);
        EXPECT_LE(FramesStartedBefore(starts, stallEnd + pacer.GetPeriod()), 2u);
        EXPECT_LE(starts.size(), 61u);
    }
}
