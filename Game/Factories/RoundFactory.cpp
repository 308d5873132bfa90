/*
 * Reads round files into lists of round records and builds playable rounds, either from a record
 * or from drawn numbers. GetInfo notes the file name, Create passes the entries through ReadRound,
 * ReadWave and PlaceRound, and Instantiate builds the entry at RoundIndex. The two generators need
 * no list, only RoundIndex and the seed, which moves on with each draw. All builders add their
 * waves through AddWave. The game rules enter file waves while they are read, so a cached list
 * keeps the rules of that moment until ClearCache.
 */
#include "Game/Factories/RoundFactory.h"

#include "Game/Factories/DefinitionLimits.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Rounds/Round.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Math/Saturating.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// 2^31 − 1 is prime, so a state from 1 to 2147483646 never multiplies into 0. The product stays
// below 2^47 and fits in 64 bits.
constexpr int64_t GeneratorModulus = 2147483647;
constexpr int64_t GeneratorMultiplier = 48271;
constexpr float GeneratorScale = 0x1p-31f;
constexpr double ShortestDuration = 0.1;

// Endless-mode rounds.
constexpr float RandomRampRounds = 80.0f;
// From this index on the pace quickens more slowly, and there come VAZI, DOZ and DADE streams.
constexpr float RandomSlowerRampIndex = 40.0f;
constexpr float RandomDozIndex = 50.0f;
constexpr float RandomDadeIndex = 60.0f;
// The pace would reach 0 at index 400 and the round would never end: it stops quickening here.
constexpr float RandomShortestStep = 0.01f;
constexpr int32_t RandomHighestLevel = 13;
// Levels from this one on are plain Ceramics; regrowing puffets drop this many levels.
constexpr int32_t RandomFirstPlainLevel = 11;
constexpr int32_t RandomRegrowLevelDrop = 3;
constexpr int32_t RandomCeramicLevel = 10;

// Freeplay rounds.
constexpr uint32_t FreeplayFirstIndex = 85;
constexpr uint32_t FreeplayRampEndIndex = 95;
constexpr float FreeplayMostWaves = 20.0f;

void ReportRoundFileProblem(const std::string& file, const std::string& text)
{
    SKY_LOG("%s%s: %s", CRoundFactory::FolderName, file.c_str(), text.c_str());
}
} // namespace

CRoundFactory::CRoundFactory(uint32_t seed)
{
    Folder = FolderName;
    SetSeed(seed);
}

void CRoundFactory::SetSeed(uint32_t seed)
{
    m_RandomSeed = static_cast<int32_t>(seed % GeneratorModulus);
    // A state of 0 would stay 0 for good, so seeds 0, 2147483647 and 4294967294 all start from 1.
    if (m_RandomSeed == 0)
        m_RandomSeed = 1;
}

void CRoundFactory::ClearCache()
{
    InfoStore->Infos.clear();
}

float CRoundFactory::NextRandom()
{
    m_RandomSeed =
        static_cast<int32_t>(static_cast<int64_t>(m_RandomSeed) * GeneratorMultiplier % GeneratorModulus);
    return static_cast<float>(m_RandomSeed) * GeneratorScale;
}

tRoundList* CRoundFactory::GetInfo(const std::string& name)
{
    // Set before the base call, as Create receives the JSON object without its name.
    m_CurrentFile = name;
    return CBaseFactory::GetInfo(name);
}

std::unique_ptr<tRoundList> CRoundFactory::Create(const json_spirit::mObject& object)
{
    auto rounds = std::make_unique<tRoundList>();
    try
    {
        const auto list = object.find("Rounds");
        if (list != object.end())
        {
            if (list->second.type() != json_spirit::array_type)
                throw JSON_IncompatibleTypeException("Rounds", "array");
            for (const json_spirit::mValue& round : list->second.get_array())
            {
                if (round.type() != json_spirit::obj_type)
                    throw JSON_IncompatibleTypeException("Rounds", "round object");
                ReadRound(*rounds, round.get_obj());
            }
        }
        // A file that is not there, is empty or lists no rounds: its rounds come from the next file.
        if (rounds->empty())
            ReportRoundFileProblem(m_CurrentFile, "it defines no rounds (missing, empty or without any)");
    }
    catch (const JSON_PropertyException& error)
    {
        ReportRoundFileProblem(m_CurrentFile, std::string(error.what()) + "; the rounds before it are kept");
    }
    // Runs after a failure too: the reader may still point at a wave in ReadRound's local array,
    // which no longer exists.
    Reader.ClearSources();
    return rounds;
}

