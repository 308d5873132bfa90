/*
 * Copies payload data into a command list's arena and frees the heap payloads of texture commands.
 * Draw payloads need no destruction, so Clear just drops the commands and rewinds the arena; a
 * texture payload must go through ReleaseTextureCommand exactly once.
 */
#include "Graphics/Render/RenderCommands.h"

#include <cstdlib>
#include <cstring>

std::string_view CRenderCommandList::CopyText(std::string_view text)
{
    if (text.empty())
        return {};
    auto* copy = static_cast<char*>(m_storage.Allocate(text.size(), 1));
    std::memcpy(copy, text.data(), text.size());
    return {copy, text.size()};
}

const uint8_t* CRenderCommandList::CopyBytes(const void* data, size_t size)
{
    if (!data || !size)
        return nullptr;
    auto* copy = static_cast<uint8_t*>(m_storage.Allocate(size, alignof(std::max_align_t)));
    std::memcpy(copy, data, size);
    return copy;
}

void CRenderCommandList::Clear()
{
    // Payloads and copied texts share the arena, so pointers to them must not be used after this.
    m_commands.clear();
    m_storage.Rewind();
}

void CRenderCommandList::Release()
{
    m_commands = {};
    m_storage.Release();
}

void ReleaseTextureCommand(const SRenderCommand& command)
{
    void* p = command.payload;
    // The type alone tells what the void pointer really is; a mismatch would delete the wrong
    // type.
    switch (command.type)
    {
    case TC_LOAD_TEXTURE:
    case TC_UNLOAD_TEXTURE:
    case TC_DELETE_FRAMEBUFFER:
        delete static_cast<std::string*>(p);
        break;
    case TC_SUB_IMAGE_UPDATE:
    {
        auto* update = static_cast<SSubImageCommand*>(p);
        if (update->freeData)
            std::free(update->data);
        delete update;
        break;
    }
    case TC_CREATE_FRAMEBUFFER:
        delete static_cast<SFrameBufferSetup*>(p);
        break;
    default:
        // Create-empty and data-updated carry a texture the texture manager owns.
        break;
    }
}

void ReleaseTextureCommands(tTextureCommandList& commands)
{
    for (const SRenderCommand& command : commands)
        ReleaseTextureCommand(command);
    commands.clear();
}
