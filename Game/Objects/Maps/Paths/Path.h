#pragma once

#include "Game/Objects/Maps/Paths/Graph/SparseGraph.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <vector>

// Bits of SPathLocation::flags besides the flags of the link that entered the current node.
enum ePathLocationFlags : uint32_t
{
    PATH_LOCATION_END = 1,         // the end of a path that does not loop is reached
    PATH_LOCATION_ON_GAP = 4,      // between two nodes, on a link's gap
    PATH_LOCATION_UNDERGROUND = 8, // in a node with GRAPH_NODE_UNDERGROUND
    PATH_LOCATION_HIDDEN = 16,     // in an underground or covered node
    PATH_LOCATION_SPEED_MULT = 32, // in a node whose speed multiplier applies
};

// A segment of a path: the point at or before a distance and the first point at or after it,
// each as (path position, point index), and the graph link that entered the current node.
struct SPathSegment
{
    int32_t fromNode = 0;
    int32_t fromPoint = 0;
    int32_t toNode = 0;
    int32_t toPoint = 0;
    int32_t linkStart = -1;
    int32_t linkEnd = -1;
};

// Where a travelled distance lies on a path. Puffets keep the last one and hand it back as the
// hint of the next search.
struct SPathLocation
{
    CVec2 direction; // from the segment's from-point to its to-point, not normalised
    CVec2 position;
    uint32_t flags = 0;    // ePathLocationFlags and the entering link's flags
    float fraction = 0.0f; // between the from-point (0) and the to-point (1)
    int32_t drawLayer = 0;
    float distance = 0.0f; // less the loop length once a looping path has come round
    float speedMult = 1.0f;
    int32_t fromNode = -1;
    int32_t fromPoint = -1;
    int32_t toNode = -1;
    int32_t toPoint = -1;
    int32_t linkStart = -1;
    int32_t linkEnd = -1;
};

// One route through a path graph: graph nodes in travel order, each linked to the one before.
// Travelled distance runs along the nodes' points and over the links' gaps (except gaps of
// links with GRAPH_LINK_NO_GAP). A path ends or, when its last node links to itself, loops
// round that node. The graph must outlive the path.
class CPath
{
public:
    explicit CPath(const CSparseGraph* graph) : graph(graph) {}

    // Replaces the route. A node that is not in the graph or has no points refuses the whole
    // list (logged) and leaves the path empty.
    void SetNodes(const std::vector<uint32_t>& graphNodes);
    const std::vector<uint32_t>& GetNodes() const { return nodes; }
    float GetLength() const { return length; }
    // (-1, -1), logged, for a path without nodes.
    const CVec2 GetStartPosition() const;

    // Full search from the start; the location's index fields stay -1.
    SPathLocation GetPositionAtDistance(float distance) const;
    // Searches from the previous location, and comes round at a looping end.
    SPathLocation GetPositionAtDistanceFrom(float distance, const SPathLocation& previous) const;
    SPathSegment FindSegment(float distance) const;
    SPathSegment FindSegmentFrom(float distance, const SPathLocation& hint) const;

    // The nearest place on the path's segments and gaps; the outputs are written only when a
    // place is nearer than the largest float, so the caller presets them. With skipCovered,
    // underground and covered nodes and the gaps into them are left out.
    void GetClosestPoint(const CVec2& point, float& distanceOut, float& travelledOut, CVec2& directionOut,
                         bool skipCovered) const;
    // The nearest path point whose direction of travel is within maxDifference of the heading
    // (degrees); the first point of the path when none is nearer.
    void GetClosestPointWithHeading(const CVec2& point, CVec2& pointOut, CVec2& directionOut,
                                    float headingDegrees, float maxDifferenceDegrees) const;

private:
    const SGraphNode& NodeAt(int32_t position) const { return *graph->GetNode(nodes[position]); }
    const CVec2& PointAt(int32_t position, int32_t point) const { return NodeAt(position).points[point]; }
    bool IsUsableHint(const SPathLocation& hint) const;
    void ScanForward(float distance, int32_t firstNode, int32_t firstPoint, SPathSegment& segment) const;
    void ScanBackward(float distance, int32_t lastNode, SPathSegment& segment) const;
    SPathLocation MakeLocation(float distance, const SPathSegment& segment, const CVec2& previousDirection,
                               bool hinted) const;
    bool GetLoopSpan(int32_t position, float& span) const;

    const CSparseGraph* graph;
    std::vector<uint32_t> nodes;
    std::vector<std::vector<float>> cumulative; // travelled distance at every point of every node
    float length = 0.0f;
};
