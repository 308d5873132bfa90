#pragma once

#include <cstdint>

// Steps the game through its rounds. So far it holds the current round, which the puffets'
// ramps and the rules' multipliers read.
class CRoundManager
{
public:
    int32_t GetRoundNumber() const { return m_CurrentRound; }
    void SetRoundNumber(int32_t round) { m_CurrentRound = round; }
    // Back to before the first round.
    void Reset() { m_CurrentRound = 0; }

private:
    int32_t m_CurrentRound = 0;
};