void CRoundFactory::ReadRound(tRoundList& rounds, const json_spirit::mObject& object)
{
    Reader.ClearSources();
    Reader.PropertyObject = &object;
    int32_t index = -1;
    Reader.ReadIfPresent(index, "Round");
    SRoundInfo round;
    round.Defined = true;
    Reader.Read(round.Hint, "Hint");
    // Must outlive the loop, since ReadWave points the reader at its elements; the round's own
    // keys are therefore read before it.
    json_spirit::mArray waves;
    Reader.Read(waves, "Waves");
    for (const json_spirit::mValue& wave : waves)
    {
        if (wave.type() != json_spirit::obj_type)
            throw JSON_IncompatibleTypeException("Waves", "wave object");
        round.Waves.push_back(ReadWave(wave.get_obj()));
    }
    // Placed last, so a bad wave drops its whole round rather than leaving half of it in the list.
    PlaceRound(rounds, index, std::move(round));
}

SWaveInfo CRoundFactory::ReadWave(const json_spirit::mObject& object)
{
    Reader.PropertyObject = &object;
    SWaveInfo wave;
    std::string puffet;
    Reader.Read(puffet, "Puffet");
    wave.PuffetType = static_cast<uint32_t>(BitOfName(PuffetType::Names, puffet));
    if (wave.PuffetType == 0)
        ReportRoundFileProblem(m_CurrentFile,
                               "no puffet is called \"" + puffet + "\"; its wave spawns nothing");
    Reader.Read(wave.IsCamo, "IsCamo");
    Reader.Read(wave.IsRegen, "IsRegen");
    int64_t count = 0;
    Reader.Read(count, "Count");
    if (count < 0 || count > MaxWaveCount)
    {
        ReportRoundFileProblem(m_CurrentFile, "a wave of " + std::to_string(count) + " puffets spawns none");
        count = 0;
    }
    wave.Count = static_cast<uint32_t>(count);
    Reader.Read(wave.StartTime, "StartTime");
    double duration = 0.0;
    Reader.Read(duration, "Duration");
    wave.Duration = static_cast<float>(duration > ShortestDuration ? duration : ShortestDuration);
    ApplyRulesToWave(wave);
    return wave;
}

// A round without an index goes after the last entry; one with an index replaces what is
// there, leaving undefined gaps before it when the list is shorter.
void CRoundFactory::PlaceRound(tRoundList& rounds, int32_t index, SRoundInfo round) const
{
    if (index < 0)
    {
        rounds.push_back(std::move(round));
        return;
    }
    if (index > MaxRoundIndex)
    {
        ReportRoundFileProblem(m_CurrentFile, "round " + std::to_string(index) + " is past the last index, " +
                                                  std::to_string(MaxRoundIndex) + ", and is left out");
        return;
    }
    const auto at = static_cast<size_t>(index);
    // With 2 rounds listed, index 5 grows the list to 6 and leaves 2, 3 and 4 undefined; a
    // following round without an index becomes 6.
    if (rounds.size() <= at)
        rounds.resize(at + 1);
    rounds[at] = std::move(round);
}

std::unique_ptr<CRound> CRoundFactory::Instantiate(tRoundList* rounds, int32_t)
{
    if (!rounds)
    {
        SKY_LOG("Instantiate received NULL pointer");
        return nullptr;
    }
    if (RoundIndex >= rounds->size() || !(*rounds)[RoundIndex].Defined)
        return nullptr;
    const SRoundInfo& info = (*rounds)[RoundIndex];
    // ApplyRulesToWave already ran in ReadWave; running it again here would shift the types twice.
    auto round = std::make_unique<CRound>(info.Hint);
    for (const SWaveInfo& wave : info.Waves)
        AddWave(*round, wave);
    return round;
}

