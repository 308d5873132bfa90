/*
 * Holds the state of one running game, filled from the screen's packet and the game setup and then
 * changed as cash and inventory move. SetupFromPacket takes over the options, has the event
 * records rebuilt, and applies the setup last. AddMoney and RemoveMoney change the cash and
 * announce the balance through SendEvent. Lookups through the system pointers test for null, so a
 * profile without them still keeps cash and inventory but sends no events.
 */
#include "Game/Profile/GameProfile.h"

#include "Events/EventManager.h"
#include "Game/Factories/GameSetupFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/TrackList.h"
#include "Game/Managers/RotatingEvents.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/ProfileEvents.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/GameScreenPacket.h"

#include <algorithm>
#include <cmath>

CGameProfile::CGameProfile(CGameSystemPointers* systemPointers, int32_t localPlayerIndex)
    : m_pSystemPointers(systemPointers), m_LocalPlayerIndex(localPlayerIndex)
{
}

void CGameProfile::SetupFromPacket(const SGameScreenPacket& packet, const SGameSetup* setup)
{
    m_GameType = packet.gameType;
    m_Mode = packet.gameMode;
    m_Difficulty = packet.difficulty;
    // A packet without a tower mask stores 0, which stands for no restriction.
    m_AllowedTowers = packet.allowedTowers.value_or(0);
    m_MissionId = packet.missionId;
    m_MissionLocId = packet.missionLocId;
    m_FastTrackEnabled = packet.fastTrackEnabled;
    m_ReverseEnabled = packet.reverseEnabled;
    m_ClassicEnabled = packet.classicEnabled;
    m_Mastery = packet.masteryEnabled;
    m_MasteryLevel = packet.masteryLevel;
    m_CollectibleEventID = packet.collectibleEventId;
    m_CollectibleReward = packet.collectibleReward;
    m_CollectibleStartDay = packet.collectibleStartDay;
    // The former hunt is replaced whole, so no field of an earlier game survives. Without
    // additional rules the text stays empty.
    m_Hunt = {.EventID = packet.puffetHuntEventId,
              .Type = packet.puffetHuntType,
              .Round = packet.puffetHuntRound,
              .Index = packet.puffetHuntIndex,
              .MMAward = packet.puffetHuntMMAward,
              .MMRangeX = packet.puffetHuntMMRangeX,
              .MMRangeY = packet.puffetHuntMMRangeY,
              .AgentAward = packet.puffetHuntAgentAward,
              .RespawnTime = packet.puffetHuntRespawnTime,
              .RulesStr = packet.additionalRules.empty() ? std::string()
                                                         : json_spirit::write(packet.additionalRules)};
    // The event managers fill in the cycles' data; the record names them so a save does.
    m_PreferredZedezoInfo =
        CPreferredZedezoInfo(packet.preferredZedezoEventId, packet.preferredZedezoEventCycle);
    m_ZedezoTeamInfo = CZedezoTeamInfo(packet.zedezoTeamEventId, packet.zedezoTeamEventCycle);
    m_TheCrucibleInfo = CTheCrucibleInfo(packet.theCrucibleEventId, packet.theCrucibleEventCycle);
    m_MixNMatchInfo = CMixNMatchInfo(packet.mixNMatchEventId, packet.mixNMatchEventCycle);
    // Comes after the four records got their ids and cycles; assigning one of them later would
    // throw away what was filled in.
    RotatingEvents::RebuildRecords(*this, m_pSystemPointers);
    m_LocalPlayerIndex = packet.localPlayerIndex;
    m_IsCoop = packet.isCoop;
    m_PartnerName = packet.allyName;
    m_AllyCash = static_cast<float>(packet.allyCash);
    // Every game starts with the partner undecided: a vote of the game before is over.
    m_AllyFreeplayDecision = 0;
    m_PartnerLoadout = {packet.allySpecialties, packet.allySpecialtyLevels, packet.allySkins,
                        packet.allyLabItems,    packet.allyLabXP,           packet.allyItemFlags};

    const CMap* map = m_pSystemPointers ? m_pSystemPointers->m_pMap : nullptr;
    // Settled before the track search below, which looks the difficulty up by this name.
    m_MapName = map ? map->GetName() : packet.mapName;
    // Reset first, so a map the track list does not hold ends with 0 and not with the class of an
    // earlier game.
    m_MapDifficultyClass = 0;
    if (const CTrackList* tracks = m_pSystemPointers ? m_pSystemPointers->m_pTrackList : nullptr)
        for (const auto& [id, track] : tracks->Tracks)
            if (id == m_MapName)
                m_MapDifficultyClass = track.Difficulty;

    // Without a setup the lives, cash, round and inventory keep the values they had.
    if (!setup)
        return;
    m_Health = setup->Health;
    m_Cash = setup->Money;
    m_CurrentRound = setup->StartRound;
    m_Inventory.clear();
    // Amounts of the same type add up: entries of 2 and 3 give 5. Entries without a type or with
    // an amount of 0 or less are dropped.
    for (const SInventoryEntry& entry : setup->Inventory)
        if (entry.TowerType != 0 && entry.Amount > 0)
            m_Inventory[entry.TowerType] += entry.Amount;
}

