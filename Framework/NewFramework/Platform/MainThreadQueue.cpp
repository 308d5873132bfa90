/*
 * Keeps delayed tasks unsorted with a due time and a posting number, and sorts just those that
 * RunDue takes out.
 */
#include "Platform/MainThreadQueue.h"

#include <algorithm>
#include <cmath>
#include <iterator>

void CMainThreadQueue::PostAfter(double seconds, Task task)
{
    if (!task)
        return;
    if (!std::isfinite(seconds) || seconds < 0.0)
        seconds = 0.0;
    m_tasks.push_back({m_now + seconds, m_nextOrder++, std::move(task)});
}

void CMainThreadQueue::RunDue(double now)
{
    // The clock never runs backwards: after 5.0, a call with 4.0 still counts as 5.0.
    if (std::isfinite(now))
        m_now = std::max(m_now, now);
    // The sort below gives the order, so the split need not keep it.
    auto firstDue = std::partition(m_tasks.begin(), m_tasks.end(),
                                   [&](const SPending& pending) { return pending.due > m_now; });
    // Moved out before running, because a task may post and so reallocate m_tasks.
    std::vector<SPending> due(std::make_move_iterator(firstDue), std::make_move_iterator(m_tasks.end()));
    m_tasks.erase(firstDue, m_tasks.end());
    std::sort(due.begin(), due.end(),
              [](const SPending& a, const SPending& b)
              { return a.due < b.due || (a.due == b.due && a.order < b.order); });
    for (SPending& pending : due)
        pending.task();
}

void CMainThreadQueue::Clear()
{
    m_tasks.clear();
}
