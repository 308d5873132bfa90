#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

// Durations added under one name, optionally split by sub-name.
struct STimerEntry
{
    double accumulated = 0.0;
    std::map<std::string, std::unique_ptr<STimerEntry>> subEntries;
};

using TimerMap = std::map<std::string, std::unique_ptr<STimerEntry>>;

// What timer listeners receive.
struct STimerTable
{
    TimerMap timers;
    // Graph units of x per update: a graph keeps the bars that fit its width at this scale.
    float timeScale = 0.1f;
};

class ITimer
{
public:
    virtual ~ITimer() = default;
    // Adds seconds to the named entry, creating it when missing; returns the new sum.
    virtual double AddTime(const std::string& name, double seconds) = 0;
    // Adds seconds to the sub-entry of the named entry, creating either when missing; the entry's
    // own sum is left alone. Returns the sub-entry's new sum.
    virtual double AddTime(const std::string& name, const std::string& subName, double seconds) = 0;
};

class ITimerTrackerListener
{
public:
    virtual ~ITimerTrackerListener() = default;
    virtual void TimerTracker(const STimerTable& table) = 0;
};

// Accumulates named durations and hands the table to its listeners. Main thread only.
class CTimerTracker : public ITimer
{
public:
    void AddListener(ITimerTrackerListener* listener) { m_timerListeners.push_back(listener); }
    bool HasListeners() const { return !m_timerListeners.empty(); }

    double AddTime(const std::string& name, double seconds) override;
    double AddTime(const std::string& name, const std::string& subName, double seconds) override;

    const STimerTable& GetTable() const { return m_table; }

    // Hands the table to every listener, then sets every sum back to 0, so that each report
    // covers the time since the previous one. The entries stay.
    void Report();

private:
    std::vector<ITimerTrackerListener*> m_timerListeners;
    STimerTable m_table;
};
