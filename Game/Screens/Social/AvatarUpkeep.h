#pragma once

#include "Game/Objects/UI/SocialScrollerItems.h"
#include "Graphics/Management/Texture.h"
#include "Platform/GameCenter/GameCenterInterface.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class CTextureManager;

// Keeps the social lists' player photos on the GPU only while their rows show. Each frame the
// visible rows count one use of their photo's texture; then every photo texture the game service
// knows is loaded when it has uses and is not loaded, and unloaded when it has none and is ready,
// except the shared sheet and the local player's own photo. The use counts start again at 0. So a
// photo scrolled out of view goes on the next frame and comes back when its row shows again.
//
// The service's use table only grows, and its entries never move: the upkeep keeps their textures
// and counters beside them, and each row's, so that a frame that changes nothing looks nothing up
// by name and allocates nothing.
class CAvatarUpkeep
{
public:
    static constexpr const char* SharedSheet = "shared_sheet";

    template <typename Row>
    void Run(CGameCenterInterface* service, CTextureManager* textures, const std::vector<Row*>& rows)
    {
        if (!service || !textures)
            return;
        const std::string& local = LocalAvatarName(*service);
        Refresh(*service, *textures);
        if (m_RowUses.size() < rows.size())
            m_RowUses.resize(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i] && rows[i]->inView)
            {
                const CTexture* texture = AvatarTexture(rows[i]->GetAvatar());
                SRowUse& use = m_RowUses[i];
                if (texture && texture == use.texture)
                    ++*use.uses;
                else if (texture)
                    CountUse(*service, *texture, use);
            }
        UpdateTextures(*textures, local);
    }

    // The texture name of the local player's photo.
    const std::string& LocalAvatarName(const CGameCenterInterface& service);

private:
    // A row's photo and its counter in the service's table.
    struct SRowUse
    {
        const CTexture* texture = nullptr;
        int32_t* uses = nullptr;
    };

    // Rebuilds the kept entries when the table or the texture manager is another or has grown.
    void Refresh(CGameCenterInterface& service, CTextureManager& textures);
    // A row whose photo the upkeep has not seen on it before.
    void CountUse(CGameCenterInterface& service, const CTexture& texture, SRowUse& row);
    void UpdateTextures(CTextureManager& textures, const std::string& local);

    std::string m_LocalPlayerId;
    std::string m_LocalAvatarName;
    std::map<std::string, int32_t>* m_pTable = nullptr;
    size_t m_TableSize = 0;
    uint64_t m_TexturesSerial = 0;
    // The table's entries in order, with their textures (null while the texture manager has none).
    std::vector<std::pair<const std::string*, int32_t*>> m_Entries;
    std::vector<CTexture*> m_Textures;
    std::vector<eTextureLoadState> m_States;
    // The entries' counters by texture, for rows seen for the first time.
    std::vector<std::pair<const CTexture*, int32_t*>> m_ByTexture;
    std::vector<SRowUse> m_RowUses;
};

// When a social list closes: unloads each row's photo texture but the shared sheet's.
template <typename Row> void UnloadRowAvatars(const std::vector<Row*>& rows)
{
    for (const Row* row : rows)
        if (row)
            UnloadAvatarTexture(row->GetAvatar());
}
void UnloadAvatarTexture(const CSprite* avatar);
