#pragma once

#include "Game/Factories/BaseFactory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CRound;

// One wave of a round definition: Count puffets of one type over Duration seconds, starting
// StartTime seconds into the round.
struct SWaveInfo
{
    uint32_t PuffetType = 0; // a puffet type flag; 0 for a name no puffet has
    bool IsCamo = false;
    bool IsRegen = false;
    uint32_t Count = 0;
    float StartTime = 0.0f;
    float Duration = 0.0f;
};

// A round of a round file; a gap left before an explicit "Round" index is not Defined.
struct SRoundInfo
{
    bool Defined = false;
    std::string Hint;
    std::vector<SWaveInfo> Waves;
};

// A round file's rounds, by round index.
using tRoundList = std::vector<SRoundInfo>;

// Reads round files ("Assets/JSON/GameModeDefinitions/", a "Rounds" list) and builds the round
// at RoundIndex from them, or makes one up: for play past the file's rounds and for the
// endless mode. Its generator (×48271 mod 2^31 − 1) is seeded from the game's seed, so a game
// and its replays draw the same rounds when they ask in the same order. Main thread only.
class CRoundFactory : public CBaseFactory<tRoundList, CRound>
{
public:
    static constexpr const char* FolderName = "Assets/JSON/GameModeDefinitions/";
    // The highest "Round" a file may name; a round placed beyond it is left out.
    static constexpr int32_t MaxRoundIndex = 9999;

    explicit CRoundFactory(uint32_t seed = 1);

    // Remembers the file so that bad data is logged with its name.
    tRoundList* GetInfo(const std::string& name) override;
    using CBaseFactory::GetInfo;
    // The rounds read before a bad value; never null.
    std::unique_ptr<tRoundList> Create(const json_spirit::mObject& object) override;
    // The round at RoundIndex (value is not used); null when the list does not define it.
    std::unique_ptr<CRound> Instantiate(tRoundList* rounds, int32_t value) override;

    // A round of the endless mode for RoundIndex: single puffets at a quickening pace, blimps
    // from index 40 on. The rules do not touch it.
    std::unique_ptr<CRound> GenerateRandomRound();
    // A round for a RoundIndex no file defines: back-to-back waves of Ceramics and blimps.
    std::unique_ptr<CRound> GenerateFreeplayRound();
    // Shifts the wave's type by the rules' level offset (never past DADE or below Red), forces
    // camo on the rules' types and removes regrowth when the rules disable it.
    void ApplyRulesToWave(SWaveInfo& wave) const;

    // Restarts the generator from a game's seed.
    void SetSeed(uint32_t seed);
    // Where the generator stands: a partner that restarts its own from it generates the same rounds.
    int32_t GetSeed() const { return m_RandomSeed; }
    // Forgets the files read, so each is read again when next asked for.
    void ClearCache();

    // The index of the round to build, set before every build.
    uint32_t RoundIndex = 0;

private:
    // The next number of the generator, in (0, 1].
    float NextRandom();
    void ReadRound(tRoundList& rounds, const json_spirit::mObject& round);
    SWaveInfo ReadWave(const json_spirit::mObject& wave);
    void PlaceRound(tRoundList& rounds, int32_t index, SRoundInfo round) const;
    // Adds a wave with its strength: Count × the RPE of its type.
    void AddWave(CRound& round, const SWaveInfo& wave);
    uint32_t GetRPE(uint32_t puffetType);
    // Single puffets of one type at 0, spacing, 2 × spacing, ... before span.
    void AddSpacedStream(CRound& round, uint32_t puffetType, float span, float spacing);

    int32_t m_RandomSeed = 1;
    std::string m_CurrentFile;
};
