#include "MapCheck.h"

#include "Game/Objects/Maps/Masks/MapMaskHelper.h"
#include "Game/Objects/Maps/Paths/Graph/SparseGraphHelper.h"
#include "Game/Objects/Maps/Paths/Path.h"
#include "Game/Objects/Maps/Paths/PathFinder.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <array>

namespace
{
// Cell kinds in the order they win a tie, with their characters.
constexpr std::array<char, 4> Characters = {'=', '~', '#', '.'};

size_t KindOf(uint8_t flags)
{
    if (flags & MAP_MASK_TRACK)
        return 0;
    if (flags & MAP_MASK_WATER)
        return 1;
    if (flags & MAP_MASK_BLOCKED)
        return 2;
    return 3;
}

std::string DescribeRoute(const CPath& path, const std::vector<uint32_t>& route,
                          const std::vector<float>& distances)
{
    std::string text = "route";
    for (uint32_t node : route)
        text += " " + std::to_string(node);
    text += StringHelper::Format(": length %.1f\n", path.GetLength());
    for (float distance : distances)
    {
        const SPathLocation at = path.GetPositionAtDistance(distance);
        const CVec2 along = at.direction.GetUnitOrZero();
        text += StringHelper::Format("  at %.1f: (%.1f, %.1f) along (%.2f, %.2f) flags %u\n", distance,
                                     at.position.x, at.position.y, along.x, along.y, at.flags);
    }
    return text;
}
} // namespace

std::string CMapCheck::DrawMask(const CMapMask& mask, uint32_t cellsPerCharacter)
{
    std::string picture;
    const uint32_t step = std::max(cellsPerCharacter, 1u);
    for (uint32_t row = 0; row < mask.GetHeight(); row += step)
    {
        for (uint32_t column = 0; column < mask.GetWidth(); column += step)
        {
            std::array<uint32_t, Characters.size()> counts{};
            for (uint32_t y = row; y < std::min(row + step, mask.GetHeight()); ++y)
                for (uint32_t x = column; x < std::min(column + step, mask.GetWidth()); ++x)
                    ++counts[KindOf(mask.GetCellFlags(x, y))];
            picture += Characters[std::max_element(counts.begin(), counts.end()) - counts.begin()];
        }
        picture += '\n';
    }
    return picture;
}

std::string CMapCheck::LevelPath(const std::string& id)
{
    return "Assets/JSON/LevelDefinitions/" + id + "/" + id;
}

bool CMapCheck::Describe(CBaseFileIO& files, const std::string& id, const std::vector<float>& distances,
                         std::string& text)
{
    const std::string folder = LevelPath(id);
    CJSONWrapper json(&files);
    CSparseGraph graph;
    if (!CSparseGraphHelper::Load(json, folder + ".path", graph, {}, false))
    {
        text = "cannot load " + folder + ".path\n";
        return false;
    }
    CMapMask mask;
    if (!CMapMaskHelper::Load(folder + ".mask", mask, &files))
    {
        text = "cannot load " + folder + ".mask\n";
        return false;
    }
    text = StringHelper::Format("%s: %u nodes\n", id, graph.GetNodeCount());
    for (uint32_t node = 0; node < graph.GetNodeCount(); ++node)
    {
        if (!(graph.GetNode(node)->flags & GRAPH_NODE_START))
            continue;
        CPath path(&graph);
        if (CDepthFirstPathFinder(&graph).FindPath(static_cast<int32_t>(node), -1, path))
            text += DescribeRoute(path, path.GetNodes(), distances);
        else
            text += StringHelper::Format("route %u: no exit\n", node);
    }
    text += StringHelper::Format(
        "mask %u x %u; one character per 8 x 8 cells: = track, ~ water, # blocked, . land\n", mask.GetWidth(),
        mask.GetHeight());
    text += DrawMask(mask, 8);
    return true;
}
