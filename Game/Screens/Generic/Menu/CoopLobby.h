#pragma once

#include "Game/Events/CoopRecords.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CGameSystemPointers;
class CRandomNumberGenerator;
struct SGameScreenPacket;
struct STrack;

// What the co-op lobbies share: the choice mask, the matchmaking states' texts and time-outs,
// the host's choice of difficulty and track from both players' masks, each side's player info
// and the packet that starts the game.

// Bit n of the choice mask accepts game difficulty n, bit 16 + n map difficulty n (n 0 to 3).
constexpr uint32_t GameDifficultyChoiceBit(int32_t n)
{
    return 1u << n;
}
constexpr uint32_t MapDifficultyChoiceBit(int32_t n)
{
    return 1u << (16 + n);
}
inline constexpr int32_t ChoiceRows = 4;

// The localised text of a matchmaking state: 451 + state for 0 to 16, else 468.
uint32_t MatchmakingStateText(int32_t state);

// The lobby's time-out, set only on a change of state: 5 s into 2, 6, 9 and 12 (a failed partner
// link would otherwise leave the lobby waiting for ever), the request's seconds into 7 (again on
// each re-send from 8; 60 s for a quick match, 20 s for a private one), the running one kept into
// 8, none into any other state.
class CMatchmakingTimeout
{
public:
    static constexpr float ServerSeconds = 5.0f;
    static constexpr float PartnerSearchSeconds = 60.0f;
    static constexpr float PrivateRequestSeconds = 20.0f;

    explicit CMatchmakingTimeout(float requestSeconds = PartnerSearchSeconds) : m_fRequestSeconds(requestSeconds) {}

    // The first state seen is compared with state 0.
    void OnState(int32_t state);
    // True once, in the frame the running time-out reaches 0; it stops then.
    bool Tick(float seconds);
    void Stop() { m_fLeft = -1.0f; }
    void Restart() { m_LastState = 0, m_fLeft = -1.0f; }
    bool IsRunning() const { return m_fLeft >= 0.0f; }
    float GetSecondsLeft() const { return m_fLeft; }

private:
    float m_fRequestSeconds;
    int32_t m_LastState = 0;
    float m_fLeft = -1.0f;
};

// One of the game difficulties that both masks accept, picked evenly; 0 (easy) when none is.
int32_t ChooseCoopDifficulty(uint32_t ownMask, uint32_t partnerMask, CRandomNumberGenerator& random);

// Which towers a player has unlocked, as bits of the tower vocabulary, and a tower name's bit
// (0 for a name the vocabulary lacks).
struct SCoopTowerCheck
{
    uint64_t ownTowers = 0;
    uint64_t partnerTowers = 0;
    std::function<uint64_t(const std::string&)> towerBit;
};

// One of the tracks whose map difficulty both masks accept and whose required towers both
// players have unlocked, picked evenly; "z_factor" when none passes.
std::string ChooseCoopTrack(const std::vector<STrack>& tracks, uint32_t ownMask, uint32_t partnerMask,
                            const SCoopTowerCheck& towers, CRandomNumberGenerator& random);
inline constexpr const char* FallbackCoopTrack = "z_factor";

// The local player's unlocked towers as bits, by the registry's tower vocabulary.
uint64_t UnlockedTowerBits(const CGameSystemPointers& registry);

// This side's player info: its name by the private-game services, the choice mask, what the
// profile owns; the map and difficulty are the host's to add.
SSendingPlayerInfo MakeOwnPlayerInfo(const CGameSystemPointers& registry, uint32_t choiceMask);

// The partner's name and loadout, which the game gives the ally.
void AddPartnerLoadout(SGameScreenPacket& packet, const SSendingPlayerInfo& partner);

// The new game of a co-op track: the co-op setup files ending with the track's; the lobby adds
// the partner and the side.
std::unique_ptr<SGameScreenPacket> MakeCoopGamePacket(const std::string& track, int32_t difficulty);
