/*
 * Implements two effects built with one layer: a bare marker, and a timed sting that hurts its
 * owner at intervals and credits its tower.
 */
#include "Game/Objects/Puffets/StatusEffects/BeeStatusEffects.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Objects/Puffets/Puffet.h"

namespace
{
constexpr float StingDamage = 1.0f;
constexpr uint32_t NoDamageTypes = 0;
} // namespace

CStatusEffect* CBeeTarget::Clone() const
{
    return new CBeeTarget;
}

uint32_t CBeeTarget::GetType() const
{
    return StatusEffect::BeeTarget;
}

CBeeSting::CBeeSting(float duration, float damageInterval)
    : CStatusEffect(1), m_DamageInterval(damageInterval)
{
    Duration = duration;
    TimeRemaining = duration;
    DrawOrder = 1;
}

CStatusEffect* CBeeSting::Clone() const
{
    // The copy starts with the full duration and an empty tick timer, not with the time left.
    auto* clone = new CBeeSting(Duration, m_DamageInterval);
    clone->SetTower(GetTower());
    return clone;
}

uint32_t CBeeSting::GetType() const
{
    return StatusEffect::BeeSting;
}

void CBeeSting::Process(const GameTime& time)
{
    TimeRemaining -= time.deltaSeconds;
    if (TimeRemaining <= 0.0f)
        Expired = true;
    if (m_DamageInterval < 0.0f)
        return;
    m_TickTimer += time.deltaSeconds;
    if (m_TickTimer < m_DamageInterval)
        return;
    // Zeroing drops the overshoot: with an interval of 1.0 and steps of 0.4, ticks come every 1.2
    // seconds.
    m_TickTimer = 0.0f;
    Owner->ApplyDamage(NoDamageTypes, false, StingDamage);
    if (GetTower())
        GetTower()->AddPops(1, Owner);
}
