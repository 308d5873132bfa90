#pragma once

// A stopwatch on the monotonic clock. While paused it reads the moment it was paused.
class CLocalTimer
{
public:
    CLocalTimer();
    virtual ~CLocalTimer() = default;

    // Counts from now + offset, so a positive offset reads negative until that time passes.
    void Restart(double offset = 0.0);
    void Pause();
    // Continues from where the pause stopped it.
    void Resume();
    double GetElapsed() const;
    bool IsPaused() const { return m_paused; }

private:
    double Now() const;

    bool m_paused = false;
    double m_referenceTime = 0.0;
    double m_pauseTime = 0.0;
};
