/*
 * Turns a map's path graph, its mask and its tower placement rules into plain text. Describe loads
 * the path file and then the mask file, walks the graph's start nodes through the path finder, and
 * ends with the picture from DrawMask. DrawPlacement instead sets up a whole game simulation and
 * asks its map about one tower moved from block to block. Both replace the caller's text, which
 * holds the report on success and the reason on failure.
 */
#include "MapCheck.h"

#include "Game/Factories/TowerFactory.h"
#include "Game/Objects/Maps/Map.h"
#include "Game/Objects/Maps/Masks/MapMaskHelper.h"
#include "Game/Objects/Maps/Paths/Graph/SparseGraphHelper.h"
#include "Game/Objects/Maps/Paths/Path.h"
#include "Game/Objects/Maps/Paths/PathFinder.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Game/Simulation/GameSimulation.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/StringHelper.h"

#include <algorithm>
#include <array>

namespace
{
// Cell kinds in the order they win a tie, with their characters.
constexpr std::array<char, 4> Characters = {'=', '~', '#', '.'};

// Returns an index into Characters. The tests run in that table's order, so a cell flagged both
// track and water counts as track, index 0.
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

// Sets the step, the tower's centre and the caption in DrawPlacement, so the three stay in
// agreement if it changes.
constexpr uint32_t PlacementBlock = 8;

char PlacementCharacter(ePlacementRefusal refusal)
{
    switch (refusal)
    {
    case ePlacementRefusal::None:
        return 'o';
    case ePlacementRefusal::Path:
    case ePlacementRefusal::OffPath:
        return '=';
    case ePlacementRefusal::Water:
    case ePlacementRefusal::Land:
        return '~';
    case ePlacementRefusal::Blocked:
        return '#';
    case ePlacementRefusal::PlayArea:
        return '-';
    case ePlacementRefusal::Overlap:
        return 'x';
    case ePlacementRefusal::Crucible:
        // Leaves the switch for the '!' below, which also serves values without a case.
        break;
    }
    return '!';
}

// How much of a route runs out of sight: along underground or covered nodes and over the gaps
// that lead into them.
float HiddenLength(const CSparseGraph& graph, const std::vector<uint32_t>& route)
{
    constexpr int32_t Hidden = GRAPH_NODE_UNDERGROUND | GRAPH_NODE_COVERED;
    float hidden = 0.0f;
    for (size_t i = 0; i < route.size(); ++i)
    {
        const SGraphNode& node = *graph.GetNode(route[i]);
        if (!(node.flags & Hidden))
            continue;
        // Starts at the second point, so a node with a single point adds no length of its own.
        for (size_t j = 1; j < node.points.size(); ++j)
            hidden += (node.points[j] - node.points[j - 1]).Length();
        // The gap is charged to the hidden node it leads into; a gap from a hidden node to a
        // visible one is not counted. With points (0,0), (30,0), (30,40) the node gives 70, and a
        // previous node ending at (-10,0) adds 10, making 80. The first node of the route has no
        // predecessor to measure from.
        if (i > 0 && !(graph.GetNodeLinkTo(static_cast<int32_t>(route[i - 1]), static_cast<int32_t>(route[i])).flags &
                       GRAPH_LINK_NO_GAP))
            hidden += (node.points.front() - graph.GetNode(route[i - 1])->points.back()).Length();
    }
    return hidden;
}

std::string DescribeRoute(const CSparseGraph& graph, const CPath& path, const std::vector<float>& distances)
{
    const std::vector<uint32_t>& route = path.GetNodes();
    std::string text = "route";
    for (uint32_t node : route)
        text += " " + std::to_string(node);
    text += StringHelper::Format(": length %.1f", path.GetLength());
    if (const float hidden = HiddenLength(graph, route); hidden > 0.0f)
        text += StringHelper::Format(", hidden %.1f", hidden);
    text += "\n";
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
    // A step of 0 would keep both outer loops from advancing.
    const uint32_t step = std::max(cellsPerCharacter, 1u);
    for (uint32_t row = 0; row < mask.GetHeight(); row += step)
    {
        for (uint32_t column = 0; column < mask.GetWidth(); column += step)
        {
            std::array<uint32_t, Characters.size()> counts{};
            // Blocks at the bottom and right edges are clipped to the mask: a width of 20 with
            // step 8 gives three characters, the last covering columns 16 to 19.
            for (uint32_t y = row; y < std::min(row + step, mask.GetHeight()); ++y)
                for (uint32_t x = column; x < std::min(column + step, mask.GetWidth()); ++x)
                    ++counts[KindOf(mask.GetCellFlags(x, y))];
            // max_element returns the first of equal counts, so 32 track and 32 land cells in an 8
            // x 8 block draw '='.
            picture += Characters[std::max_element(counts.begin(), counts.end()) - counts.begin()];
        }
        picture += '\n';
    }
    return picture;
}

bool CMapCheck::DrawPlacement(CBaseFileIO& files, const std::string& id, const std::string& type,
                              std::string& text)
{
    CGameSimulation game(&files);
    SSimulationSetup setup;
    setup.Map = id;
    if (!game.Setup(setup))
    {
        text = "cannot load the map " + id + "\n";
        return false;
    }
    std::unique_ptr<CBaseTower> tower =
        game.Registry().m_pTowerFactory->InstantiateByName(type + ".tower", 0);
    if (!tower)
    {
        text = "no tower definition " + type + ".tower\n";
        return false;
    }
    const CMapMask& mask = game.GetMap().GetMask();
    text = StringHelper::Format(
        "%s on %s; one character per %u x %u block for a tower at its centre: o may stand, "
        "= path, ~ water, # blocked, - play area, x overlap\n",
        type, id, PlacementBlock, PlacementBlock);
    for (uint32_t row = 0; row < mask.GetHeight(); row += PlacementBlock)
    {
        for (uint32_t column = 0; column < mask.GetWidth(); column += PlacementBlock)
        {
            const float half = static_cast<float>(PlacementBlock) / 2.0f;
            // The position must be set before the query below, which receives only the tower.
            // Block column 16, row 8 puts it at the mask's offset plus (20, 12), one map unit per
            // cell.
            tower->SetXY(mask.GetOffset() +
                         CVec2(static_cast<float>(column) + half, static_cast<float>(row) + half));
            text += PlacementCharacter(game.GetMap().FindPlacementRefusal(tower.get(), nullptr));
        }
        text += '\n';
    }
    return true;
}

std::string CMapCheck::LevelPath(const std::string& id)
{
    return "Assets/JSON/LevelDefinitions/" + id + "/" + id;
}

// The same distances are sampled on each route found. A start node without an exit gets its own
// line and does not make the result false.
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
            text += DescribeRoute(graph, path, distances);
        else
            text += StringHelper::Format("route %u: no exit\n", node);
    }
    text += StringHelper::Format(
        "mask %u x %u; one character per 8 x 8 cells: = track, ~ water, # blocked, . land\n", mask.GetWidth(),
        mask.GetHeight());
    // The 8 has to match the caption above, which spells the block size out as text.
    text += DrawMask(mask, 8);
    return true;
}
