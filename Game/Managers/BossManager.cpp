#include "Game/Managers/BossManager.h"

#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Utilities/Logger.h"

void CBossManager::SetAttack(const SBossAttack& attack)
{
    m_Attack = attack;
    m_HasAttack = true;
}

void CBossManager::ClearAttack()
{
    m_Attack = SBossAttack{};
    m_HasAttack = false;
}

float CBossManager::GetBossHealth(uint32_t bossType) const
{
    if (m_HasAttack && m_Attack.BossHealth > 0.0f)
        return m_Attack.BossHealth;
    return GetDefaultHealthForBossType(bossType);
}

float CBossManager::GetDefaultHealthForBossType(uint32_t bossType)
{
    switch (bossType)
    {
    case PuffetType::Vedezidozav:
        return 3000.0f;
    case PuffetType::Vurizodivuzido:
    case PuffetType::Vortex:
        return 2500.0f;
    case PuffetType::Raruzerizev:
        return 1800.0f;
    default:
        SKY_LOG("Invalid boss type passed to GetDefaultHealthForBossType");
        return InvalidTypeHealth;
    }
}
