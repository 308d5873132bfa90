#pragma once

#include "Game/Objects/Rounds/PuffetWave.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct GameTime;

// One round of play: its waves, run together from the round's start, and the sum of their
// strengths (the round's total RPE, as the round factory gives it).
class CRound
{
public:
    explicit CRound(std::string hint = {}) : m_Hint(std::move(hint)) {}

    // Takes the wave; a null wave changes nothing.
    void AddWave(std::unique_ptr<CPuffetWave> wave, int32_t strength);
    void Process(const GameTime& time);
    // The end of the latest wave; 0 without waves.
    float GetDuration() const;
    // Every wave has released all its puffets (puffets still on the track do not count).
    bool IsComplete() const;

    const std::string& GetHint() const { return m_Hint; }
    int32_t GetStrengthTotal() const { return m_StrengthTotal; }
    const std::vector<std::unique_ptr<CPuffetWave>>& GetWaves() const { return m_Waves; }

private:
    std::string m_Hint;
    std::vector<std::unique_ptr<CPuffetWave>> m_Waves;
    int32_t m_StrengthTotal = 0;
};
