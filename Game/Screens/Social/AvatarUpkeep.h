#pragma once

#include "Game/Objects/UI/SocialScrollerItems.h"
#include "Platform/GameCenter/GameCenterInterface.h"

#include <string>
#include <vector>

class CTextureManager;

// Keeps the social lists' player photos on the GPU only while their rows show. Each frame the
// visible rows count one use of their photo's texture; then every photo texture the game service
// knows is loaded when it has uses and is not loaded, and unloaded when it has none and is ready,
// except the shared sheet and the local player's own photo. The use counts start again at 0. So a
// photo scrolled out of view goes on the next frame and comes back when its row shows again.
// Allocates nothing in a frame that changes nothing.
class CAvatarUpkeep
{
public:
    static constexpr const char* SharedSheet = "shared_sheet";

    template <typename Row>
    void Run(CGameCenterInterface* service, CTextureManager* textures, const std::vector<Row*>& rows)
    {
        if (!service || !textures)
            return;
        RegisterVisible(*service, rows);
        UpdateTextures(*service, *textures);
    }

    // Counts one use of the photo texture of every row the list marks visible.
    template <typename Row> static void RegisterVisible(CGameCenterInterface& service, const std::vector<Row*>& rows)
    {
        for (const Row* row : rows)
            if (row && row->inView)
                if (const std::string& name = AvatarTextureName(row->GetAvatar()); !name.empty())
                    service.RegisterAvatarTexture(name);
    }

    // The load and unload pass over the service's photo textures.
    void UpdateTextures(CGameCenterInterface& service, CTextureManager& textures);

    // The texture name of the local player's photo.
    const std::string& LocalAvatarName(const CGameCenterInterface& service);

private:
    std::string m_LocalPlayerId;
    std::string m_LocalAvatarName;
};

// When a social list closes: unloads each row's photo texture but the shared sheet's.
template <typename Row> void UnloadRowAvatars(const std::vector<Row*>& rows)
{
    for (const Row* row : rows)
        if (row)
            UnloadAvatarTexture(row->GetAvatar());
}
void UnloadAvatarTexture(const CSprite* avatar);
