#pragma once

#include "Game/Objects/Maps/Paths/Graph/SparseGraphHelper.h"
#include "Game/Objects/Maps/Paths/Path.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Utilities/JSON/JSONWrapper.h"

#include <cstdint>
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
