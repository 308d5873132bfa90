/*
 * Steps through a queue of tasks: Start launches the first, later ones start inside IsDone, so the
 * caller must keep polling.
 */
#include "Utilities/Tasks.h"

void CompoundTask::Start()
{
    if (!m_Tasks.empty())
        m_Tasks.front()->Start();
}

bool CompoundTask::IsDone()
{
    while (!m_Tasks.empty())
    {
        if (!m_Tasks.front()->IsDone())
            return false;
        m_Tasks.pop_front();
        if (m_Tasks.empty())
            break;
        m_Tasks.front()->Start();
    }
    return true;
}
