#include "Game/Screens/Social/AvatarUpkeep.h"

#include "Graphics/Management/Texture.h"
#include "Graphics/Management/TextureManager.h"
#include "Graphics/Render/RenderSystem.h"
#include "Platform/GameCenter/GameCenterManager.h"

#include <array>
#include <span>

const std::string& CAvatarUpkeep::LocalAvatarName(const CGameCenterInterface& service)
{
    const SPlayerInfo local = service.GetLocalPlayerInfo();
    if (local.playerId != m_LocalPlayerId || m_LocalAvatarName.empty())
    {
        m_LocalPlayerId = local.playerId;
        m_LocalAvatarName = CGameCenterManager::PhotoTextureName(local.playerId);
    }
    return m_LocalAvatarName;
}

void CAvatarUpkeep::UpdateTextures(CGameCenterInterface& service, CTextureManager& textures)
{
    const std::string& local = LocalAvatarName(service);
    for (auto& [name, uses] : service.GetAvatarTextures())
    {
        CTexture* texture = textures.GetTexture(name);
        if (!texture)
            continue;
        std::array<CTexture* const, 1> one{texture};
        std::array<eTextureLoadState, 1> state{};
        textures.GetTextureStates(one, state);
        if (uses != 0)
        {
            if (state[0] == TEXTURE_STATE_NONE || state[0] == TEXTURE_STATE_CANCELLED)
                RenderSystem::LoadTexture(name);
            uses = 0;
        }
        else if (state[0] == TEXTURE_STATE_READY && name != SharedSheet && name != local)
            RenderSystem::UnloadTexture(name);
    }
}

void UnloadAvatarTexture(const CSprite* avatar)
{
    const std::string& name = AvatarTextureName(avatar);
    if (!name.empty() && name != CAvatarUpkeep::SharedSheet)
        RenderSystem::UnloadTexture(name);
}
