/*
 * Stores a track as two parallel lists, the nodes and for each node the links that leave it, both
 * reached by the node's index. AddNode lengthens both lists together, and AddLink accepts only
 * indices that already exist, so nodes have to be added before the links that use them. Lookups by
 * index or by pair of nodes never fail hard: they log or return null, zero or a shared empty link.
 * Reverse rebuilds both lists and then swaps them in.
 */
#include "Game/Objects/Maps/Paths/Graph/SparseGraph.h"

#include "Utilities/Logger.h"

#include <algorithm>

namespace
{
// What a missing link reads as: no gap, no flags.
const SGraphLink EmptyLink;
} // namespace

// Appends to the distances, so they must be empty on entry. Points (0,0), (3,4) and (3,10) give 0,
// 5 and 11.
void CSparseGraph::ComputeDistances(SGraphNode& node)
{
    float sum = 0.0f;
    for (size_t i = 0; i < node.points.size(); ++i)
    {
        node.distances.push_back(sum);
        if (i + 1 < node.points.size())
            sum += (node.points[i + 1] - node.points[i]).Length();
    }
}

void CSparseGraph::AddNode(const SGraphNode& node)
{
    nodes.push_back(node);
    ComputeDistances(nodes.back());
    // Keeps links as long as nodes; the index checks measure links, but their result is used to
    // index nodes as well.
    links.emplace_back();
}

void CSparseGraph::AddLink(const int& start, const int& end, const int& flags, const int drawLayer)
{
    const int count = static_cast<int>(links.size());
    if (!IsNodeIndex(start))
    {
        SKY_LOG("Start Node Index (%d) Out Of Range (%d)", start, count);
        return;
    }
    if (!IsNodeIndex(end))
    {
        SKY_LOG("End Node Index (%d) Out Of Range (%d)", end, count);
        return;
    }
    std::vector<SGraphLink>& list = links[start];
    auto existing =
        std::find_if(list.begin(), list.end(), [end](const SGraphLink& l) { return l.end == end; });
    if (existing != list.end())
    {
        // There is one link for each pair of nodes. A repeated one sets the flags anew, while the
        // length and draw layer stay those of the first.
        existing->flags = flags | GRAPH_LINK_FOLLOW;
        return;
    }
    // A node without points has no end to measure from: its gaps are 0 long.
    const std::vector<CVec2>& from = nodes[start].points;
    const std::vector<CVec2>& to = nodes[end].points;
    const float length = from.empty() || to.empty() ? 0.0f : (to.front() - from.back()).Length();
    list.push_back({start, end, flags | GRAPH_LINK_FOLLOW, length, drawLayer});
}

void CSparseGraph::AddLink(const SGraphLink& link)
{
    // The length in the given link is not used; it is measured again from the nodes.
    AddLink(link.start, link.end, link.flags, link.drawLayer);
}

void CSparseGraph::SetLinkFlags(const int& node, const int& i, const int32_t flags)
{
    if (IsNodeIndex(node) && i >= 0 && i < static_cast<int>(links[node].size()))
        links[node][i].flags = flags;
    else
        SKY_LOG("Link %d of node %d Out Of Range (%d)", i, node, static_cast<int>(links.size()));
}

const SGraphNode* CSparseGraph::GetNode(uint32_t index) const
{
    // The pointer lasts only until the node list changes, as AddNode can move the nodes in memory.
    return index < nodes.size() ? &nodes[index] : nullptr;
}

const SGraphLink& CSparseGraph::GetLink(const int& node, const int& i) const
{
    if (IsNodeIndex(node) && i >= 0 && i < static_cast<int>(links[node].size()))
        return links[node][i];
    SKY_LOG("Link %d of node %d Out Of Range (%d)", i, node, static_cast<int>(links.size()));
    return EmptyLink;
}

// The quiet search behind HasLinkTo and GetNodeLinkTo, for which a missing link is null and not
// logged.
const SGraphLink* CSparseGraph::FindLink(int start, int end) const
{
    if (!IsNodeIndex(start))
        return nullptr;
    for (const SGraphLink& link : links[start])
        if (link.end == end)
            return &link;
    return nullptr;
}

const SGraphLink& CSparseGraph::GetNodeLinkTo(const int& start, const int& end) const
{
    if (const SGraphLink* link = FindLink(start, end))
        return *link;
    SKY_LOG("Failed to find a node link from %d to %d", start, end);
    return EmptyLink;
}

uint32_t CSparseGraph::GetNodeLinkCount(const int& node) const
{
    if (IsNodeIndex(node))
        return static_cast<uint32_t>(links[node].size());
    SKY_LOG("Node Index (%d) Out Of Range (%d)", node, static_cast<int>(links.size()));
    return 0;
}

bool CSparseGraph::HasLinkTo(const int& start, const int& end) const
{
    if (!IsNodeIndex(start))
    {
        SKY_LOG("Start Node Index (%d) Out Of Range (%d)", start, static_cast<int>(links.size()));
        return false;
    }
    return FindLink(start, end) != nullptr;
}

void CSparseGraph::Reverse()
{
    std::vector<SGraphNode> reversedNodes;
    std::vector<std::vector<SGraphLink>> reversedLinks(links.size());
    reversedNodes.reserve(nodes.size());
    for (const SGraphNode& node : nodes)
    {
        SGraphNode copy = node;
        std::reverse(copy.points.begin(), copy.points.end());
        // Distances count from the new first point, so turning the old list around would not do:
        // 0, 5, 11 becomes 0, 6, 11.
        copy.distances.clear();
        ComputeDistances(copy);
        const int32_t ends = copy.flags & (GRAPH_NODE_START | GRAPH_NODE_END);
        // Swaps the two end bits only when exactly one is set: flags 5 become 6. A node with both
        // bits or neither reads the same from either side.
        if (ends == GRAPH_NODE_START || ends == GRAPH_NODE_END)
            copy.flags ^= GRAPH_NODE_START | GRAPH_NODE_END;
        reversedNodes.push_back(std::move(copy));
    }
    for (const std::vector<SGraphLink>& list : links)
    {
        for (const SGraphLink& link : list)
        {
            std::vector<SGraphLink>& target = reversedLinks[link.end];
            const bool known = std::any_of(target.begin(), target.end(),
                                           [&link](const SGraphLink& l) { return l.end == link.start; });
            // The length is kept because the gap still joins the same two points: the old end
            // node's first point is now its last, and the start node's last is now its first.
            if (!known)
                target.push_back({link.end, link.start, link.flags, link.length, link.drawLayer});
        }
    }
    nodes = std::move(reversedNodes);
    links = std::move(reversedLinks);
}

void CSparseGraph::Clear()
{
    nodes.clear();
    links.clear();
}
