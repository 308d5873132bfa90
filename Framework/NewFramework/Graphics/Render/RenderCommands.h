#pragma once

#include "Graphics/Render/RenderTypes.h"
#include "Graphics/Render/VertexFormat.h"
#include "Math/Matrix.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class CEventManager;
class CTexture;

// One command for the render thread. The payload is made on the heap by the sender and owned by
// the command until the render thread has carried it out and released it; a draw-batch
// command's batch belongs to the render queue instead.
struct SRenderCommand
{
    int32_t type;
    void* payload;
};

using tRenderQueue = std::deque<SRenderCommand>;
using tTextureCommandList = std::vector<SRenderCommand>;

// Payloads of the draw commands (eRenderCommand).
struct SBindTextureCommand
{
    CTexture* texture;
    uint32_t unit;
};

struct SScissorCommand
{
    float x, y, w, h;
    bool renderTargetCoordinates;
};

struct SToggleStateCommand
{
    int32_t state;
    uint32_t value;
};

struct SAddShaderCommand
{
    std::string name;
    std::string vertexSource;
    std::string fragmentSource;
};

struct SSetShaderCommand
{
    size_t shaderId;
};

struct SShaderParameterCommand
{
    size_t shaderId;
    std::string name;
    size_t hash; // FNV-1a of the name; 0 looks the parameter up by name
    std::vector<uint8_t> data;
    uint32_t offset;
};

struct SViewRectCommand
{
    float x0, x1, y0, y1;
    bool restore;
};

struct SProjectionCommand
{
    CMatrix projection;
};

struct SRenderTargetCommand
{
    std::string key; // empty: back to the screen
    CVec2 offset;
    float scale;
    bool clear;
};

struct SRenewBufferCommand
{
    uint32_t* buffer; // the sender's buffer name, rewritten on the render thread
    bool create;
};

struct SBindBufferCommand
{
    eBufferTarget target;
    uint32_t buffer;
};

// Buffer data and create-buffer commands. The data stays the sender's; events, when a
// manager is given, are queued on it for the main thread.
struct SBufferDataCommand
{
    uint32_t senderId;
    eBufferTarget target;
    uint32_t size;
    const void* data;
    eDataUsage usage;
    CEventManager* events;
};

struct SDrawBuffersCommand
{
    eRenderPrimitive primitive;
    const SVertexElement* format;
    uint32_t vertexBuffer;
    uint32_t indexBuffer;
    uint32_t indexCount;
    uint32_t indexOffset;
};

// Payloads of the texture commands (eTextureCommand). Load and unload carry a std::string name,
// delete-framebuffer a std::string key, create-empty and data-updated a CTexture that stays the
// texture manager's.
struct SSubImageCommand
{
    CTexture* texture;
    uint32_t x, y, width, height;
    ePixelDataFormat format;
    ePixelDataType type;
    void* data; // malloc'd
    bool freeData;
};

struct SFrameBufferSetup
{
    std::string key;
    CTexture* texture;
    bool depthStencil;
};

// Release a carried-out (or discarded) command's payload according to its type.
void ReleaseRenderCommand(const SRenderCommand& command);
void ReleaseTextureCommand(const SRenderCommand& command);
// Releases every command and empties the queue.
void ReleaseRenderCommands(tRenderQueue& queue);
void ReleaseTextureCommands(tTextureCommandList& commands);