std::string CGameProfile::GetSaveFileName(int32_t gameType)
{
    switch (gameType)
    {
    case OdysseyGame:
        return "Odyssey.save";
    case PuffetvasionGame:
        return "Puffetvasion.save";
    // Standard, random, special and challenge games share this file, so it holds one of them at a
    // time.
    default:
        return "Game.save";
    }
}

bool CGameProfile::CanSave() const
{
    const bool unsavedType =
        m_GameType == BossGame || m_GameType == TheCrucibleGame || m_GameType == MixNMatchGame;
    // The local player must also have index 0; any other index blocks saving even outside co-op.
    return !unsavedType && m_Mode != Sandbox && !m_IsCoop && m_LocalPlayerIndex == 0;
}

void CGameProfile::AddMoney(double amount)
{
    // The finite test keeps infinity out, which no later subtraction could bring back to a normal
    // balance.
    if (std::isfinite(amount) && amount > 0.0)
        m_Cash += amount;
    // Sent even when the amount was ignored, so listeners get the current balance either way.
    SendEvent(CMoneyUpdatedEvent(m_Cash));
}

void CGameProfile::RemoveMoney(double amount)
{
    // Taking 80 from 50 leaves 0, and the caller is not told about the missing 30, so whether the
    // player can pay has to be checked beforehand.
    if (std::isfinite(amount) && amount > 0.0)
        m_Cash = std::max(0.0, m_Cash - amount);
    SendEvent(CMoneyUpdatedEvent(m_Cash));
}

void CGameProfile::AddToInventory(uint64_t towerType)
{
    // A type not yet in the map starts at 0, so its first tower makes the count 1.
    ++m_Inventory[towerType];
}

uint32_t CGameProfile::GetInventoryCount(uint64_t towerType) const
{
    const auto found = m_Inventory.find(towerType);
    // A negative count reads as 0; cast directly, -1 would become 4294967295.
    return found == m_Inventory.end() ? 0u : static_cast<uint32_t>(std::max(found->second, 0));
}

bool CGameProfile::TakeInventoryAgent(uint64_t towerType)
{
    const auto found = m_Inventory.find(towerType);
    if (found == m_Inventory.end() || found->second <= 0)
        return false;
    // The entry stays in the map at 0, which is why the readers here test the count and not just
    // whether the type is present.
    --found->second;
    return true;
}

bool CGameProfile::HasAgentInInventory() const
{
    CTowerFactory* definitions = m_pSystemPointers ? m_pSystemPointers->m_pTowerFactory : nullptr;
    if (!definitions)
        return false;
    return std::any_of(m_Inventory.begin(), m_Inventory.end(),
                       [definitions](const auto& entry)
                       {
                           // Used-up entries skip the lookup. A type without a definition or
                           // prototype counts as no agent.
                           const STowerInfo* info =
                               entry.second > 0 ? definitions->GetTowerInfo(entry.first) : nullptr;
                           return info && info->Prototype && info->Prototype->m_Properties.IsAgent;
                       });
}

CBaseFileIO* CGameProfile::FileIO() const
{
    return m_pSystemPointers ? m_pSystemPointers->m_pFileIO : nullptr;
}

CVec2 CGameProfile::MapOffset() const
{
    const CMap* map = m_pSystemPointers ? m_pSystemPointers->m_pMap : nullptr;
    return map ? map->GetOffset() : CVec2(0.0f, 0.0f);
}

// Money moves on every pop: the news is delivered from the stack.
void CGameProfile::SendEvent(IEvent&& event) const
{
    // The callers pass a temporary that dies at the end of their statement, so a listener must not
    // keep a pointer to the event.
    if (m_pSystemPointers && m_pSystemPointers->m_pEventManager)
        m_pSystemPointers->m_pEventManager->SendEvent(event);
}
