/*
 * Gathers a round's waves and steps them all with the same time, so each wave keeps its own start
 * delay.
 */
#include "Game/Objects/Rounds/Round.h"

#include "Math/Saturating.h"

#include <algorithm>

void CRound::AddWave(std::unique_ptr<CPuffetWave> wave, int32_t strength)
{
    if (!wave)
        return;
    m_Waves.push_back(std::move(wave));
    // The sum stops at the limit of int32_t instead of wrapping round.
    m_StrengthTotal = SaturatingAdd(m_StrengthTotal, strength);
}

void CRound::Process(const GameTime& time)
{
    for (const std::unique_ptr<CPuffetWave>& wave : m_Waves)
        wave->Process(time);
}

float CRound::GetDuration() const
{
    float duration = 0.0f;
    for (const std::unique_ptr<CPuffetWave>& wave : m_Waves)
        duration = std::max(duration, wave->GetInfo().StartTime + wave->GetInfo().Duration);
    return duration;
}

bool CRound::IsComplete() const
{
    // A round without waves is complete from the start.
    return std::all_of(m_Waves.begin(), m_Waves.end(),
                       [](const std::unique_ptr<CPuffetWave>& wave) { return wave->IsExhausted(); });
}
