#pragma once

#include "Math/Vec2.h"

#include <cstdint>
#include <vector>

// Bits of SGraphNode::flags.
enum eGraphNodeFlags : int32_t
{
    GRAPH_NODE_START = 1, // the two ends of the track; reversing the graph swaps them
    GRAPH_NODE_END = 2,
    GRAPH_NODE_UNDERGROUND = 4,
    GRAPH_NODE_COVERED = 8,
    GRAPH_NODE_SPEED_MULT = 16, // speedMult applies to puffets in the node
};

// Bits of SGraphLink::flags; all of them are passed on to the locations beyond the link.
enum eGraphLinkFlags : int32_t
{
    GRAPH_LINK_FOLLOW = 1, // the path finder follows the link; every link has it
    GRAPH_LINK_NO_GAP = 4, // the gap between the two nodes adds no travelled distance
};

// One stretch of track: a polyline in the direction of travel, in map units.
struct SGraphNode
{
    std::vector<CVec2> points;
    std::vector<float> distances; // travelled distance at each point, from the first one
    int32_t flags = 0;
    float speedMult = 1.0f;
};

// Whatever reaches the last point of node start may go on to the first point of node end.
struct SGraphLink
{
    int32_t start = -1;
    int32_t end = -1;
    int32_t flags = 0;
    float length = 0.0f; // from the start node's last point to the end node's first point
    int32_t drawLayer = 1;
};

// A map's track as a directed graph of polyline nodes. A value type: the path manager keeps
// copies, paths point at one, and nodes are reached by index.
class CSparseGraph
{
public:
    // Appends a copy of the node with its distances computed, and an empty link list.
    void AddNode(const SGraphNode& node);
    // Adds the link, or ORs the flags into an existing link between the same nodes. Every link
    // carries GRAPH_LINK_FOLLOW. Indices out of range are logged and nothing is added.
    void AddLink(const int& start, const int& end, const int& flags, const int drawLayer);
    void AddLink(const SGraphLink& link);
    // Sets link i of the node's list to exactly these flags: without GRAPH_LINK_FOLLOW the path
    // finder no longer takes it. Loading never does this. An index out of range is logged.
    void SetLinkFlags(const int& node, const int& i, const int32_t flags);

    uint32_t GetNodeCount() const { return static_cast<uint32_t>(nodes.size()); }
    // Null when the index is not below the node count.
    const SGraphNode* GetNode(uint32_t index) const;
    // Link i of the node's list; an index out of range is logged and gives an empty link.
    const SGraphLink& GetLink(const int& node, const int& i) const;
    // The first link from start to end; a missing one is logged and gives an empty link.
    const SGraphLink& GetNodeLinkTo(const int& start, const int& end) const;
    // 0, logged, for a node out of range.
    uint32_t GetNodeLinkCount(const int& node) const;
    // False, logged, for a start out of range.
    bool HasLinkTo(const int& start, const int& end) const;

    // Turns the direction of travel around in place; node indices stay.
    void Reverse();
    void Clear();

private:
    bool IsNodeIndex(int index) const { return index >= 0 && index < static_cast<int>(links.size()); }
    const SGraphLink* FindLink(int start, int end) const;
    static void ComputeDistances(SGraphNode& node);

    std::vector<SGraphNode> nodes;
    std::vector<std::vector<SGraphLink>> links; // links[i] start at node i, in the order added
};
