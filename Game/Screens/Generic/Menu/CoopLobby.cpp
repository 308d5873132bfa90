/*
 * Supplies the decisions and data that co-op lobbies share, as free functions and a small timer
 * that know nothing of any screen. The host combines both players' choice masks and tower bits to
 * pick a track and a difficulty. Each side describes its own profile in an SSendingPlayerInfo, and
 * the partner's fills the ally fields of the game packet. A missing profile or tower factory and
 * an empty candidate list lead to defaults, not errors.
 */
#include "Game/Screens/Generic/Menu/CoopLobby.h"

#include "BaseApplication/App.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/TrackList.h"
#include "Game/Profile/GameKinds.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Screens/NewGamePacket.h"
#include "Game/Screens/QuickPlay.h"
#include "Math/RandomNumberGenerator.h"

uint32_t MatchmakingStateText(int32_t state)
{
    constexpr uint32_t FirstStateText = 451;
    constexpr uint32_t OtherStateText = 468;
    // State 16 is the last with its own text, 467; 17 and -1 both read 468.
    return state >= 0 && state <= 16 ? FirstStateText + static_cast<uint32_t>(state) : OtherStateText;
}

void CMatchmakingTimeout::OnState(int32_t state)
{
    // A state reported again in each frame must not refill the time, or the limit would never run
    // out.
    if (state == m_LastState)
        return;
    m_LastState = state;
    switch (state)
    {
    case 2:
    case 6:
    case 9:
    case 12:
        m_fLeft = ServerSeconds;
        break;
    case 7:
        m_fLeft = m_fRequestSeconds;
        break;
    case 8:
        break;
    default:
        m_fLeft = -1.0f;
    }
}

bool CMatchmakingTimeout::Tick(float seconds)
{
    if (m_fLeft < 0.0f)
        return false;
    m_fLeft -= seconds;
    // Landing on exactly 0 counts as run out. The value then turns negative, which marks a stopped
    // timer, so the next call returns false.
    if (m_fLeft > 0.0f)
        return false;
    m_fLeft = -1.0f;
    return true;
}

int32_t ChooseCoopDifficulty(uint32_t ownMask, uint32_t partnerMask, CRandomNumberGenerator& random)
{
    std::vector<int32_t> candidates;
    // Own mask 3 and partner mask 6 share only bit 1, which leaves difficulty 1 as the sole
    // candidate.
    for (int32_t n = 0; n < ChoiceRows; ++n)
        if (ownMask & partnerMask & GameDifficultyChoiceBit(n))
            candidates.push_back(n);
    // Has to come before the modulo below, which would divide by zero on an empty list.
    if (candidates.empty())
        return 0;
    return candidates[random.Next() % candidates.size()];
}

std::string ChooseCoopTrack(const std::vector<STrack>& tracks, uint32_t ownMask, uint32_t partnerMask,
                            const SCoopTowerCheck& towers, CRandomNumberGenerator& random)
{
    std::vector<const STrack*> candidates;
    for (const STrack& track : tracks)
    {
        // The range test comes before the shift, because a large difficulty would shift past the
        // mask's 32 bits. Difficulty 1 tests bit 17 in both masks.
        if (track.Difficulty < 0 || track.Difficulty >= ChoiceRows ||
            !(ownMask & partnerMask & MapDifficultyChoiceBit(track.Difficulty)))
            continue;
        bool playable = true;
        for (const std::string& tower : track.RequiredTowers)
        {
            // A tower name without a bit rules the track out, as does any required tower when no
            // lookup is given; a track that requires none passes.
            const uint64_t bit = towers.towerBit ? towers.towerBit(tower) : 0;
            playable = playable && bit != 0 && (towers.ownTowers & bit) && (towers.partnerTowers & bit);
        }
        if (playable)
            candidates.push_back(&track);
    }
    if (candidates.empty())
        return FallbackCoopTrack;
    return candidates[random.Next() % candidates.size()]->ID;
}

// Without a profile or tower factory the result is 0, and ChooseCoopTrack then accepts only tracks
// that require no tower.
uint64_t UnlockedTowerBits(const CGameSystemPointers& registry)
{
    uint64_t bits = 0;
    if (!registry.m_pPlayerProfile || !registry.m_pTowerFactory)
        return bits;
    for (const auto& [name, unlocked] : registry.m_pPlayerProfile->UnlockedTowers)
        if (unlocked)
            bits |= registry.m_pTowerFactory->GetFlagFromString(0, name);
    return bits;
}

SSendingPlayerInfo MakeOwnPlayerInfo(const CGameSystemPointers& registry, uint32_t choiceMask)
{
    SSendingPlayerInfo info;
    info.PlayerName = registry.m_pApp ? GetPrivateGamePlayerName(registry.m_pApp->m_PrivateGameInterfaces)
                                      : GetPrivateGamePlayerName({});
    info.ChoiceMask = choiceMask;
    info.UnlockedTowers = UnlockedTowerBits(registry);
    info.PrivateMatch = 0;
    const CPlayerProfileV1* profile = registry.m_pPlayerProfile;
    if (!profile)
        return info;
    for (const std::string& building : profile->GetSpecialtyBuildings())
    {
        // Building and level are pushed together, so entry n of one list belongs to entry n of the
        // other; the lab lists below keep the same rule.
        info.SpecialtyBuildings.push_back(building);
        info.SpecialtyLevels.push_back(profile->GetSpecialtyLevel(building));
    }
    info.PremiumUpgrades = profile->GetPremiumUpgrades();
    for (const std::string& item : profile->GetLabItems())
    {
        info.LabItems.push_back(item);
        const auto xp = profile->LabXP.find(item);
        // An item without recorded XP sends 0, since skipping it would shift later entries against
        // LabItems.
        info.LabXp.push_back(xp == profile->LabXP.end() ? 0u : static_cast<uint32_t>(xp->second));
    }
    info.SpecialItems = profile->SpecialItems;
    return info;
}

void AddPartnerLoadout(SGameScreenPacket& packet, const SSendingPlayerInfo& partner)
{
    packet.allyName = partner.PlayerName;
    packet.allySpecialties = partner.SpecialtyBuildings;
    packet.allySpecialtyLevels = partner.SpecialtyLevels;
    packet.allySkins = partner.PremiumUpgrades;
    packet.allyLabItems = partner.LabItems;
    packet.allyLabXP.assign(partner.LabXp.begin(), partner.LabXp.end());
    packet.allyItemFlags = partner.SpecialItems;
}

std::unique_ptr<SGameScreenPacket> MakeCoopGamePacket(const std::string& track, int32_t difficulty)
{
    return MakeNewGamePacket({.mapName = track, .difficulty = difficulty, .coop = true});
}
