#pragma once

#include <cstddef>
#include <deque>

// The last few round-trip times of the co-op connection, in seconds. Half their mean is the
// one-way delay the two devices allow for when a round starts or a new tower comes into play.
// Main thread only.
class CCoopLatencyWindow
{
public:
    static constexpr size_t Capacity = 5;

    // The process's window, fed by the application's per-frame network step.
    static CCoopLatencyWindow& GetInstance();

    // The oldest sample makes room when the window is full.
    void AddLatencySample(double seconds);
    // The mean of the samples held; 0 without any.
    double GetAverageLatency() const;
    void Clear() { m_Samples.clear(); }

private:
    std::deque<double> m_Samples;
};
