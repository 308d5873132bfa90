#pragma once

#include "Game/Objects/UI/SocialScrollerItems.h"
#include "Graphics/Management/Texture.h"
#include "Platform/GameCenter/GameCenterInterface.h"

#include <cstdint>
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
// The upkeep keeps the service's entries' textures beside the table's counts, and each row's
// counter, until the table or the texture manager is another or has grown, so that a frame that
// changes nothing looks nothing up by name and allocates nothing. It keeps their load states too,
// and reads them again only after some texture's state was written.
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
                    CountUse(*texture, use);
            }
        RegisterNewNames(*service, *textures);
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
    void CountUse(const CTexture& texture, SRowUse& row);
    // Adds the uses of photos the table did not hold to it, after the rows, since adding moves
    // the counters; then keeps the grown table.
    void RegisterNewNames(CGameCenterInterface& service, CTextureManager& textures);
    void UpdateTextures(CTextureManager& textures, const std::string& local);
    // Fills m_Actions from this frame's counts and states and resets the counts; whether any
    // entry acts.
    bool DecideActions();
    void Act();
    // Entries whose texture the texture manager has registered since they were kept.
    void FindLateTextures(CTextureManager& textures);
    // Marks which entries the texture manager knows and which are never unloaded: the shared
    // sheet and the local player's photo.
    void MarkEntries(const std::string& local);

    enum : int32_t
    {
        EntryKnown = 1,
        EntryKept = 2,
        ActionLoad = 1,
        ActionUnload = 2,
    };

    std::string m_LocalPlayerId;
    std::string m_LocalAvatarName;
    CAvatarTextureUses* m_pTable = nullptr;
    size_t m_TableSize = 0;
    uint64_t m_TexturesSerial = 0;
    // By entry of the table, in its order: the texture (null while the texture manager has
    // none), its state this frame, its Entry flags (for m_KeptLocal's photo) and this frame's
    // Action, if any.
    std::vector<CTexture*> m_Textures;
    std::vector<eTextureLoadState> m_States;
    // CTextureLoadState::Writes() when m_States was read; NoStatesRead when the entries changed
    // since.
    static constexpr uint64_t NoStatesRead = ~uint64_t{0};
    uint64_t m_StatesReadAt = NoStatesRead;
    std::vector<int32_t> m_Flags;
    std::vector<int32_t> m_Actions;
    std::string m_KeptLocal;
    // The entries' counters by texture, for rows seen for the first time.
    std::vector<std::pair<const CTexture*, int32_t*>> m_ByTexture;
    std::vector<SRowUse> m_RowUses;
    // This frame's uses of photos the table does not hold yet, one name per use.
    std::vector<const std::string*> m_NewNames;
};

// When a social list closes: unloads each row's photo texture but the shared sheet's.
template <typename Row> void UnloadRowAvatars(const std::vector<Row*>& rows)
{
    for (const Row* row : rows)
        if (row)
            UnloadAvatarTexture(row->GetAvatar());
}
void UnloadAvatarTexture(const CSprite* avatar);
