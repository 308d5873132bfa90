#pragma once

#include <cstdint>
#include <random>

// The seeded generators of the game. Each gives the same sequence on every device and build
// for the same seed, which co-op partners and event participants rely on.

// 32-bit Mersenne Twister with the mt11213b parameters (n 351, m 175, r 19), seeded by the
// standard initialisation with multiplier 1812433253.
using Mt11213b = std::mersenne_twister_engine<uint32_t, 32, 351, 175, 19, 0xCCAB8EE7u, 11, 0xFFFFFFFFu, 7,
                                              0x31B6AB00u, 15, 0xFFE50000u, 17, 1812433253u>;

// Lehmer (multiplicative congruential) generators modulo 2^31 - 1. Seeding takes the seed
// modulo 2^31 - 1 and replaces 0 with 1; each draw returns the new state.
// MinStd (×48271): towers, daily quests, odyssey picks, the daily challenge, round building.
using MinStd = std::linear_congruential_engine<uint32_t, 48271, 0, 2147483647>;
// ×16807: the random-fire weapon task.
using MinStd16807 = std::linear_congruential_engine<uint32_t, 16807, 0, 2147483647>;

// A Lehmer state as a fraction: state × 2^-31, in (0, 1).
inline float LehmerStateToUnit(uint32_t state)
{
    return static_cast<float>(state) * (1.0f / 2147483648.0f);
}

// Reproducible 32-bit values from a 32-bit seed, counting its draws.
class CRandomNumberGenerator
{
public:
    explicit CRandomNumberGenerator(int32_t seed) : m_engine(static_cast<uint32_t>(seed)), m_seed(seed) {}
    virtual ~CRandomNumberGenerator() = default;

    uint32_t Next()
    {
        ++m_draws;
        return m_engine();
    }
    // A float in [0, 1) from the top 24 bits of one draw (every such value is exact in a float).
    float NextUnit() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
    int32_t GetSeed() const { return m_seed; }
    uint32_t GetDraws() const { return m_draws; }

private:
    Mt11213b m_engine;
    int32_t m_seed;
    uint32_t m_draws = 0;
};