void CRoundFactory::AddWave(CRound& round, const SWaveInfo& wave)
{
    // Multiplied in 64 bits first: 100000 puffets of RPE 50000 give 5000000000, which would wrap
    // in 32 bits.
    const uint64_t strength = static_cast<uint64_t>(wave.Count) * GetRPE(wave.PuffetType);
    round.AddWave(std::make_unique<CPuffetWave>(wave, SystemPointers), SaturatingCast<int32_t>(strength));
}

uint32_t CRoundFactory::GetRPE(uint32_t puffetType)
{
    CPuffetFactory* puffets = SystemPointers ? SystemPointers->m_pPuffetFactory : nullptr;
    if (!puffets || !NameOfBit(PuffetType::Names, puffetType))
        return 0;
    const SPuffetInfo* info = puffets->GetPuffetInfo(puffetType);
    return info ? info->RPE : 0;
}

void CRoundFactory::ApplyRulesToWave(SWaveInfo& wave) const
{
    const CGameRules* rules = SystemPointers ? SystemPointers->m_pGameRules : nullptr;
    if (!rules)
        return;
    // Moves one bit per level and stops at either end: with an offset of -3, a type two above Red
    // reaches Red in two steps and breaks out on the third.
    for (int32_t offset = rules->GetPuffetLevelOffset(wave.PuffetType); offset != 0;)
    {
        if (offset > 0)
        {
            if (wave.PuffetType == PuffetType::DADE)
                break;
            wave.PuffetType <<= 1;
            --offset;
        }
        else
        {
            if (wave.PuffetType == PuffetType::Red)
                break;
            wave.PuffetType >>= 1;
            ++offset;
        }
    }
    // Tests the shifted type, so a wave moved into a forced type turns camo. A wave that was camo
    // already stays so.
    if (wave.PuffetType & rules->PuffetsForcedCamo)
        wave.IsCamo = true;
    if (rules->DisableRegenPuffets)
        wave.IsRegen = false;
}

// Draws single puffets one step apart until the span is full, then lays the blimp streams over the
// same span. Index 0 gives 24 puffets a second apart; index 80 gives 188 at 0.48 seconds.
std::unique_ptr<CRound> CRoundFactory::GenerateRandomRound()
{
    auto round = std::make_unique<CRound>();
    const auto index = static_cast<float>(RoundIndex);
    const float progress = std::min(index / RandomRampRounds, 1.0f);
    const double strength = std::pow(static_cast<double>(progress), 0.63);
    const float span = 24.0f + 66.0f * progress;
    const float step = std::max(
        index <= RandomSlowerRampIndex ? 1.0f - 0.01f * index : 0.6f - 0.0015f * index, RandomShortestStep);
    float time = 0.0f;
    do
    {
        // All three are drawn for each puffet, even when its level rules out camo and regrowth, so
        // later draws do not depend on the level.
        const float u1 = NextRandom();
        const float u2 = NextRandom();
        const float u3 = NextRandom();
        // At index 0 the value is at most 0, so the level is 0; from index 80 on it runs from 10
        // to 18, so levels are 10 to 13.
        const double value = 8.0 * std::pow(static_cast<double>(u1), 1.2) - 8.0 + 18.0 * strength;
        int32_t level = std::clamp(static_cast<int32_t>(std::floor(value)), 0, RandomHighestLevel);
        // With draws of at most 1, camo needs a strength above 0.6, reached at index 36, and
        // regrowth one above 0.4, reached at index 19.
        const bool camo = level < RandomFirstPlainLevel && u2 + strength > 1.6;
        const bool regrow = level < RandomFirstPlainLevel && u3 + strength > 1.4;
        // Level 10 becomes 7, while 0 is raised to 1.
        if (regrow)
            level = std::max(level - RandomRegrowLevelDrop, 1);
        // Comes after both tests: levels 11 to 13 fold into 10 but have already missed camo and
        // regrowth.
        level = std::min(level, RandomCeramicLevel);
        AddWave(*round, {uint32_t(1) << (level + 1), camo, regrow, 1, 0.0f, time});
        time += step;
    } while (time < span);
    // The divisor is about the number of puffets: 3 at index 40, 43 from 50 on. DOZ and DADE grow
    // the same way, to 33 and 23.
    if (index >= RandomSlowerRampIndex)
        AddSpacedStream(*round, PuffetType::VAZI, span,
                        span / (3.0f + 40.0f * std::min((index - RandomSlowerRampIndex) / 10.0f, 1.0f)));
    if (index >= RandomDozIndex)
        AddSpacedStream(*round, PuffetType::DOZ, span,
                        span / (3.0f + 30.0f * std::min((index - RandomDozIndex) / 10.0f, 1.0f)));
    if (index >= RandomDadeIndex)
        AddSpacedStream(*round, PuffetType::DADE, span,
                        span / (3.0f + 20.0f * std::min((index - RandomDadeIndex) / 10.0f, 1.0f)));
    return round;
}

