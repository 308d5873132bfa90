#pragma once

// What fills a benchmark's game: towers in two rows along the path, and puffets that stay (too
// strong to pop, walked back before they escape, hidden from the towers when a benchmark wants no
// shot fired).
#include "Game/Factories/PuffetFactory.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/PathManager.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/TowerManager.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Registry/GameSystemPointers.h"

#include <functional>
#include <memory>
#include <string>

// Count towers of the type in two rows, 30 points either side of the path, spread along it; each
// is handed to adjust, when given, before the game takes it.
inline void AddBenchTowers(CGameSystemPointers& registry, CPath& path, const std::string& type, int count,
                           const std::function<void(CBaseTower&, int index)>& adjust = {})
{
    CTowerManager& towers = *registry.m_pTowerManager;
    for (int i = 0; i < count; ++i)
    {
        std::unique_ptr<CBaseTower> tower = registry.m_pTowerFactory->InstantiateByName(type, 0);
        const float along = path.GetLength() * (float(i / 2) + 0.5f) / float(count / 2);
        const auto point = path.GetPositionAtDistance(along);
        tower->SetXY(point.position.x, point.position.y + (i % 2 ? 30.0f : -30.0f));
        tower->SeedRandom(1);
        if (adjust)
            adjust(*tower, i);
        towers.Add(tower.release());
    }
    towers.SortTowers();
}

// Far more than any shot takes: nothing pops, so the count stays.
inline constexpr float BenchPuffetHealth = 1.0e9f;
// A pass of the path is rewound to here once a puffet is past this share of it.
inline constexpr float BenchRewindShare = 0.9f;

// Red puffets spread along the path up to the rewind share.
inline void AddBenchPuffets(CGameSystemPointers& registry, CPath& path, int count)
{
    CPuffetManager& puffets = *registry.m_pPuffetManager;
    for (int i = 0; i < count; ++i)
    {
        std::unique_ptr<CPuffet> puffet = registry.m_pPuffetFactory->InstantiateByName("Red.puffet", 0);
        puffet->Health = BenchPuffetHealth;
        CPuffet* added = puffet.release();
        puffets.Add(added);
        added->PlaceOnPath(&path, path.GetLength() * BenchRewindShare * float(i) / float(count));
    }
    puffets.RebuildSpatialLists();
}

// Puffets near the end walk the path again, so none escapes and the count stays.
inline void RewindBenchPuffets(CGameSystemPointers& registry, CPath& path)
{
    for (CPuffet* puffet : registry.m_pPuffetManager->GetObjects())
        if (puffet->GetDistance() > path.GetLength() * BenchRewindShare)
            puffet->PlaceOnPath(&path, puffet->GetDistance() - path.GetLength() * (BenchRewindShare - 0.1f));
}

// Towers see nothing camo: with every puffet camo no shot is fired.
inline void HideBenchPuffets(CGameSystemPointers& registry, bool hidden)
{
    for (CPuffet* puffet : registry.m_pPuffetManager->GetObjects())
        puffet->ActiveEffects = hidden ? puffet->ActiveEffects | StatusEffect::Camo
                                       : puffet->ActiveEffects & ~uint32_t(StatusEffect::Camo);
}
