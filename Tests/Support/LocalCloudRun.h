#pragma once

#include "Platform/Linux/LocalCloudSave.h"
#include "Platform/MainThreadQueue.h"

// Runs the queue's tasks, and those they post in turn, until none is left.
inline void RunQueueDry(CMainThreadQueue& queue)
{
    for (int round = 0; round < 100 && queue.GetPendingCount() > 0; ++round)
        queue.RunDue(queue.GetTime() + 1.0);
}

// The cloud's next update (5 s on), then what it posted: the search, the open or the save, each
// with its completion.
inline void RunCloudUpdate(CLocalCloudSave& cloud, CMainThreadQueue& queue)
{
    cloud.Process(CLocalCloudSave::UpdateInterval + 0.1f);
    RunQueueDry(queue);
}

// The cloud named "CloudSave" as the game names it, its check over and its first update run: the
// document found is open (or, none or several found, left to the next save), as after the game's
// first seconds.
inline void StartCloud(CLocalCloudSave& cloud, CMainThreadQueue& queue, void* context = nullptr)
{
    cloud.Init("CloudSave", context);
    cloud.FinishCheck();
    RunCloudUpdate(cloud, queue);
}
