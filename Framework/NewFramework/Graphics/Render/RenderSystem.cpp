/*
 * Turns requests into work for the render thread along three paths. Requests that must keep their
 * place among the draws go through the render manager, texture loads and unloads go straight to
 * the queue's separate texture list, and plain functions wait in a list of their own. That
 * function list and the frame observers each have a mutex, and the texture command target is an
 * atomic pointer, so these can be reached from either thread.
 */
#include "Graphics/Render/RenderSystem.h"

#include "Console/Console.h"
#include "Graphics/Render/RenderManager.h"
#include "Graphics/Render/RenderQueue.h"
#include "Utilities/Logger.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace
{
std::mutex commandLock;
std::vector<std::function<void()>> commands;

std::mutex observerLock;
std::vector<IFrameObserver*> observers;

std::atomic<ITextureCommandTarget*> textureCommandTarget{nullptr};

void PushTextureCommand(eTextureCommand type, const std::string& name)
{
    // The command takes over this heap copy of the name; the queue frees it if the command is
    // replaced or dropped.
    CRenderQueue::GetInstance()->PushTextureCommand({type, new std::string(name)});
}

template <typename Payload> void Push(eRenderCommand type, const Payload& payload)
{
    // Goes through the manager and not directly to the queue, so the open batch is queued first.
    // Otherwise a scissor or state change would also affect sprites recorded before it.
    CRenderManager::GetInstance()->PushCommand(type, payload);
}

void Push(eRenderCommand type)
{
    CRenderManager::GetInstance()->PushCommand(type);
}
} // namespace

namespace render_system_commands
{
void load_texture_f(const CommandArgs& args)
{
    // The count includes the command's own name, so one argument gives 2 and the texture name is
    // argv[1].
    if (args.argc != 2)
    {
        SKY_LOG("load_texture takes 1 argument");
        return;
    }
    RenderSystem::LoadTexture(args.argv[1]);
}

void unload_texture_f(const CommandArgs& args)
{
    if (args.argc != 2)
    {
        SKY_LOG("unload_texture takes 1 argument");
        return;
    }
    RenderSystem::UnloadTexture(args.argv[1]);
}

ConsoleCommand loadTexture("load_texture", "Loads a texture into memory.", load_texture_f);
ConsoleCommand unloadTexture("unload_texture", "Unloads a texture into memory.", unload_texture_f);
} // namespace render_system_commands

void RenderSystem::LoadTexture(const std::string& name)
{
    PushTextureCommand(TC_LOAD_TEXTURE, name);
}

void RenderSystem::UnloadTexture(const std::string& name)
{
    PushTextureCommand(TC_UNLOAD_TEXTURE, name);
}

void RenderSystem::PushScissor(float x, float y, float w, float h)
{
    Push(RC_PUSH_SCISSOR, SScissorCommand{x, y, w, h, false});
}

void RenderSystem::PopScissor()
{
    Push(RC_POP_SCISSOR);
}

void RenderSystem::RecreateBuffers()
{
    Push(RC_RECREATE_BUFFERS);
}

void RenderSystem::SetRenderState(int32_t state, uint32_t value)
{
    Push(RC_TOGGLE_STATE, SToggleStateCommand{state, value});
}

void RenderSystem::AddShader(std::string_view name, std::string_view vertexSource,
                             std::string_view fragmentSource)
{
    // The command holds only views, and it is read a frame later, when the caller's strings may be
    // gone. The copies live in the same recording queue as the command.
    CRenderQueue& queue = *CRenderQueue::GetInstance();
    Push(RC_ADD_SHADER, SAddShaderCommand{queue.CopyText(name), queue.CopyText(vertexSource),
                                          queue.CopyText(fragmentSource)});
}

void RenderSystem::SetShaderParameter(size_t shaderId, std::string_view name, const void* data, uint32_t size,
                                      uint32_t offset)
{
    CRenderQueue& queue = *CRenderQueue::GetInstance();
    const uint8_t* copy = queue.CopyBytes(data, size);
    // When there is no copy the size is sent as 0, so that a null pointer never comes with a
    // length to read.
    Push(RC_SET_SHADER_PARAMETER,
         SShaderParameterCommand{shaderId, queue.CopyText(name), 0, copy, copy ? size : 0, offset});
}

void RenderSystem::RunOnRenderThread(std::function<void()> command)
{
    std::lock_guard<std::mutex> lock(commandLock);
    commands.push_back(std::move(command));
}

void RenderSystem::ExecuteRenderThreadCommands()
{
    // The list is swapped out under the lock and run without it. A command can therefore call
    // RunOnRenderThread itself without deadlocking; what it adds waits for the next call.
    std::vector<std::function<void()>> running;
    {
        std::lock_guard<std::mutex> lock(commandLock);
        running.swap(commands);
    }
    for (auto& command : running)
        command();
}

void RenderSystem::SetTextureCommandTarget(ITextureCommandTarget* target)
{
    textureCommandTarget = target;
}

ITextureCommandTarget* RenderSystem::GetTextureCommandTarget()
{
    return textureCommandTarget;
}

void RenderSystem::AddFrameObserver(IFrameObserver* observer)
{
    std::lock_guard<std::mutex> lock(observerLock);
    observers.push_back(observer);
}

void RenderSystem::RemoveFrameObserver(IFrameObserver* observer)
{
    std::lock_guard<std::mutex> lock(observerLock);
    // Adding does not check for duplicates, so an observer added twice is listed twice; this
    // removes all its entries at once.
    std::erase(observers, observer);
}

std::vector<IFrameObserver*> RenderSystem::GetFrameObservers()
{
    std::lock_guard<std::mutex> lock(observerLock);
    // Returns a copy made under the lock, so the caller can go through it unlocked while observers
    // are added or removed; such changes show in the next copy.
    return observers;
}
