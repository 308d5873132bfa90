#pragma once

#include "Game/Factories/RoundFactory.h"

#include <cstdint>

class CGameSystemPointers;
struct GameTime;

// Releases a fixed number of puffets of one type at an even pace: the k-th of n comes at
// start time + k × duration / n into the round, at most one per step, so a wave faster than
// the steps falls behind and catches up one puffet a step.
class CPuffetWave
{
public:
    CPuffetWave(const SWaveInfo& info, CGameSystemPointers* systemPointers);

    void Process(const GameTime& time);
    // Makes one puffet of the wave (camo, regrowing, freeplay as due) and hands it to the
    // puffet manager. One less remains even when the puffet cannot be made.
    void SpawnPuffet();

    const SWaveInfo& GetInfo() const { return m_Info; }
    float GetInterval() const { return m_Interval; }
    bool IsExhausted() const { return m_Remaining == 0; }

private:
    bool IsFreeplay() const;

    CGameSystemPointers* m_pSystemPointers;
    SWaveInfo m_Info;
    uint32_t m_Remaining;
    float m_Interval = 0.0f;
    float m_Timer;
};
