#pragma once

#include "Graphics/Render/FrameArena.h"
#include "Graphics/Render/RenderTypes.h"
#include "Graphics/Render/VertexFormat.h"
#include "Math/Matrix.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <new>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

class CEventManager;
class CTexture;

// One command for the render thread. A draw command's payload lives in the storage of the list
// that holds it; a draw-batch command's batch belongs to the render queue instead. A texture
// command's payload is made on the heap by the sender and released once carried out.
struct SRenderCommand
{
    int32_t type;
    void* payload;
};

// One frame's draw commands in order, with their payloads. Clearing keeps the memory of both for
// the next frame, so steady frames record without allocating. Whoever carries the commands out
// clears the list; a payload is never destroyed, so it holds only trivially destructible data
// (texts and bytes copied into the list's storage rather than owned).
class CRenderCommandList
{
public:
    CRenderCommandList() = default;
    CRenderCommandList(const CRenderCommandList&) = delete;
    CRenderCommandList& operator=(const CRenderCommandList&) = delete;

    // A command with a copy of the payload in the list's storage; returns the copy.
    template <typename Payload> Payload* Add(int32_t type, const Payload& payload)
    {
        static_assert(std::is_trivially_destructible_v<Payload>, "payloads are never destroyed");
        auto* copy = new (m_storage.Allocate(sizeof(Payload), alignof(Payload))) Payload(payload);
        m_commands.push_back({type, copy});
        return copy;
    }
    // A command whose payload (a batch, platform data, or none) the list does not own.
    void AddUnowned(int32_t type, void* payload = nullptr) { m_commands.push_back({type, payload}); }
    // Copies that last as long as the commands, for payloads to point at.
    std::string_view CopyText(std::string_view text);
    const uint8_t* CopyBytes(const void* data, size_t size);

    auto begin() const { return m_commands.begin(); }
    auto end() const { return m_commands.end(); }
    size_t size() const { return m_commands.size(); }
    bool empty() const { return m_commands.empty(); }
    const SRenderCommand& operator[](size_t index) const { return m_commands[index]; }
    const SRenderCommand& at(size_t index) const { return m_commands.at(index); }
    const SRenderCommand& front() const { return m_commands.front(); }
    const SRenderCommand& back() const { return m_commands.back(); }
    const CFrameArena& GetStorage() const { return m_storage; }

    // Drops the commands; the memory stays for the next frame.
    void Clear();
    // Drops the commands and gives the memory back.
    void Release();

private:
    std::vector<SRenderCommand> m_commands;
    CFrameArena m_storage;
};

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
    std::string_view name;
    std::string_view vertexSource;
    std::string_view fragmentSource;
};

struct SSetShaderCommand
{
    size_t shaderId;
};

struct SShaderParameterCommand
{
    size_t shaderId;
    std::string_view name;
    size_t hash; // FNV-1a of the name; 0 looks the parameter up by name
    const uint8_t* data;
    uint32_t size;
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
    std::string_view key; // empty: back to the screen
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

// Release a carried-out (or discarded) texture command's payload according to its type.
void ReleaseTextureCommand(const SRenderCommand& command);
// Releases every command and empties the list.
void ReleaseTextureCommands(tTextureCommandList& commands);
