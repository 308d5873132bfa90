/*
 * Matches photo textures to the rows on show by counting uses in a table that belongs to the game
 * service. Each run goes in a fixed order: refresh the kept entries, count the rows, register
 * unknown photos, then load or unload. The kept counters are raw pointers into that table, so
 * Refresh has to come before the counting and again after registering. Cleared flags and
 * NoStatesRead are how one step makes a later one redo its work.
 */
#include "Game/Screens/Social/AvatarUpkeep.h"

#include "Graphics/Management/TextureManager.h"
#include "Graphics/Render/RenderSystem.h"
#include "Platform/GameCenter/GameCenterManager.h"

#include <algorithm>

const std::string& CAvatarUpkeep::LocalAvatarName(const CGameCenterInterface& service)
{
    const SPlayerInfo local = service.GetLocalPlayerInfo();
    // Run holds the returned reference until its end, so nothing later in a run may change the
    // member.
    if (local.playerId != m_LocalPlayerId || m_LocalAvatarName.empty())
    {
        m_LocalPlayerId = local.playerId;
        m_LocalAvatarName = CGameCenterManager::PhotoTextureName(local.playerId);
    }
    return m_LocalAvatarName;
}

void CAvatarUpkeep::Refresh(CGameCenterInterface& service, CTextureManager& textures)
{
    CAvatarTextureUses& table = service.GetAvatarTextures();
    // A grown table may have moved its counters, which would leave the pointers in m_ByTexture and
    // m_RowUses dangling, so everything kept is dropped together.
    if (&table == m_pTable && table.Size() == m_TableSize && textures.GetSerial() == m_TexturesSerial)
        return;
    m_pTable = &table;
    m_TableSize = table.Size();
    m_TexturesSerial = textures.GetSerial();
    m_Textures.clear();
    m_ByTexture.clear();
    m_RowUses.clear();
    const std::span<int32_t> counts = table.GetCounts();
    for (size_t i = 0; i < m_TableSize; ++i)
    {
        CTexture* texture = textures.GetTexture(table.GetNames()[i]);
        m_Textures.push_back(texture);
        if (texture)
            m_ByTexture.emplace_back(texture, &counts[i]);
    }
    m_States.assign(m_TableSize, TEXTURE_STATE_NONE);
    m_StatesReadAt = NoStatesRead;
    m_Flags.clear();
    std::sort(m_ByTexture.begin(), m_ByTexture.end());
}

void CAvatarUpkeep::CountUse(const CTexture& texture, SRowUse& row)
{
    // Pairs compare by texture first, so the null counter only breaks ties and the search lands on
    // this texture's first entry, if it has one.
    const auto found = std::lower_bound(m_ByTexture.begin(), m_ByTexture.end(),
                                        std::pair<const CTexture*, int32_t*>(&texture, nullptr));
    if (found != m_ByTexture.end() && found->first == &texture)
    {
        row = {&texture, found->second};
        ++*row.uses;
    }
    else
    {
        // The row gets no counter yet, so the next frame comes here again and finds the entry once
        // the photo is registered.
        row = {};
        m_NewNames.push_back(&texture.m_name);
    }
}

void CAvatarUpkeep::RegisterNewNames(CGameCenterInterface& service, CTextureManager& textures)
{
    if (m_NewNames.empty())
        return;
    for (const std::string* name : m_NewNames)
        service.RegisterAvatarTexture(*name);
    m_NewNames.clear();
    Refresh(service, textures);
}

void CAvatarUpkeep::UpdateTextures(CTextureManager& textures, const std::string& local)
{
    if (m_ByTexture.size() < m_Textures.size())
        FindLateTextures(textures);
    if (m_Flags.size() != m_Textures.size() || local != m_KeptLocal)
        MarkEntries(local);
    // Counted before the states are read, so a write that lands while they are read is read
    // again next frame.
    const uint64_t writes = CTextureLoadState::Writes();
    if (writes != m_StatesReadAt)
    {
        textures.GetTextureStates(m_Textures, m_States);
        m_StatesReadAt = writes;
    }
    if (DecideActions())
        Act();
}