void CRoundFactory::AddSpacedStream(CRound& round, uint32_t puffetType, float span, float spacing)
{
    // Needs a spacing above 0 or the loop would not end; the callers divide a positive span by 3
    // or more.
    for (float time = 0.0f; time < span; time += spacing)
        AddWave(round, {puffetType, false, false, 1, 0.0f, time});
}

// Below index 85 the differences from 85 and 95 wrap round as unsigned numbers: such rounds get
// the most waves at the shortest interval.
std::unique_ptr<CRound> CRoundFactory::GenerateFreeplayRound()
{
    auto round = std::make_unique<CRound>();
    const uint32_t index = RoundIndex;
    // 6 waves at index 85 and 16 at 95, then one more every 5 rounds up to 20 from index 115 on.
    const uint32_t waves =
        index >= FreeplayFirstIndex && index <= FreeplayRampEndIndex
            ? index - 79
            : static_cast<uint32_t>(std::min(16.0f + 0.2f * static_cast<float>(index - FreeplayRampEndIndex),
                                             FreeplayMostWaves));
    const float baseInterval =
        std::max(0.425f - 0.005f * static_cast<float>(index - FreeplayFirstIndex), 0.2f);
    float time = 0.0f;
    for (uint32_t i = 0; i < waves; ++i)
    {
        // At index 85 the pick runs from 0 to 100, which gives DADE about 4 times in 100, DOZ 35,
        // VAZI 40 and Ceramic 21. With a higher index only DADE's share grows.
        const float pick = std::trunc(NextRandom() * static_cast<float>(index + 15));
        const uint32_t type = pick > 95.0f   ? PuffetType::DADE
                              : pick > 60.0f ? PuffetType::DOZ
                              : pick > 20.0f ? PuffetType::VAZI
                                             : PuffetType::Ceramic;
        auto count = static_cast<uint32_t>(static_cast<float>(waves) + 6.0f * NextRandom());
        float interval = baseInterval * (NextRandom() + 1.0f);
        // Both changes keep the wave about as long: 8 puffets at 0.6 seconds take 4.8, and so do
        // 24 Ceramics at 0.2 or 2 DADEs at 2.4.
        if (type == PuffetType::DADE)
        {
            interval *= 4.0f;
            count /= 3;
        }
        else if (type == PuffetType::Ceramic)
        {
            count *= 3;
            interval /= 3.0f;
        }
        SWaveInfo wave{type, false, false, count, time, interval * static_cast<float>(count)};
        // Runs after the count is set, so a shifted type keeps the count worked out for the drawn
        // one.
        ApplyRulesToWave(wave);
        AddWave(*round, wave);
        time += wave.Duration;
    }
    return round;
}
