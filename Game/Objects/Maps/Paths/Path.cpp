/*
 * Maps a travelled distance to a place on a chain of graph nodes, and a point on the map back to
 * the nearest place on that chain. SetNodes lays the distances of all nodes and gaps end to end in
 * cumulative, which the searches read. A distance is first turned into the two neighbouring points
 * around it, by ScanForward from the start or from an earlier location, or by ScanBackward, and
 * MakeLocation then interpolates between them and gathers the flags. A last node linked to itself
 * makes the track go round instead of ending. The distances are copied from the graph, so a change
 * to the graph needs SetNodes again.
 */
#include "Game/Objects/Maps/Paths/Path.h"

#include "Math/CollisionDetection/CollisionDetection.h"
#include "Math/MathHelper.h"
#include "Utilities/Logger.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace
{
// Segments and loops shorter than this count as having no length.
constexpr float LengthEpsilon = 1e-6f;
constexpr int32_t HiddenNodeFlags = GRAPH_NODE_UNDERGROUND | GRAPH_NODE_COVERED;
} // namespace

void CPath::SetNodes(const std::vector<uint32_t>& graphNodes)
{
    nodes.clear();
    cumulative.clear();
    length = 0.0f;
    // Every index is checked before any is stored, so one bad index leaves the path empty and not
    // cut short. The code below can then rely on each node having at least one point.
    for (uint32_t index : graphNodes)
    {
        const SGraphNode* node = graph ? graph->GetNode(index) : nullptr;
        if (!node || node->points.empty())
        {
            SKY_LOG("Path node %u is not in the graph or has no points", index);
            return;
        }
    }
    nodes = graphNodes;
    float sum = 0.0f;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const SGraphNode& node = NodeAt(static_cast<int32_t>(i));
        std::vector<float>& list = cumulative.emplace_back();
        // Two nodes 10 long with a gap of 5 between them give 0, 10 and 15, 25, and a length of
        // 25. With GRAPH_LINK_NO_GAP on the link they give 0, 10 and 10, 20, and a length of 20.
        for (float distance : node.distances)
            list.push_back(sum + distance);
        sum += node.distances.back();
        if (i + 1 < nodes.size())
        {
            const SGraphLink& link = graph->GetNodeLinkTo(nodes[i], nodes[i + 1]);
            if (!(link.flags & GRAPH_LINK_NO_GAP))
                sum += link.length;
        }
    }
    length = sum;
}

const CVec2 CPath::GetStartPosition() const
{
    if (nodes.empty())
    {
        SKY_LOG("No nodes in path");
        // This value can also be a real map position, so a caller that has to tell an empty path
        // apart must do so in another way.
        return {-1.0f, -1.0f};
    }
    return PointAt(0, 0);
}

// Looks for the first point at or beyond the distance and leaves the point before it as the from
// end. With distances 0, 10 and 15, 25, a distance of 12 gives the last point of node 0 and the
// first of node 1, which is the gap. A distance equal to a point's belongs to the stretch that
// ends there.
void CPath::ScanForward(float distance, int32_t firstNode, int32_t firstPoint, SPathSegment& segment) const
{
    const int32_t count = static_cast<int32_t>(nodes.size());
    for (int32_t i = firstNode; i < count; ++i)
    {
        const std::vector<float>& points = cumulative[i];
        const int32_t last = static_cast<int32_t>(points.size()) - 1;
        const int32_t start = i == firstNode ? firstPoint : 0;
        if (start > last)
            continue;
        if (distance > points[last])
        {
            // The whole node lies behind the distance, so its points need no look; its last point
            // is the from end if the next node starts beyond the distance.
            segment.fromNode = i;
            segment.fromPoint = last;
            continue;
        }
        // The link is the one that leads into this node, and it holds for the gap before the node
        // as well as for its inside. The first node has none, hence -1.
        segment.linkStart = i > 0 ? static_cast<int32_t>(nodes[i - 1]) : -1;
        segment.linkEnd = i > 0 ? static_cast<int32_t>(nodes[i]) : -1;
        for (int32_t j = start; j <= last; ++j)
        {
            if (distance <= points[j])
            {
                segment.toNode = i;
                segment.toPoint = j;
                // At or before the start there is no earlier point, so both ends are the first
                // point.
                if (i == 0 && j == 0)
                {
                    segment.fromNode = 0;
                    segment.fromPoint = 0;
                }
                return;
            }
            segment.fromNode = i;
            segment.fromPoint = j;
        }
    }
    // Beyond the last point (or before a hint that was already past it).
    segment.toNode = segment.fromNode;
    segment.toPoint = segment.fromPoint;
}