bool CAvatarUpkeep::DecideActions()
{
    // One pass without branches over the table's arrays: its name order mixes used and unused
    // photos, and a frame at rest acts on none of them.
    const size_t size = m_Flags.size();
    int32_t* counts = m_pTable->GetCounts().data();
    const eTextureLoadState* states = m_States.data();
    const int32_t* flags = m_Flags.data();
    int32_t* actions = m_Actions.data();
    int32_t any = 0;
    for (size_t i = 0; i < size; ++i)
    {
        const int32_t known = flags[i] & EntryKnown;
        // Brought to 0 or 1, since EntryKept is 2 and the ^ 1 below flips only the lowest bit.
        const int32_t kept = (flags[i] & EntryKept) != 0;
        const int32_t used = counts[i] != 0;
        const eTextureLoadState state = states[i];
        // A used photo in the cancelled state gives load 1 and unload 0, so action 1; an unused
        // one that is ready and not kept gives 0 and 1, so action 2. Both are never 1, since used
        // decides between them.
        const int32_t load = used & ((state == TEXTURE_STATE_NONE) | (state == TEXTURE_STATE_CANCELLED));
        const int32_t unload = (used ^ 1) & (kept ^ 1) & (state == TEXTURE_STATE_READY);
        // Only entries the texture manager knows act and start again at 0.
        actions[i] = (load * ActionLoad | unload * ActionUnload) & -known;
        // For a known entry known - 1 is 0 and clears the count; for an unknown one it is -1, all
        // bits set, and leaves the count as it is until the texture is found.
        counts[i] &= known - 1;
        any |= actions[i];
    }
    return any != 0;
}

void CAvatarUpkeep::Act()
{
    const std::vector<std::string>& names = m_pTable->GetNames();
    for (size_t i = 0; i < m_Actions.size(); ++i)
        if (m_Actions[i] == ActionLoad)
            RenderSystem::LoadTexture(names[i]);
        else if (m_Actions[i] == ActionUnload)
            RenderSystem::UnloadTexture(names[i]);
}

void CAvatarUpkeep::FindLateTextures(CTextureManager& textures)
{
    const std::span<int32_t> counts = m_pTable->GetCounts();
    const size_t known = m_ByTexture.size();
    for (size_t i = 0; i < m_Textures.size(); ++i)
        if (!m_Textures[i] && (m_Textures[i] = textures.GetTexture(m_pTable->GetNames()[i])))
            m_ByTexture.emplace_back(m_Textures[i], &counts[i]);
    if (m_ByTexture.size() == known)
        return;
    // CountUse needs the order for its binary search. The states and flags are then dropped
    // because the entries just found had neither a state read nor EntryKnown set.
    std::sort(m_ByTexture.begin(), m_ByTexture.end());
    m_StatesReadAt = NoStatesRead;
    m_Flags.clear();
}

void CAvatarUpkeep::MarkEntries(const std::string& local)
{
    const std::vector<std::string>& names = m_pTable->GetNames();
    m_KeptLocal = local;
    m_Flags.resize(names.size());
    m_Actions.resize(names.size());
    for (size_t i = 0; i < names.size(); ++i)
    {
        const bool kept = names[i] == SharedSheet || names[i] == local;
        m_Flags[i] = (m_Textures[i] ? EntryKnown : 0) | (kept ? EntryKept : 0);
    }
}

void UnloadAvatarTexture(const CSprite* avatar)
{
    // Goes by the name alone and does not look at the use counts.
    const std::string& name = AvatarTextureName(avatar);
    if (!name.empty() && name != CAvatarUpkeep::SharedSheet)
        RenderSystem::UnloadTexture(name);
}
