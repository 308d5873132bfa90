/*
 * Runs a boss inside a simulated game and gathers the figures reported about it. Spawn sets the
 * attack and hands the new boss to the puffet manager; each stun event then becomes a projectile
 * here, which Step moves. Step also copies the releases, rebuilds and volleys out of the
 * abilities, so they can still be reported once the boss is gone. It advances the projectiles by
 * one fixed time step, so it has to run once per game step.
 */
#include "Game/Simulation/SimulatedBoss.h"

#include "BaseApplication/GameTime.h"
#include "Events/EventManager.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/BossManager.h"
#include "Game/Managers/PuffetAbilityManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Objects/Puffets/Abilities/BossStunProjectile.h"
#include "Game/Objects/Puffets/Abilities/ShieldAbility.h"
#include "Game/Objects/Puffets/Abilities/SpawnPuffetAbility.h"
#include "Game/Objects/Puffets/Abilities/TowerAbilities.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Simulation/GameSimulation.h"

#include <algorithm>

CSimulatedBoss::CSimulatedBoss(CGameSimulation& game) : m_Game(game)
{
    Subscribe(game.Registry().m_pEventManager);
}

// Defined here because the header only declares CBossStunProjectile, and destroying the owned
// projectiles needs the full type.
CSimulatedBoss::~CSimulatedBoss() = default;

bool CSimulatedBoss::Spawn(const std::string& type, int32_t level, float health, uint32_t seed,
                           std::string& error)
{
    const uint64_t flag = BitOfName(PuffetType::Names, type);
    // An unsuitable type is refused before the boss manager is touched; a missing definition shows
    // only after the attack and seed are set.
    if (!CPuffetFactory::IsBossType(static_cast<uint32_t>(flag)))
    {
        error = "not a boss type: " + type;
        return false;
    }
    CGameSystemPointers& registry = m_Game.Registry();
    registry.m_pBossManager->SetAttack({health, level});
    registry.m_pBossManager->SeedGameplay(seed);
    std::unique_ptr<CPuffet> boss =
        registry.m_pPuffetFactory->InstantiateByName(type + CPuffetFactory::Extension, 0);
    // A definition that yields a puffet of another type is refused like a missing one, and the
    // puffet is destroyed on return.
    if (!boss || boss->GetType() != flag)
    {
        error = "no boss definition for " + type;
        return false;
    }
    // Ownership leaves this class here. No pointer to the boss is kept; FindBoss searches the
    // manager's objects each time instead.
    registry.m_pPuffetManager->Add(boss.release());
    return true;
}

void CSimulatedBoss::Step()
{
    GameTime time;
    time.deltaSeconds = static_cast<float>(CGameSimulation::StepSeconds);
    // Finished projectiles go before the others move, so one that finishes in this step stays in
    // the list until the next.
    std::erase_if(m_Projectiles, [](const std::unique_ptr<CBossStunProjectile>& projectile)
                  { return projectile->IsFinished(); });
    for (const auto& projectile : m_Projectiles)
        projectile->Process(time);
    for (CPuffetAbility* ability : m_Game.Registry().m_pPuffetAbilities->GetAbilities())
    {
        // The stored list is replaced only by a longer one and so never shrinks: with 5 releases
        // stored, a spawner holding 3 changes nothing, while one holding 6 replaces the whole
        // list.
        if (const auto* spawner = dynamic_cast<const CSpawnPuffetAbility*>(ability);
            spawner && spawner->GetReleased().size() > m_Released.size())
            m_Released = spawner->GetReleased();
        if (const auto* shield = dynamic_cast<const CShieldAbility*>(ability))
            m_Rebuilds = shield->GetRebuilds();
        if (const auto* stun = dynamic_cast<const CStunTowersAbility*>(ability))
            m_Volleys = stun->GetVolleys();
    }
}

CPuffet* CSimulatedBoss::FindBoss() const
{
    for (CPuffet* puffet : m_Game.Registry().m_pPuffetManager->GetObjects())
        if (puffet->IsBoss && !puffet->Removed)
            return puffet;
    return nullptr;
}

// The section is the shield's, else the stunning or slowing ability's.
SBossReport CSimulatedBoss::Report() const
{
    SBossReport report;
    report.Rebuilds = m_Rebuilds;
    report.Volleys = m_Volleys;
    // An exploded projectile may still be held because it has not finished, but it no longer
    // counts as flying.
    report.Flying =
        static_cast<size_t>(std::count_if(m_Projectiles.begin(), m_Projectiles.end(),
                                          [](const auto& projectile) { return !projectile->HasExploded(); }));
    // Without a boss the report still carries the rebuilds, volleys and flying projectiles; the
    // remaining fields keep their defaults.
    const CPuffet* boss = FindBoss();
    if (!boss)
        return report;
    report.Present = true;
    report.Health = boss->Health;
    for (CPuffetAbility* ability : m_Game.Registry().m_pPuffetAbilities->GetAbilities())
    {
        // Other puffets may have abilities of the same kinds, and theirs must not fill the boss's
        // section, shield or counts.
        if (ability->GetOwner() != boss)
            continue;
        if (const auto* shield = dynamic_cast<const CShieldAbility*>(ability))
        {
            report.Section = shield->GetCurrentSection();
            report.Shield = shield->GetShieldCurrent();
        }
        else if (const auto* stun = dynamic_cast<const CStunTowersAbility*>(ability))
        {
            report.Section = stun->GetSectionsLost();
            report.Stunned = stun->GetStuns().size();
        }
        else if (const auto* slow = dynamic_cast<const CSlowTowersAbility*>(ability))
        {
            report.Section = slow->GetSectionsLost();
            report.Slowed = slow->GetSlows().size();
        }
    }
    return report;
}

void CSimulatedBoss::HandleEvent(CPuffetStunProjectileEvent* event)
{
    // Only the two points are taken from the event, so nothing here refers to it after the call.
    m_Projectiles.push_back(std::make_unique<CBossStunProjectile>(&m_Game.Registry(), event->From.x,
                                                                  event->From.y, event->To.x, event->To.y));
}
