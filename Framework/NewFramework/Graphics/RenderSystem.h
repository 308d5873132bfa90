#pragma once

#include <functional>
#include <vector>

class IFrameObserver;

namespace RenderSystem
{

// Queues work for the render thread; it runs after the frame being recorded has been handed
// over, before the next frame starts.
void RunOnRenderThread(std::function<void()> command);
// Render thread: runs the queued work in order.
void ExecuteRenderThreadCommands();

// Frame observers are called on the render thread around every present.
void AddFrameObserver(IFrameObserver* observer);
void RemoveFrameObserver(IFrameObserver* observer);
std::vector<IFrameObserver*> GetFrameObservers();

} // namespace RenderSystem