// The counterpart of ScanForward: finds the last point at or before the distance and keeps the
// point after it as the to end. A distance equal to a point's belongs here to the stretch that
// begins there, so on the last point of a node that is followed by a gap this gives the gap, where
// ScanForward gives the node.
void CPath::ScanBackward(float distance, int32_t lastNode, SPathSegment& segment) const
{
    const int32_t finalNode = static_cast<int32_t>(nodes.size()) - 1;
    for (int32_t i = lastNode; i >= 0; --i)
    {
        const std::vector<float>& points = cumulative[i];
        if (points.front() > distance)
        {
            // Remembered in case the distance lies on the gap before this node, whose far end is
            // this first point.
            segment.toNode = i;
            segment.toPoint = 0;
            continue;
        }
        const int32_t last = static_cast<int32_t>(points.size()) - 1;
        for (int32_t j = last; j >= 0; --j)
        {
            if (points[j] > distance)
            {
                segment.toNode = i;
                segment.toPoint = j;
                continue;
            }
            const bool onLastPoint = j == last;
            if (onLastPoint && i != finalNode)
            {
                // On the gap after this node.
                segment.linkStart = static_cast<int32_t>(nodes[i]);
                segment.linkEnd = static_cast<int32_t>(nodes[i + 1]);
            }
            else if (i > 0)
            {
                segment.linkStart = static_cast<int32_t>(nodes[i - 1]);
                segment.linkEnd = static_cast<int32_t>(nodes[i]);
                // Nothing follows the last point of the path, so both ends become that point.
                if (onLastPoint)
                {
                    segment.toNode = i;
                    segment.toPoint = j;
                }
            }
            // Back inside the first node the hint's link stays: a puffet knocked back there
            // keeps the draw layer and flags of the link it came over.
            segment.fromNode = i;
            segment.fromPoint = j;
            return;
        }
    }
    // Before the start.
    segment.fromNode = segment.toNode;
    segment.fromPoint = segment.toPoint;
}

SPathSegment CPath::FindSegment(float distance) const
{
    SPathSegment segment;
    ScanForward(distance, 0, 0, segment);
    return segment;
}

bool CPath::IsUsableHint(const SPathLocation& hint) const
{
    const int32_t count = static_cast<int32_t>(nodes.size());
    auto valid = [&](int32_t node, int32_t point) {
        // The node is tested first, since the point's range is read from that node's list.
        return node >= 0 && node < count && point >= 0 &&
               point < static_cast<int32_t>(cumulative[node].size());
    };
    // A hint from another path, or a stale one, would send the search out of range.
    return valid(hint.fromNode, hint.fromPoint) && valid(hint.toNode, hint.toPoint);
}

SPathSegment CPath::FindSegmentFrom(float distance, const SPathLocation& hint) const
{
    if (!IsUsableHint(hint))
        return FindSegment(distance);
    // Starts as a copy of the hint, because the scans write only the fields they settle: a hint
    // past the end keeps its link when the distance grows further.
    SPathSegment segment{hint.fromNode, hint.fromPoint, hint.toNode,
                         hint.toPoint,  hint.linkStart, hint.linkEnd};
    // Going on starts at the hint's from end and going back at its to end, so the stretch the hint
    // lies on is searched in both cases, and a small step visits few points.
    if (distance >= hint.distance)
        ScanForward(distance, hint.fromNode, hint.fromPoint, segment);
    else
        ScanBackward(distance, hint.toNode, segment);
    return segment;
}

