#pragma once

#include "Game/Factories/PuffetInfo.h"
#include "Game/Factories/Vocabulary/PuffetVocabulary.h"
#include "Game/Managers/PuffetManager.h"
#include "Game/Objects/Maps/Paths/Graph/SparseGraphHelper.h"
#include "Game/Objects/Maps/Paths/Path.h"
#include "Game/Objects/Puffets/Puffet.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Utilities/JSON/JSONWrapper.h"

#include <cstdint>
#include <span>
#include <vector>

// The shipped zedezo_lane track as one path over all its nodes.
inline void LoadZedezoLane(CSparseGraph& graph, CPath& path)
{
    CLinuxFileIO files;
    files.SetAssetRoot(SKYRALLY_ASSET_ROOT);
    CJSONWrapper json(&files);
    CSparseGraphHelper::Load(json, "Assets/JSON/LevelDefinitions/zedezo_lane/zedezo_lane.path", graph,
                             CVec2(0.0f, 0.0f), false);
    std::vector<uint32_t> nodes;
    for (uint32_t i = 0; i < graph.GetNodeCount(); ++i)
        nodes.push_back(i);
    path.SetNodes(nodes);
}

// count puffets spread over the first 95% of the path, their kinds taken in turn from infos
// (every third), every seventh one camo; the manager owns them.
inline void SpreadPuffetsAlongPath(CPuffetManager& puffets, CPath& path, std::span<SPuffetInfo> infos,
                                   int count)
{
    for (int i = 0; i < count; ++i)
    {
        auto* puffet = new CPuffet(nullptr, 0.0f, 0.0f);
        puffet->Info = &infos[static_cast<size_t>(i * 3) % infos.size()];
        if (i % 7 == 0)
            puffet->ActiveEffects |= StatusEffect::Camo;
        puffets.Add(puffet);
        puffet->PlaceOnPath(&path, path.GetLength() * 0.95f * float(i) / float(count));
    }
    puffets.RebuildSpatialLists();
}

// zedezo_lane for benchmarks that keep a fixed crowd of plain red puffets moving: they start spread
// over the first 90% of the path as a wave leaves them, and those that near the end are rewound,
// so the count stays and nobody escapes.
struct SLoopingRedLane
{
    explicit SLoopingRedLane(int puffetCount) : path(&graph), puffets(puffetCount)
    {
        LoadZedezoLane(graph, path);
        info.Type = PuffetType::Red;
        info.RPE = 1;
        info.Radius = 7.0f;
        info.BaseSpeed = 20.0f;
        info.SpeedMultiplier = 0.0f;
    }
    float Rewound(float distance) const
    {
        return distance > path.GetLength() * 0.95f ? distance - path.GetLength() * 0.9f : distance;
    }
    // The first spawned is furthest along.
    float StartDistance(int i) const { return path.GetLength() * 0.9f * float(puffets - i) / float(puffets); }
    // Flat-array stand-ins for the crowd (records with `distance` and `location`), placed alike.
    template <class TFlatPuffet> std::vector<TFlatPuffet> FlatCrowd() const
    {
        std::vector<TFlatPuffet> crowd(static_cast<size_t>(puffets));
        for (int i = 0; i < puffets; ++i)
        {
            crowd[i].distance = StartDistance(i);
            crowd[i].location = path.GetPositionAtDistance(crowd[i].distance);
        }
        return crowd;
    }

    CSparseGraph graph;
    CPath path;
    SPuffetInfo info;
    int puffets;
};
