#pragma once

#include "Events/Observer.h"
#include "Game/Events/PuffetEvents.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CBossStunProjectile;
class CGameSimulation;
class CPuffet;

// What a boss in a simulated game is doing, as skysim prints it each second.
struct SBossReport
{
    bool Present = false;
    float Health = 0.0f;
    int32_t Section = 0;
    float Shield = 0.0f;
    uint32_t Rebuilds = 0;
    uint32_t Volleys = 0;
    size_t Stunned = 0;
    size_t Slowed = 0;
    size_t Flying = 0; // stun projectiles on screen
};

// A boss attack in a simulated game: spawns the boss on the boss path under the attack's health
// and level, and shows its stun projectiles as the game screen does. Main thread only.
class CSimulatedBoss : public CObserver<CPuffetStunProjectileEvent>
{
public:
    explicit CSimulatedBoss(CGameSimulation& game);
    ~CSimulatedBoss() override;

    // Sets the attack and spawns the type's boss; false, with the reason, for an unknown type.
    bool Spawn(const std::string& type, int32_t level, float health, uint32_t seed, std::string& error);
    // After each game step: moves the projectiles and drops the finished ones.
    void Step();
    SBossReport Report() const;
    // The puffets the boss has released so far, in order.
    const std::vector<uint32_t>& GetReleased() const { return m_Released; }

    void HandleEvent(CPuffetStunProjectileEvent* event) override;

private:
    CPuffet* FindBoss() const;

    CGameSimulation& m_Game;
    std::vector<std::unique_ptr<CBossStunProjectile>> m_Projectiles;
    std::vector<uint32_t> m_Released;
    uint32_t m_Rebuilds = 0;
    uint32_t m_Volleys = 0;
};
