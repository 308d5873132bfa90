/*
 * Keeps a bounded queue of round-trip times and averages it on request, after turning away values
 * that are negative, infinite or not a number.
 */
#include "Game/Managers/CoopLatencyWindow.h"

#include "Utilities/Logger.h"

#include <cmath>
#include <numeric>

CCoopLatencyWindow& CCoopLatencyWindow::GetInstance()
{
    static CCoopLatencyWindow window;
    return window;
}

void CCoopLatencyWindow::AddLatencySample(double seconds)
{
    // One bad measurement would shift every shared start time for the next five.
    if (!std::isfinite(seconds) || seconds < 0.0)
    {
        SKY_LOG("Co-op latency sample %f ignored", seconds);
        return;
    }
    // Dropping the front before the push keeps the queue at five entries.
    if (m_Samples.size() >= Capacity)
        m_Samples.pop_front();
    m_Samples.push_back(seconds);
}

double CCoopLatencyWindow::GetAverageLatency() const
{
    // An empty window would otherwise divide 0.0 by zero.
    if (m_Samples.empty())
        return 0.0;
    return std::accumulate(m_Samples.begin(), m_Samples.end(), 0.0) / static_cast<double>(m_Samples.size());
}
