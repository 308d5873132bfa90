#include "Platform/FramePacer.h"

#include "Platform/GLView.h"

#include <thread>

CFramePacer::STimeSource CFramePacer::SteadyTime()
{
    return {[] { return Clock::now(); },
            [](Clock::time_point until) { std::this_thread::sleep_until(until); }};
}

CFramePacer::CFramePacer(const IGLView& view, STimeSource time) : m_view(view), m_time(std::move(time))
{
    const double rate = view.RefreshRate();
    const double seconds = 1.0 / (rate > 0.0 ? rate : DefaultRefreshRate);
    m_period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    m_frameStart = m_due = m_time.now();
}

void CFramePacer::FrameEnded()
{
    const Clock::time_point now = m_time.now();
    // A swap that waited for the display took most of a period; one that came back in less than
    // half of it did not wait.
    const bool swapWaited = m_view.HasVerticalSync() && now - m_frameStart >= m_period / 2;
    m_due += m_period;
    if (swapWaited || now >= m_due)
        m_due = now;
    else
        m_time.sleepUntil(m_due);
    m_frameStart = m_time.now();
}
