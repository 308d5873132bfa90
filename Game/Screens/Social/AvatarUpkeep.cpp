#include "Game/Screens/Social/AvatarUpkeep.h"

#include "Graphics/Management/TextureManager.h"
#include "Graphics/Render/RenderSystem.h"
#include "Platform/GameCenter/GameCenterManager.h"

#include <algorithm>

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

void CAvatarUpkeep::Refresh(CGameCenterInterface& service, CTextureManager& textures)
{
    std::map<std::string, int32_t>& table = service.GetAvatarTextures();
    if (&table == m_pTable && table.size() == m_TableSize && textures.GetSerial() == m_TexturesSerial)
        return;
    m_pTable = &table;
    m_TableSize = table.size();
    m_TexturesSerial = textures.GetSerial();
    m_Entries.clear();
    m_Textures.clear();
    m_ByTexture.clear();
    m_RowUses.clear();
    for (auto& [name, uses] : table)
    {
        CTexture* texture = textures.GetTexture(name);
        m_Entries.emplace_back(&name, &uses);
        m_Textures.push_back(texture);
        if (texture)
            m_ByTexture.emplace_back(texture, &uses);
    }
    m_States.assign(m_Entries.size(), TEXTURE_STATE_NONE);
    std::sort(m_ByTexture.begin(), m_ByTexture.end());
}

void CAvatarUpkeep::CountUse(CGameCenterInterface& service, const CTexture& texture, SRowUse& row)
{
    const auto found = std::lower_bound(m_ByTexture.begin(), m_ByTexture.end(),
                                        std::pair<const CTexture*, int32_t*>(&texture, nullptr));
    if (found != m_ByTexture.end() && found->first == &texture)
    {
        row = {&texture, found->second};
        ++*row.uses;
    }
    else
    {
        // A photo the table does not hold yet: it joins it, and the next frame keeps it too.
        row = {};
        service.RegisterAvatarTexture(texture.m_name);
    }
}

void CAvatarUpkeep::UpdateTextures(CTextureManager& textures, const std::string& local)
{
    if (m_ByTexture.size() < m_Textures.size())
        for (size_t i = 0; i < m_Textures.size(); ++i)
            if (!m_Textures[i])
                m_Textures[i] = textures.GetTexture(*m_Entries[i].first);
    textures.GetTextureStates(m_Textures, m_States);
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        if (!m_Textures[i])
            continue;
        const std::string& name = *m_Entries[i].first;
        int32_t& uses = *m_Entries[i].second;
        if (uses != 0)
        {
            if (m_States[i] == TEXTURE_STATE_NONE || m_States[i] == TEXTURE_STATE_CANCELLED)
                RenderSystem::LoadTexture(name);
            uses = 0;
        }
        else if (m_States[i] == TEXTURE_STATE_READY && name != SharedSheet && name != local)
            RenderSystem::UnloadTexture(name);
    }
}

void UnloadAvatarTexture(const CSprite* avatar)
{
    const std::string& name = AvatarTextureName(avatar);
    if (!name.empty() && name != CAvatarUpkeep::SharedSheet)
        RenderSystem::UnloadTexture(name);
}
