#pragma once

#include "Math/RandomNumberGenerator.h"

#include <cstdint>

// The boss attack being played: its health and level, read by boss puffets and their abilities.
// The special-events work grows it into the boss event's manager; for now whoever starts a boss
// game sets the attack. It also holds the game's seeded generator for boss gameplay draws, so
// that a run with the same seed gives the same shield timings. Main thread only.
class CBossManager
{
public:
    static constexpr float InvalidTypeHealth = 1000.0f;

    struct SBossAttack
    {
        float BossHealth = 0.0f; // 0: the boss type's default health
        int32_t BossLevel = 1;   // 1-based
    };

    void SetAttack(const SBossAttack& attack);
    void ClearAttack();
    bool HasAttack() const { return m_HasAttack; }

    // The attack's health, or the default health of the boss type when the attack gives none.
    float GetBossHealth(uint32_t bossType) const;
    // The attack's level; 1 when no attack is set.
    int32_t GetBossLevel() const { return m_HasAttack ? m_Attack.BossLevel : 1; }
    // 3000, 2500, 2500, 1800 for the four bosses; 1000 with a log line for any other type.
    static float GetDefaultHealthForBossType(uint32_t bossType);

    void SeedGameplay(uint32_t seed) { m_Gameplay.seed(seed); }
    // A gameplay draw from the game's seeded generator.
    uint32_t NextGameplayDraw() { return m_Gameplay(); }

private:
    SBossAttack m_Attack;
    bool m_HasAttack = false;
    MinStd m_Gameplay{1};
};
