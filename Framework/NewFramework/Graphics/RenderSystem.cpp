/*
 * Keeps two lists, each behind its own mutex: work waiting for the render thread, and the
 * observers to notify.
 */
#include "Graphics/RenderSystem.h"

#include <algorithm>
#include <mutex>

namespace
{
std::mutex commandLock;
std::vector<std::function<void()>> commands;

std::mutex observerLock;
std::vector<IFrameObserver*> observers;
} // namespace

void RenderSystem::RunOnRenderThread(std::function<void()> command)
{
    std::lock_guard<std::mutex> lock(commandLock);
    commands.push_back(std::move(command));
}

void RenderSystem::ExecuteRenderThreadCommands()
{
    std::vector<std::function<void()>> running;
    {
        std::lock_guard<std::mutex> lock(commandLock);
        running.swap(commands);
    }
    // Runs with the lock released, so a command may queue more work without deadlocking; that work
    // waits for the next call.
    for (auto& command : running)
        command();
}

void RenderSystem::AddFrameObserver(IFrameObserver* observer)
{
    std::lock_guard<std::mutex> lock(observerLock);
    observers.push_back(observer);
}

void RenderSystem::RemoveFrameObserver(IFrameObserver* observer)
{
    std::lock_guard<std::mutex> lock(observerLock);
    std::erase(observers, observer);
}

std::vector<IFrameObserver*> RenderSystem::GetFrameObservers()
{
    std::lock_guard<std::mutex> lock(observerLock);
    // Returns a copy, letting the caller iterate without the lock; later additions and removals do
    // not reach it.
    return observers;
}
