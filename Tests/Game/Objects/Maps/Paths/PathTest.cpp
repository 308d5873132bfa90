#include "Game/Objects/Maps/Paths/Path.h"

#include "Support/LogCapture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
SGraphNode Node(std::vector<CVec2> points, int32_t flags = 0, float speedMult = 1.0f)
{
    SGraphNode node;
    node.points = std::move(points);
    node.flags = flags;
    node.speedMult = speedMult;
    return node;
}

// A: (0,0)-(10,0); B: (10,5)-(20,5); the link A -> B (gap 5, draw layer 2).
CSparseGraph TwoNodes(int linkFlags)
{
    CSparseGraph graph;
    graph.AddNode(Node({{0, 0}, {10, 0}}));
    graph.AddNode(Node({{10, 5}, {20, 5}}));
    graph.AddLink(0, 1, linkFlags, 2);
    return graph;
}

// A square walked round from (0,0), its one node linking to itself.
CSparseGraph Loop()
{
    CSparseGraph graph;
    graph.AddNode(Node({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    graph.AddLink(0, 0, 1, 1);
    return graph;
}

struct Expected
{
    float distance;
    int32_t fromNode, fromPoint, toNode, toPoint;
    float fraction;
    CVec2 position;
    uint32_t flags;
    int32_t drawLayer;
};

void ExpectLocation(const CPath& path, const Expected& e)
{
    const SPathSegment segment = path.FindSegment(e.distance);
    EXPECT_EQ(segment.fromNode, e.fromNode) << e.distance;
    EXPECT_EQ(segment.fromPoint, e.fromPoint) << e.distance;
    EXPECT_EQ(segment.toNode, e.toNode) << e.distance;
    EXPECT_EQ(segment.toPoint, e.toPoint) << e.distance;
    const SPathLocation full = path.GetPositionAtDistance(e.distance);
    const SPathLocation hinted = path.GetPositionAtDistanceFrom(e.distance, SPathLocation());
    for (const SPathLocation& location : {full, hinted})
    {
        EXPECT_FLOAT_EQ(location.fraction, e.fraction) << e.distance;
        EXPECT_EQ(location.position, e.position) << e.distance;
        EXPECT_EQ(location.flags, e.flags) << e.distance;
        EXPECT_EQ(location.drawLayer, e.drawLayer) << e.distance;
        EXPECT_FLOAT_EQ(location.distance, e.distance);
    }
    EXPECT_EQ(full.fromNode, -1);
    EXPECT_EQ(full.linkStart, -1);
    EXPECT_EQ(hinted.fromNode, e.fromNode);
    EXPECT_EQ(hinted.toPoint, e.toPoint);
}
} // namespace

TEST(Path, WorkedExamplesAcrossALink)
{
    const CSparseGraph graph = TwoNodes(0);
    CPath path(&graph);
    path.SetNodes({0, 1});
    EXPECT_FLOAT_EQ(path.GetLength(), 25.0f);
    const Expected cases[] = {
        {12, 0, 1, 1, 0, 0.4f, {10, 2}, 5, 2}, // on the gap: the link's flag 1 and the gap's 4
        {10, 0, 0, 0, 1, 1.0f, {10, 0}, 0, 1}, // no link entered yet
        {0, 0, 0, 0, 0, 0.0f, {0, 0}, 0, 1},          {-3, 0, 0, 0, 0, 0.0f, {0, 0}, 0, 1},
        {30, 1, 1, 1, 1, 0.0f, {20, 5}, 1, 1}, // past the end: the end flag, no link
        {17.5f, 1, 0, 1, 1, 0.25f, {12.5f, 5}, 1, 2},
    };
    for (const Expected& e : cases)
        ExpectLocation(path, e);
    EXPECT_EQ(path.GetPositionAtDistance(12).direction, CVec2(0, 5));
    const SPathLocation onGap = path.GetPositionAtDistanceFrom(12, SPathLocation());
    EXPECT_EQ(onGap.linkStart, 0);
    EXPECT_EQ(onGap.linkEnd, 1);
}

TEST(Path, GaplessLinkCountsNoDistance)
{
    const CSparseGraph graph = TwoNodes(GRAPH_LINK_NO_GAP);
    CPath path(&graph);
    path.SetNodes({0, 1});
    EXPECT_FLOAT_EQ(path.GetLength(), 20.0f);
    ExpectLocation(path, {12, 1, 0, 1, 1, 0.2f, {12, 5}, 5, 2});
}

TEST(Path, LoopingEndComesRound)
{
    const CSparseGraph graph = Loop();
    CPath path(&graph);
    path.SetNodes({0});
    EXPECT_FLOAT_EQ(path.GetLength(), 30.0f);

    const SPathLocation looped = path.GetPositionAtDistanceFrom(35, SPathLocation());
    EXPECT_EQ(looped.position, CVec2(5, 0));
    EXPECT_EQ(looped.direction, CVec2(10, 0));
    EXPECT_FLOAT_EQ(looped.distance, 5.0f);
    EXPECT_EQ(looped.flags, 0u);

    const SPathLocation full = path.GetPositionAtDistance(35);
    EXPECT_EQ(full.position, CVec2(0, 10)); // the full search only shortens the distance
    EXPECT_FLOAT_EQ(full.distance, 5.0f);
    EXPECT_EQ(full.flags, 0u);

    // Many rounds at once, and a distance too large to subtract a round from, still end.
    const SPathLocation far = path.GetPositionAtDistanceFrom(30.0f * 1000 + 25, looped);
    EXPECT_NEAR(far.position.x, 5.0f, 1e-2f);
    EXPECT_NEAR(far.position.y, 10.0f, 1e-2f);
    const SPathLocation huge = path.GetPositionAtDistanceFrom(1e12f, SPathLocation());
    EXPECT_LT(huge.distance, 30.0f);
    EXPECT_TRUE(std::isfinite(huge.position.x));
}

TEST(Path, LoopIsDecidedByTheLastNodeOfTheRoute)
{
    CSparseGraph graph;
    graph.AddNode(Node({{0, 0}}));
    graph.AddNode(Node({{0, 0}, {10, 0}}));
    graph.AddNode(Node({{10, 0}, {10, 10}, {0, 10}, {10, 0}}));
    graph.AddLink(1, 2, 1, 1);
    graph.AddLink(2, 2, 1, 1);
    CPath path(&graph);
    path.SetNodes({1, 2});
    const float length = path.GetLength();
    const SPathLocation location = path.GetPositionAtDistanceFrom(length + 5, SPathLocation());
    // Round the square once: 5 along its first side.
    EXPECT_FLOAT_EQ(location.distance, 15.0f);
    EXPECT_NEAR(location.position.x, 10.0f, 1e-4f);
    EXPECT_NEAR(location.position.y, 5.0f, 1e-4f);
    EXPECT_EQ(location.toNode, 1);
}

TEST(Path, HintedSearchAgreesWithTheFullOne)
{
    CSparseGraph graph;
    graph.AddNode(Node({{0, 0}, {10, 0}, {10, 10}}));
    graph.AddNode(Node({{10, 14}, {10, 30}, {10, 30}, {20, 30}}, GRAPH_NODE_COVERED));
    graph.AddNode(Node({{25, 30}, {40, 30}}, GRAPH_NODE_UNDERGROUND | GRAPH_NODE_SPEED_MULT, 0.5f));
    graph.AddLink(0, 1, 1, 2);
    graph.AddLink(1, 2, GRAPH_LINK_NO_GAP, 3);
    CPath path(&graph);
    path.SetNodes({0, 1, 2});
    const float length = path.GetLength();

    SPathLocation previous;
    // Walking back into the first node keeps the link of the hint, which a full search from the
    // start has not entered yet: from there on only the places agree.
    const float firstNodeEnd = 20.0f;
    auto check = [&](float distance)
    {
        const bool backIntoFirstNode = distance < previous.distance && distance < firstNodeEnd;
        const SPathLocation hinted = path.GetPositionAtDistanceFrom(distance, previous);
        const SPathLocation full = path.GetPositionAtDistance(distance);
        EXPECT_NEAR(hinted.position.x, full.position.x, 1e-4f) << distance;
        EXPECT_NEAR(hinted.position.y, full.position.y, 1e-4f) << distance;
        // Past the end the hinted search still names the link that entered the last node.
        if (distance < length && !backIntoFirstNode)
        {
            EXPECT_EQ(hinted.flags & ~uint32_t(PATH_LOCATION_HIDDEN | PATH_LOCATION_SPEED_MULT),
                      full.flags & ~uint32_t(PATH_LOCATION_HIDDEN))
                << distance;
        }
        EXPECT_FALSE(std::isnan(hinted.fraction)) << distance;
        previous = hinted;
    };
    for (float d = -2; d <= length + 2; d += 0.75f)
        check(d);
    for (float d = length + 2; d >= -2; d -= 1.25f)
        check(d);

    const SPathLocation inside = path.GetPositionAtDistanceFrom(length - 1, SPathLocation());
    EXPECT_EQ(inside.flags & (PATH_LOCATION_UNDERGROUND | PATH_LOCATION_HIDDEN | PATH_LOCATION_SPEED_MULT),
              uint32_t(PATH_LOCATION_UNDERGROUND | PATH_LOCATION_HIDDEN | PATH_LOCATION_SPEED_MULT));
    EXPECT_FLOAT_EQ(inside.speedMult, 0.5f);
    EXPECT_EQ(inside.drawLayer, 3);

    // A hint from a longer path is not trusted.
    SPathLocation stale;
    stale.fromNode = stale.toNode = 7;
    stale.fromPoint = stale.toPoint = 9;
    stale.distance = 100;
    EXPECT_EQ(path.GetPositionAtDistanceFrom(5, stale).position, CVec2(5, 0));
}

TEST(Path, GoingBackIntoTheFirstNodeKeepsTheLinkOfTheHint)
{
    const CSparseGraph graph = TwoNodes(1);
    CPath path(&graph);
    path.SetNodes({0, 1});
    const SPathLocation inB = path.GetPositionAtDistanceFrom(17.5f, SPathLocation());
    ASSERT_EQ(inB.drawLayer, 2);

    // Knocked back from B into A: the link A -> B and its draw layer stay.
    const SPathLocation back = path.GetPositionAtDistanceFrom(5, inB);
    EXPECT_EQ(back.position, CVec2(5, 0));
    EXPECT_EQ(back.fromNode, 0);
    EXPECT_EQ(back.fromPoint, 0);
    EXPECT_EQ(back.toNode, 0);
    EXPECT_EQ(back.toPoint, 1);
    EXPECT_EQ(back.linkStart, 0);
    EXPECT_EQ(back.linkEnd, 1);
    EXPECT_EQ(back.flags, 1u);
    EXPECT_EQ(back.drawLayer, 2);
    // Before the start too.
    EXPECT_EQ(path.GetPositionAtDistanceFrom(-3, inB).drawLayer, 2);

    // A walk that never left A has no link to keep; a full search names none either.
    const SPathLocation inA = path.GetPositionAtDistanceFrom(8, SPathLocation());
    EXPECT_EQ(path.GetPositionAtDistanceFrom(5, inA).drawLayer, 1);
    EXPECT_EQ(path.GetPositionAtDistanceFrom(5, inA).linkStart, -1);
    EXPECT_EQ(path.GetPositionAtDistance(5).drawLayer, 1);

    // Back into B from past the end names the link into B as before.
    const SPathLocation end = path.GetPositionAtDistanceFrom(30, SPathLocation());
    EXPECT_EQ(path.GetPositionAtDistanceFrom(17.5f, end).drawLayer, 2);
}

TEST(Path, EmptyAndRefusedRoutes)
{
    CSparseGraph graph;
    graph.AddNode(Node({{1, 2}}));
    graph.AddNode(Node({}));
    CPath path(&graph);
    LogCapture log;
    EXPECT_EQ(path.GetStartPosition(), CVec2(-1, -1));
    EXPECT_TRUE(log.Contains("No nodes in path"));
    EXPECT_EQ(path.GetPositionAtDistanceFrom(3, SPathLocation()).flags, uint32_t(PATH_LOCATION_END));

    path.SetNodes({0, 4});
    EXPECT_TRUE(path.GetNodes().empty());
    EXPECT_TRUE(log.Contains("Path node 4 is not in the graph or has no points"));
    path.SetNodes({1});
    EXPECT_TRUE(path.GetNodes().empty());

    path.SetNodes({0}); // one point: length 0, always at its end
    EXPECT_EQ(path.GetStartPosition(), CVec2(1, 2));
    const SPathLocation location = path.GetPositionAtDistanceFrom(4, SPathLocation());
    EXPECT_EQ(location.position, CVec2(1, 2));
    EXPECT_EQ(location.flags, uint32_t(PATH_LOCATION_END));
}

TEST(Path, ClosestPoint)
{
    CSparseGraph graph;
    graph.AddNode(Node({{0, 0}, {10, 0}}));
    graph.AddNode(Node({{10, 5}, {20, 5}}, GRAPH_NODE_COVERED));
    graph.AddNode(Node({{20, 10}, {20, 30}}));
    graph.AddLink(0, 1, 1, 1);
    graph.AddLink(1, 2, 1, 1);
    CPath path(&graph);
    path.SetNodes({0, 1, 2});

    float distance = 1e8f, travelled = 0;
    CVec2 direction;
    path.GetClosestPoint({12, 4}, distance, travelled, direction, false);
    EXPECT_FLOAT_EQ(distance, 1.0f);
    EXPECT_FLOAT_EQ(travelled, 17.0f);
    EXPECT_EQ(direction, CVec2(10, 0));

    distance = 1e8f;
    path.GetClosestPoint({12, 4}, distance, travelled, direction, true);
    EXPECT_FLOAT_EQ(distance, std::sqrt(20.0f)); // the covered node and the gaps next to it are left out
    EXPECT_FLOAT_EQ(travelled, 10.0f);
    EXPECT_EQ(direction, CVec2(10, 0));

    distance = 1e8f;
    path.GetClosestPoint({23, 12}, distance, travelled, direction, true);
    EXPECT_FLOAT_EQ(distance, 3.0f);
    EXPECT_FLOAT_EQ(travelled, 32.0f);
}

TEST(Path, ClosestPointWithHeading)
{
    CSparseGraph graph;
    graph.AddNode(Node({{0, 0}, {10, 0}, {10, 10}, {0, 10}}));
    CPath path(&graph);
    path.SetNodes({0});
    CVec2 point, direction;
    path.GetClosestPointWithHeading({9, 9}, point, direction, 90.0f, 45.0f);
    EXPECT_EQ(point, CVec2(10, 0)); // heading down the map: the point where the path turns that way
    EXPECT_EQ(direction, CVec2(0, 1));
    path.GetClosestPointWithHeading({9, 9}, point, direction, 180.0f + 360.0f * 3, 45.0f);
    EXPECT_EQ(point, CVec2(10, 10)); // any number of turns round
    EXPECT_EQ(direction, CVec2(-1, 0));
    path.GetClosestPointWithHeading({1, 11}, point, direction, 180.0f, 45.0f);
    EXPECT_EQ(point, CVec2(0, 10)); // the last point faces along the segment it is reached by
    EXPECT_EQ(direction, CVec2(-1, 0));
    path.GetClosestPointWithHeading({1, 1}, point, direction, 45.0f, 10.0f);
    EXPECT_EQ(point, CVec2(0, 0)); // nothing close enough in heading: the start
    EXPECT_EQ(direction, CVec2(10, 0));
}