// Turns a segment into a location. With hinted set it also stores the segment's indices, so that
// the result can serve as the next hint, keeps the previous direction on a single point, and
// reports the speed multiplier and the hidden flag of a single point.
SPathLocation CPath::MakeLocation(float distance, const SPathSegment& segment, const CVec2& previousDirection,
                                  bool hinted) const
{
    SPathLocation location;
    if (hinted)
    {
        location.fromNode = segment.fromNode;
        location.fromPoint = segment.fromPoint;
        location.toNode = segment.toNode;
        location.toPoint = segment.toPoint;
        location.linkStart = segment.linkStart;
        location.linkEnd = segment.linkEnd;
    }
    location.drawLayer = 1;
    location.distance = distance;
    const int32_t graphNodes = static_cast<int32_t>(graph->GetNodeCount());
    // IsUsableHint does not check a hint's link numbers, so they are held against the graph here
    // before they are used.
    if (segment.linkStart >= 0 && segment.linkEnd >= 0 && segment.linkStart < graphNodes &&
        segment.linkEnd < graphNodes)
    {
        const SGraphLink& link = graph->GetNodeLinkTo(segment.linkStart, segment.linkEnd);
        // The link's bits share one word with the location's own, so the lines below have to add
        // theirs with OR.
        location.flags = static_cast<uint32_t>(link.flags);
        location.drawLayer = link.drawLayer;
    }

    const bool samePoint = segment.fromNode == segment.toNode && segment.fromPoint == segment.toPoint;
    // On a gap the node ahead decides: a gap that leads into a covered node is already hidden.
    const SGraphNode& node = NodeAt(samePoint ? segment.fromNode : segment.toNode);
    if (node.flags & GRAPH_NODE_UNDERGROUND)
        location.flags |= PATH_LOCATION_UNDERGROUND;
    if (samePoint)
    {
        location.position = PointAt(segment.fromNode, segment.fromPoint);
        if (hinted)
        {
            // Two equal points give no direction of their own, so the one before is kept.
            location.direction = previousDirection;
            if (node.flags & HiddenNodeFlags)
                location.flags |= PATH_LOCATION_HIDDEN;
        }
    }
    else
    {
        const CVec2& from = PointAt(segment.fromNode, segment.fromPoint);
        const CVec2& to = PointAt(segment.toNode, segment.toPoint);
        const float start = cumulative[segment.fromNode][segment.fromPoint];
        const float span = cumulative[segment.toNode][segment.toPoint] - start;
        // A segment without length is already travelled.
        location.fraction = span > LengthEpsilon ? (distance - start) / span : 1.0f;
        location.direction = to - from;
        location.position = from + location.direction * location.fraction;
        if (node.flags & HiddenNodeFlags)
            location.flags |= PATH_LOCATION_HIDDEN;
        if (hinted && (node.flags & GRAPH_NODE_SPEED_MULT))
        {
            location.flags |= PATH_LOCATION_SPEED_MULT;
            location.speedMult = node.speedMult;
        }
    }
    if (segment.fromNode != segment.toNode)
        location.flags |= PATH_LOCATION_ON_GAP;
    return location;
}

// The position counts along the path, while the self link is looked up by the node's number in the
// graph. The span covers the node's own points only, without the gap back to its start.
bool CPath::GetLoopSpan(int32_t position, float& span) const
{
    const int32_t graphNode = static_cast<int32_t>(nodes[position]);
    if (!graph->HasLinkTo(graphNode, graphNode))
        return false;
    span = cumulative[position].back() - cumulative[position].front();
    // A loop without length would never come round.
    return span > LengthEpsilon;
}

SPathLocation CPath::GetPositionAtDistance(float distance) const
{
    if (nodes.empty())
    {
        SPathLocation location;
        location.distance = distance;
        location.flags = PATH_LOCATION_END;
        return location;
    }
    const SPathSegment segment = FindSegment(distance);
    // This search starts from nothing, so there is no previous direction to pass on.
    SPathLocation location = MakeLocation(distance, segment, {}, false);
    if (distance >= length)
    {
        float span = 0.0f;
        if (GetLoopSpan(segment.toNode, span))
            location.distance = distance - span;
        else
            location.flags |= PATH_LOCATION_END;
    }
    return location;
}

SPathLocation CPath::GetPositionAtDistanceFrom(float distance, const SPathLocation& previous) const
{
    if (nodes.empty())
        return GetPositionAtDistance(distance);
    SPathLocation hint = previous;
    for (;;)
    {
        const SPathSegment segment = FindSegmentFrom(distance, hint);
        SPathLocation location = MakeLocation(distance, segment, hint.direction, true);
        // The negated test also lets a distance that is not a number leave the loop.
        if (!(distance >= length))
            return location;
        float span = 0.0f;
        if (!GetLoopSpan(segment.toNode, span))
        {
            location.flags |= PATH_LOCATION_END;
            return location;
        }
        // Come round as many times as the distance needs, at once: the result is below the
        // length, so the next pass ends the loop.
        const double over = static_cast<double>(distance) - static_cast<double>(length);
        distance = static_cast<float>(static_cast<double>(length) +
                                      std::fmod(over, static_cast<double>(span)) - static_cast<double>(span));
        // The new distance is lower than the one just used, so the next pass searches backward
        // from the end of the path.
        hint = location;
    }
}

