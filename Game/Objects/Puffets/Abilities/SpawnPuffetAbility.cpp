/*
 * Turns an owner's falling health into the release of further puffets. The constructor notes how
 * many health sections are left. Process compares that count with the current health and walks
 * down the lost sections one at a time. SpawnPuffet derives the due list entry from the count, so
 * the count has to be lowered before the call.
 */
#include "Game/Objects/Puffets/Abilities/SpawnPuffetAbility.h"

#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/BossManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Registry/GameSystemPointers.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float ReleaseSpacing = 5.0f;

// Whole sections of health left: trunc(max(health, 0) / full × sections); all of them at a full
// health of 0.
int32_t SectionsOfHealthLeft(float health, float fullHealth, int32_t sections)
{
    if (fullHealth == 0.0f)
        return sections;
    return static_cast<int32_t>(
        std::trunc(std::max(health, 0.0f) / fullHealth * static_cast<float>(sections)));
}
} // namespace

// m_SectionsLeft is computed from m_StartHealth and m_FullHealth, so the class must go on
// declaring those two before it. Sections already gone at the start release nothing.
CSpawnPuffetAbility::CSpawnPuffetAbility(CGameSystemPointers* systemPointers, CPuffet* owner, int32_t type,
                                         int32_t sections, std::vector<uint32_t> spawnList)
    : CPuffetAbility(systemPointers, owner, type), m_StartHealth(owner->Health),
      m_FullHealth(systemPointers && systemPointers->m_pBossManager
                       ? systemPointers->m_pBossManager->GetBossHealth(owner->GetType())
                       : owner->Health),
      m_Sections(sections), m_SectionsLeft(SectionsOfHealthLeft(m_StartHealth, m_FullHealth, sections)),
      m_SpawnList(std::move(spawnList))
{
}

// Rising health changes nothing: only a fall of at least one section releases.
void CSpawnPuffetAbility::Process(const GameTime&)
{
    const int32_t current = SectionsOfHealthLeft(Owner->Health, m_FullHealth, m_Sections);
    // One hit may cross several boundaries: from 3 sections left to 1 the loop runs twice.
    for (int32_t passed = m_SectionsLeft - current; passed >= 1; --passed)
    {
        const int32_t old = m_SectionsLeft;
        m_SectionsLeft = old - 1;
        if (old > 0 && old != m_Sections)
            SpawnPuffet();
    }
}

void CSpawnPuffetAbility::SpawnPuffet()
{
    // With 4 sections, falling to 2 left gives 4 - 2 - 2 = 0, the first entry; 1 left gives 1. An
    // index past the list releases nothing.
    const int32_t index = m_Sections - m_SectionsLeft - 2;
    if (index < 0 || static_cast<size_t>(index) >= m_SpawnList.size() || !SystemPointers ||
        !SystemPointers->m_pPuffetFactory || !SystemPointers->m_pPuffetManager)
        return;
    const char* name = NameOfBit(PuffetType::Names, m_SpawnList[static_cast<size_t>(index)]);
    if (!name)
        return;
    std::unique_ptr<CPuffet> puffet =
        SystemPointers->m_pPuffetFactory->InstantiateByName(std::string(name) + CPuffetFactory::Extension, 0);
    if (!puffet || puffet->GetType() == 0)
        return;
    m_Released.push_back(puffet->GetType());
    // Each further entry starts 5 more behind the owner, so index 2 is 10 back, but not below
    // distance 0.
    puffet->SetDistance(std::max(0.0f, Owner->GetDistance() - ReleaseSpacing * static_cast<float>(index)));
    SystemPointers->m_pPuffetManager->Add(puffet.release());
}
