#pragma once

#include <cstdint>

// Steps the game through its rounds. So far it holds the current round, which the puffets'
// ramps and the rules' multipliers read.
class CRoundManager
{
public:
    int32_t GetRoundNumber() const { return m_CurrentRound; }
    void SetRoundNumber(int32_t round) { m_CurrentRound = round; }
    // Whether a round is being played: set when one starts, cleared when it is over.
    bool IsRoundRunning() const { return m_RoundRunning; }
    void SetRoundRunning(bool running) { m_RoundRunning = running; }
    // Seconds from the round's start to the end of its last wave; 0 without a round.
    float GetRoundDuration() const { return m_RoundDuration; }
    void SetRoundDuration(float duration) { m_RoundDuration = duration; }
    // Back to before the first round.
    void Reset()
    {
        m_CurrentRound = 0;
        m_RoundRunning = false;
        m_RoundDuration = 0.0f;
    }

private:
    int32_t m_CurrentRound = 0;
    bool m_RoundRunning = false;
    float m_RoundDuration = 0.0f;
};