// Tries each stretch inside the nodes and each gap between them, and keeps the nearest. The
// outputs are left untouched when there is nothing to try, as on an empty path or one that is
// wholly skipped, so a caller should set them beforehand.
void CPath::GetClosestPoint(const CVec2& point, float& distanceOut, float& travelledOut, CVec2& directionOut,
                            bool skipCovered) const
{
    float best = std::numeric_limits<float>::max();
    auto consider = [&](const CVec2& a, const CVec2& b, float travelledA, float travelledB)
    {
        const CVec2 closest = CollisionDetection::ClosestPointOnLine(a, b, point, true);
        const float squared = (closest - point).LengthSquared();
        // An equal distance passes, so of two stretches equally near the later one wins.
        if (squared > best)
            return;
        const float segmentLength = (b - a).Length();
        const float t = segmentLength > LengthEpsilon ? (closest - a).Length() / segmentLength : 0.0f;
        distanceOut = MathHelper::Sqrt(squared);
        directionOut = b - a;
        // A closest point 3 along a stretch of 10 that starts at 15 gives 15 + 0.3 * 10 = 18.
        travelledOut = MathHelper::Lerp(travelledA, travelledB, t);
        best = squared;
    };
    const int32_t count = static_cast<int32_t>(nodes.size());
    for (int32_t i = 0; i < count; ++i)
    {
        const SGraphNode& node = NodeAt(i);
        // Leaves out the gap after the node too, so a gap is tried only when the nodes on both
        // sides can be seen.
        if (skipCovered && (node.flags & HiddenNodeFlags))
            continue;
        const int32_t last = static_cast<int32_t>(node.points.size()) - 1;
        for (int32_t j = 0; j < last; ++j)
            consider(node.points[j], node.points[j + 1], cumulative[i][j], cumulative[i][j + 1]);
        if (i + 1 >= count)
            continue;
        const SGraphNode& next = NodeAt(i + 1);
        const bool gapHidden = (next.flags & HiddenNodeFlags) ||
                               (graph->GetNodeLinkTo(nodes[i], nodes[i + 1]).flags & GRAPH_LINK_NO_GAP);
        // With skipCovered set, a gap that adds no distance is left out like a covered one.
        if (!(skipCovered && gapHidden))
            consider(node.points[last], next.points.front(), cumulative[i][last], cumulative[i + 1].front());
    }
}

// Compares the nodes' points only, not places between them. The first point is the answer until a
// point at least as near, whose direction fits the heading, takes its place. On an empty path the
// outputs stay as they were.
void CPath::GetClosestPointWithHeading(const CVec2& point, CVec2& pointOut, CVec2& directionOut,
                                       float headingDegrees, float maxDifferenceDegrees) const
{
    if (nodes.empty())
        return;
    const float heading = MathHelper::DegToRad(headingDegrees);
    const float maxDifference = MathHelper::DegToRad(maxDifferenceDegrees);
    const std::vector<CVec2>& first = NodeAt(0).points;
    pointOut = first[0];
    // This direction keeps the length of the stretch, while one chosen in the loop below has been
    // through GetUnitOrZero.
    directionOut = first.size() > 1 ? first[1] - first[0] : CVec2();
    float best = (pointOut - point).LengthSquared();
    for (int32_t i = 0; i < static_cast<int32_t>(nodes.size()); ++i)
    {
        const std::vector<CVec2>& points = NodeAt(i).points;
        for (size_t j = 0; j < points.size(); ++j)
        {
            const float squared = (points[j] - point).LengthSquared();
            if (squared > best)
                continue;
            CVec2 direction;
            if (j + 1 < points.size())
                direction = points[j + 1] - points[j];
            else if (j > 0)
                direction = points[j] - points[j - 1];
            direction = direction.GetUnitOrZero();
            // The turn from the heading to the direction, within half a turn either way.
            const double angle = MathHelper::ATan2(direction.y, direction.x);
            // Without the wrap, a direction of 10 degrees against a heading of 350 would differ by
            // 340; the remainder makes it 20.
            const double turn = std::remainder(angle - static_cast<double>(heading), 2.0 * std::numbers::pi);
            // Strictly less, so a turn of exactly the allowed difference is refused, and a limit
            // of 0 accepts nothing.
            if (MathHelper::Abs(turn) < static_cast<double>(maxDifference))
            {
                pointOut = points[j];
                directionOut = direction;
                best = squared;
            }
        }
    }
}
