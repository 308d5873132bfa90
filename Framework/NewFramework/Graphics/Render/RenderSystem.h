#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CTexture;
class IFrameObserver;
class ITextureCommandTarget;

// The render work the main thread asks for. Each request becomes a command of the render queue
// (after the batch being filled, so that order is kept) and is carried out by the render thread
// in the next frame. Call them on the main thread: inside its frame, or between frames (start-up,
// a wait for loads), while the render thread works only on the other buffer.
namespace RenderSystem
{

// Texture loads and unloads by name, carried out between frames; a load and an unload of the
// same name in one frame leave only the later one.
void LoadTexture(const std::string& name);
void UnloadTexture(const std::string& name);

// Textures reach the render layer only through the render manager's state, which batches every
// draw: a direct request to bind is accepted and ignored.
inline void BindTexture(CTexture* texture, uint32_t unit) {}

// Clipping in screen points; nested rectangles intersect.
void PushScissor(float x, float y, float w, float h);
void PopScissor();
// The view's drawable changed size: the render thread rebuilds its buffers.
void RecreateBuffers();
// A toggle state (eRenderState) with its value.
void SetRenderState(int32_t state, uint32_t value);
// Adds a shader program from sources; with both sources empty the program is read from
// "Assets/Shaders/<name>.vert" and ".frag".
void AddShader(std::string_view name, std::string_view vertexSource = {},
               std::string_view fragmentSource = {});
// Copies size bytes into the named uniform of a program at a byte offset.
void SetShaderParameter(size_t shaderId, std::string_view name, const void* data, uint32_t size,
                        uint32_t offset = 0);

// Queues work for the render thread; it runs after the frame being recorded has been handed
// over, before the next frame starts.
void RunOnRenderThread(std::function<void()> command);
// Render thread: runs the queued work in order.
void ExecuteRenderThreadCommands();

// The receiver of texture commands (the texture manager); null until one registers. Without
// one, texture commands wait in their list.
void SetTextureCommandTarget(ITextureCommandTarget* target);
ITextureCommandTarget* GetTextureCommandTarget();

// Frame observers are called on the render thread around every present.
void AddFrameObserver(IFrameObserver* observer);
void RemoveFrameObserver(IFrameObserver* observer);
std::vector<IFrameObserver*> GetFrameObservers();

} // namespace RenderSystem
