#include "Graphics/Render/RenderCommands.h"

#include <cstdlib>

void ReleaseRenderCommand(const SRenderCommand& command)
{
    void* p = command.payload;
    switch (command.type)
    {
    case RC_BIND_TEXTURE:
        delete static_cast<SBindTextureCommand*>(p);
        break;
    case RC_PUSH_SCISSOR:
        delete static_cast<SScissorCommand*>(p);
        break;
    case RC_PLATFORM_FLAG:
        delete static_cast<uint8_t*>(p);
        break;
    case RC_TOGGLE_STATE:
        delete static_cast<SToggleStateCommand*>(p);
        break;
    case RC_ADD_SHADER:
        delete static_cast<SAddShaderCommand*>(p);
        break;
    case RC_SET_SHADER:
        delete static_cast<SSetShaderCommand*>(p);
        break;
    case RC_SET_SHADER_PARAMETER:
        delete static_cast<SShaderParameterCommand*>(p);
        break;
    case RC_SET_VIEW_RECT:
        delete static_cast<SViewRectCommand*>(p);
        break;
    case RC_SET_PROJECTION:
        delete static_cast<SProjectionCommand*>(p);
        break;
    case RC_SET_RENDER_TARGET:
        delete static_cast<SRenderTargetCommand*>(p);
        break;
    case RC_RENEW_BUFFER:
        delete static_cast<SRenewBufferCommand*>(p);
        break;
    case RC_BIND_BUFFER:
        delete static_cast<SBindBufferCommand*>(p);
        break;
    case RC_BUFFER_DATA:
    case RC_CREATE_BUFFER:
        delete static_cast<SBufferDataCommand*>(p);
        break;
    case RC_DRAW_BUFFERS:
        delete static_cast<SDrawBuffersCommand*>(p);
        break;
    default:
        // A draw command's batch is the queue's; pops, recreate and push projection carry
        // nothing; platform data belongs to the platform hook that receives it.
        break;
    }
}

void ReleaseTextureCommand(const SRenderCommand& command)
{
    void* p = command.payload;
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

void ReleaseRenderCommands(tRenderQueue& queue)
{
    for (const SRenderCommand& command : queue)
        ReleaseRenderCommand(command);
    queue.clear();
}

void ReleaseTextureCommands(tTextureCommandList& commands)
{
    for (const SRenderCommand& command : commands)
        ReleaseTextureCommand(command);
    commands.clear();
}
