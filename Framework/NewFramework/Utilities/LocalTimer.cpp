/*
 * Elapsed time is the clock, or the frozen pause time, minus a reference time that Restart and
 * Resume move.
 */
#include "Utilities/LocalTimer.h"

#include "Platform/Core.h"

CLocalTimer::CLocalTimer() : m_referenceTime(CCore::GetTime()) {}

double CLocalTimer::Now() const
{
    return m_paused ? m_pauseTime : CCore::GetTime();
}

void CLocalTimer::Restart(double offset)
{
    const double now = CCore::GetTime();
    m_referenceTime = now + offset;
    if (m_paused)
        m_pauseTime = now;
}

void CLocalTimer::Pause()
{
    if (m_paused)
        return;
    m_pauseTime = CCore::GetTime();
    m_paused = true;
}

void CLocalTimer::Resume()
{
    if (!m_paused)
        return;
    // With reference 10, pause at 15 and resume at 18, the reference becomes 13 and elapsed stays
    // 5.
    m_referenceTime += CCore::GetTime() - m_pauseTime;
    m_paused = false;
}

double CLocalTimer::GetElapsed() const
{
    return Now() - m_referenceTime;
}
