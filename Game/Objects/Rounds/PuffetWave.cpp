/*
 * Paces the release of a wave's puffets with one timer, which starts below zero by the start time
 * and gives up one interval for each release. When an interval is full, the factory builds a
 * puffet, its due status effects are added and the puffet manager receives it. The count of
 * puffets left alone decides when the wave is done.
 */
#include "Game/Objects/Rounds/PuffetWave.h"

#include "BaseApplication/GameTime.h"
#include "Game/Factories/GameRules.h"
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Objects/Puffets/StatusEffects/FreeplayStatusEffect.h"
#include "Game/Objects/Puffets/StatusEffects/LineStatusEffects.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/Logger.h"

CPuffetWave::CPuffetWave(const SWaveInfo& info, CGameSystemPointers* systemPointers)
    : m_pSystemPointers(systemPointers), m_Info(info), m_Remaining(info.Count), m_Timer(-info.StartTime)
{
    // An empty wave skips the division by zero; its interval stays 0 and SpawnPuffet returns at
    // once.
    if (info.Count == 0)
        SKY_LOG("Wave has been told to spawn 0 puffets");
    else
        m_Interval = info.Duration / static_cast<float>(info.Count);
}

void CPuffetWave::Process(const GameTime& time)
{
    m_Timer += time.deltaSeconds;
    // With start 2, duration 10 and count 5 the interval is 2 and the timer starts at -2, so the
    // first puffet comes at 4 seconds and the last at 12.
    if (m_Timer >= m_Interval)
    {
        SpawnPuffet();
        // Subtracting instead of zeroing keeps the surplus time, so the pace does not drift.
        m_Timer -= m_Interval;
    }
}

void CPuffetWave::SpawnPuffet()
{
    if (!m_pSystemPointers || m_Remaining == 0)
        return;
    --m_Remaining;
    CPuffetFactory* factory = m_pSystemPointers->m_pPuffetFactory;
    CPuffetManager* manager = m_pSystemPointers->m_pPuffetManager;
    // A type no puffet is named after (an unknown name in the round file) has no definition.
    const char* name = NameOfBit(PuffetType::Names, m_Info.PuffetType);
    if (!factory || !manager || !name)
        return;
    std::unique_ptr<CPuffet> puffet =
        factory->InstantiateByName(name + std::string(CPuffetFactory::Extension), 0);
    if (!puffet)
        return;
    if (m_Info.IsCamo)
        puffet->AddStatusEffect(new CCamoStatusEffect(), false);
    if (m_Info.IsRegen)
        puffet->AddStatusEffect(new CRegenStatusEffect(), false);
    if (IsFreeplay())
        puffet->AddStatusEffect(new CFreeplayStatusEffect(), false);
    manager->Add(puffet.release());
}

bool CPuffetWave::IsFreeplay() const
{
    // Relies on SpawnPuffet having checked the system pointers.
    const CGameRules* rules = m_pSystemPointers->m_pGameRules;
    const CRoundManager* rounds = m_pSystemPointers->m_pRoundManager;
    return rules && rounds && rounds->GetRoundNumber() > rules->TargetRound;
}
