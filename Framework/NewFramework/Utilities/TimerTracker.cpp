/*
 * Adds durations into a two-level table of named sums, which Report shows to the listeners and
 * then zeroes.
 */
#include "Utilities/TimerTracker.h"

namespace
{
STimerEntry& FindOrAdd(TimerMap& timers, const std::string& name)
{
    // A new name first gets a null pointer, filled at once; ClearSums relies on no entry being
    // null.
    std::unique_ptr<STimerEntry>& entry = timers[name];
    if (!entry)
        entry = std::make_unique<STimerEntry>();
    return *entry;
}

void ClearSums(TimerMap& timers)
{
    for (auto& [name, entry] : timers)
    {
        entry->accumulated = 0.0;
        ClearSums(entry->subEntries);
    }
}
} // namespace

double CTimerTracker::AddTime(const std::string& name, double seconds)
{
    STimerEntry& entry = FindOrAdd(m_table.timers, name);
    entry.accumulated += seconds;
    return entry.accumulated;
}

double CTimerTracker::AddTime(const std::string& name, const std::string& subName, double seconds)
{
    STimerEntry& entry = FindOrAdd(FindOrAdd(m_table.timers, name).subEntries, subName);
    entry.accumulated += seconds;
    return entry.accumulated;
}

void CTimerTracker::Report()
{
    // Listeners are held as raw pointers and must still exist here. They see the sums before these
    // are cleared.
    for (ITimerTrackerListener* listener : m_timerListeners)
        listener->TimerTracker(m_table);
    ClearSums(m_table.timers);
}
