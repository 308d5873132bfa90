#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Work handed to the main thread to run between frames: the platform stand-ins' answers, delayed
// steps and alerts. A task never runs inside the call that posts it; it runs at the first
// RunDue whose time has reached its due time, on the application's frame clock (the synthetic one
// when frames are fixed). Main thread only.
class CMainThreadQueue
{
public:
    using Task = std::function<void()>;

    // Due now: runs at the next RunDue.
    void Post(Task task) { PostAfter(0.0, std::move(task)); }
    // Due this many seconds after the frame time the queue last ran at; a negative or non-finite
    // delay counts as 0.
    void PostAfter(double seconds, Task task);

    // Runs every task due by now, earliest due first and in posting order among equals. Tasks
    // posted while they run wait for a later call, even when already due.
    void RunDue(double now);
    // Drops every task unrun: at shutdown, when nothing they answer stands any longer.
    void Clear();

    size_t GetPendingCount() const { return m_tasks.size(); }
    double GetTime() const { return m_now; }

private:
    struct SPending
    {
        double due = 0.0;
        uint64_t order = 0;
        Task task;
    };

    std::vector<SPending> m_tasks;
    double m_now = 0.0;
    uint64_t m_nextOrder = 0;
};
