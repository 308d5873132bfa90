#include "Game/Objects/Maps/Paths/PathFinder.h"

#include "Game/Objects/Maps/Paths/Graph/SparseGraph.h"
#include "Game/Objects/Maps/Paths/Path.h"

#include <vector>

bool CDepthFirstPathFinder::IsGoal(int32_t node, int32_t end) const
{
    if (node == end)
        return true;
    if (end != -1)
        return false;
    const uint32_t links = m_pGraph->GetNodeLinkCount(node);
    return links == 0 || m_pGraph->GetLink(node, 0).end == node;
}

// The search keeps its own stack of (node, next link) instead of recursing, so a long chain of
// nodes in a path file cannot exhaust the thread's stack; it visits in the same order.
bool CDepthFirstPathFinder::FindPath(const int32_t start, const int32_t end, CPath& path)
{
    const auto nodeCount = static_cast<int32_t>(m_pGraph->GetNodeCount());
    if (start < 0 || start >= nodeCount || end < -1 || end >= nodeCount)
        return false;

    struct SFrame
    {
        int32_t node;
        int32_t nextLink;
    };
    std::vector<bool> visited(static_cast<size_t>(nodeCount), false);
    std::vector<SFrame> route{{start, 0}};
    visited[static_cast<size_t>(start)] = true;
    bool found = IsGoal(start, end);
    while (!found && !route.empty())
    {
        SFrame& frame = route.back();
        // The count is read again for every link, as the graph may say otherwise by now.
        if (frame.nextLink >= static_cast<int32_t>(m_pGraph->GetNodeLinkCount(frame.node)))
        {
            route.pop_back();
            continue;
        }
        const SGraphLink& link = m_pGraph->GetLink(frame.node, frame.nextLink++);
        if (!(link.flags & GRAPH_LINK_FOLLOW) || link.end < 0 || link.end >= nodeCount ||
            visited[static_cast<size_t>(link.end)])
            continue;
        visited[static_cast<size_t>(link.end)] = true;
        route.push_back({link.end, 0});
        found = IsGoal(link.end, end);
    }
    if (!found)
        return false;

    std::vector<uint32_t> nodes;
    nodes.reserve(route.size());
    for (const SFrame& frame : route)
        nodes.push_back(static_cast<uint32_t>(frame.node));
    path.SetNodes(nodes);
    return true;
}
