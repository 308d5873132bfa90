/*
 * Checks the graph that map paths are built on: nodes made of points, and directed links between
 * them. The first tests build graphs by hand and cover what adding derives, which indices are
 * refused and how a whole graph is turned round. The later ones read graphs from JSON, where
 * points are scaled and offset, bad numbers are held to bounds, and reversing is the last step.
 * Failures show up both in the return value and in the captured log, so most tests look at the two
 * together.
 */
#include "Game/Objects/Maps/Paths/Graph/SparseGraphHelper.h"

#include "Support/LogCapture.h"
#include "Support/TestFileIO.h"
#include "Support/TestJson.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/ScreenInfo.h"

#include <gtest/gtest.h>

namespace
{
// Leaves the distances empty, since adding the node to a graph works them out.
SGraphNode MakeNode(std::vector<CVec2> points, int32_t flags = 0)
{
    SGraphNode node;
    node.points = std::move(points);
    node.flags = flags;
    return node;
}

} // namespace

TEST(SparseGraph, NodeDistances)
{
    CSparseGraph graph;
    graph.AddNode(MakeNode({{0, 0}, {3, 0}, {3, 4}}));
    graph.AddNode(MakeNode({{5, 5}}));
    graph.AddNode(MakeNode({}));
    // Distances run along the points from the first one: 3 to the second, then 4 more makes 7.
    EXPECT_EQ(graph.GetNode(0)->distances, (std::vector<float>{0, 3, 7}));
    EXPECT_EQ(graph.GetNode(1)->distances, (std::vector<float>{0}));
    EXPECT_TRUE(graph.GetNode(2)->distances.empty());
    EXPECT_EQ(graph.GetNode(3), nullptr);
    // As an unsigned index, -1 becomes the largest 32-bit value and is refused like any other
    // index past the end.
    EXPECT_EQ(graph.GetNode(static_cast<uint32_t>(-1)), nullptr);
}

TEST(SparseGraph, LinksMergeAndRefuseBadIndices)
{
    CSparseGraph graph;
    graph.AddNode(MakeNode({{0, 0}, {10, 0}}));
    graph.AddNode(MakeNode({{13, 4}, {20, 4}}));
    // The length is measured from the last point of the start node to the first point of the end
    // node: (10, 0) to (13, 4) is 3 across and 4 down, so 5.
    graph.AddLink(0, 1, 4, 2);
    graph.AddLink(0, 1, 8, 3); // the same link again: its flags replace, length and layer stay
    graph.AddLink(1, 1, 0, 1);
    ASSERT_EQ(graph.GetNodeLinkCount(0), 1u);
    const SGraphLink& link = graph.GetLink(0, 0);
    // 8 from the second call plus flag 1, which is added to every link; the 4 from the first call
    // is gone.
    EXPECT_EQ(link.flags, 9);
    EXPECT_FLOAT_EQ(link.length, 5.0f);
    EXPECT_EQ(link.drawLayer, 2);
    EXPECT_EQ(graph.GetNodeLinkTo(1, 1).flags, 1); // flag 1 even when 0 was given
    EXPECT_TRUE(graph.HasLinkTo(1, 1));

    LogCapture log;
    // Both ends are bad, but the start is checked first and only it is logged.
    graph.AddLink(5, -1, 1, 1);
    EXPECT_TRUE(log.Contains("Start Node Index (5) Out Of Range (2)"));
    EXPECT_FALSE(log.Contains("End Node Index"));
    // Index 2 equals the node count and is therefore the first one out of range.
    graph.AddLink(0, 2, 1, 1);
    EXPECT_TRUE(log.Contains("End Node Index (2) Out Of Range (2)"));
    EXPECT_EQ(graph.GetNodeLinkCount(0), 1u);

    log.Clear();
    EXPECT_FALSE(graph.HasLinkTo(0, 7)); // an end out of range is only compared
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(graph.HasLinkTo(-1, 0));
    EXPECT_TRUE(log.Contains("Start Node Index (-1) Out Of Range (2)"));
    EXPECT_EQ(graph.GetNodeLinkCount(9), 0u);
    EXPECT_TRUE(log.Contains("Node Index (9) Out Of Range (2)"));
    // A missing link is answered with a placeholder whose start is -1, so callers have to test
    // that before using it.
    EXPECT_EQ(graph.GetNodeLinkTo(1, 0).start, -1);
    EXPECT_TRUE(log.Contains("Failed to find a node link from 1 to 0"));
}

TEST(SparseGraph, ReverseTurnsNodesLinksAndEnds)
{
    CSparseGraph graph;
    graph.AddNode(MakeNode({{0, 0}, {3, 0}, {3, 4}}, GRAPH_NODE_START));
    graph.AddNode(MakeNode({{10, 4}}, GRAPH_NODE_START | GRAPH_NODE_END));
    graph.AddNode(MakeNode({{20, 4}}, GRAPH_NODE_START | GRAPH_NODE_UNDERGROUND));
    graph.AddLink(0, 1, 5, 2);
    graph.AddLink(2, 1, 1, 1);
    graph.AddLink(1, 0, 1, 1); // already the reverse of 0 -> 1: kept once
    graph.Reverse();

    const SGraphNode* first = graph.GetNode(0);
    EXPECT_EQ(first->points, (std::vector<CVec2>{{3, 4}, {3, 0}, {0, 0}}));
    // Measured again from the new first point, 4 and then 3; turning the old list round would give
    // 7, 3, 0.
    EXPECT_EQ(first->distances, (std::vector<float>{0, 4, 7}));
    // Start and end swap places. A node with both keeps both, and other bits such as underground
    // are untouched.
    EXPECT_EQ(first->flags, GRAPH_NODE_END);
    EXPECT_EQ(graph.GetNode(1)->flags, GRAPH_NODE_START | GRAPH_NODE_END);
    EXPECT_EQ(graph.GetNode(2)->flags, GRAPH_NODE_END | GRAPH_NODE_UNDERGROUND);

    EXPECT_EQ(graph.GetNodeLinkCount(0), 1u); // 1 -> 0 became 0 -> 1
    EXPECT_EQ(graph.GetNodeLinkCount(2), 0u);
    ASSERT_EQ(graph.GetNodeLinkCount(1), 2u);
    // Comes from the turned 0 -> 1, with its flags 4 + 1 and its layer 2, not from the 1 -> 0 that
    // was there before.
    const SGraphLink& back = graph.GetLink(1, 0);
    EXPECT_EQ(back.start, 1);
    EXPECT_EQ(back.end, 0);
    EXPECT_EQ(back.flags, 5);
    EXPECT_EQ(back.drawLayer, 2);
    // From (3, 4) to (10, 4). The old 1 -> 0 ran from (10, 4) to (0, 0) and was longer, about
    // 10.8.
    EXPECT_FLOAT_EQ(back.length, 7.0f); // kept from the link it turns around
    EXPECT_EQ(graph.GetLink(1, 1).end, 2);
}

TEST(SparseGraphHelper, LoadsFilesAndRefusesBadOnes)
{
    CSparseGraph graph;
    const std::string file = R"({"Nodes":[{"Points":[[10,20],[30.5,20]],"Flags":3},
                                          {"Points":[[40,20]],"Flags":16,"SpeedMult":0.5}],
                                 "Links":[{"Start":0,"End":1,"Flags":0,"DrawLayer":4}]})";
    // The offset of 100 is added to x of each point, so 10 becomes 110.
    ASSERT_TRUE(CSparseGraphHelper::LoadFromObject(ParseJsonObject(file), graph, {100, 0}, false));
    EXPECT_EQ(graph.GetNode(0)->points, (std::vector<CVec2>{{110, 20}, {130.5f, 20}}));
    EXPECT_EQ(graph.GetNode(0)->flags, 3);
    EXPECT_FLOAT_EQ(graph.GetNode(1)->speedMult, 0.5f);
    EXPECT_EQ(graph.GetNodeLinkTo(0, 1).drawLayer, 4);
    EXPECT_EQ(graph.GetNodeLinkTo(0, 1).flags, 1);

    // The scale lives in a singleton shared with other tests, so it goes back to 1 straight after
    // the load.
    CScreenInfo::GetInstance()->mapScale = 2.0f;
    ASSERT_TRUE(CSparseGraphHelper::LoadFromObject(ParseJsonObject(file), graph, {}, true));
    CScreenInfo::GetInstance()->mapScale = 1.0f;
    // Scaled by 2, so 30.5 becomes 61 and 20 becomes 40, then put in reverse order.
    EXPECT_EQ(graph.GetNode(0)->points, (std::vector<CVec2>{{61, 40}, {20, 40}}));
    EXPECT_TRUE(graph.HasLinkTo(1, 0));

    // An empty node list is a valid graph and replaces the old one; a file with no list at all is
    // refused below.
    EXPECT_TRUE(CSparseGraphHelper::LoadFromObject(ParseJsonObject(R"({"Nodes":[]})"), graph, {}, false));
    EXPECT_EQ(graph.GetNodeCount(), 0u);

    struct Bad
    {
        const char* file;
        const char* message;
        // Nodes read before the error stay in the graph, so after a failure it may be partly
        // filled.
        uint32_t nodesKept;
    };
    // Types are strict: a number in quotes, a fractional flag and even 1.0 as an index fail the
    // load. An error among the links comes after all nodes are read, hence the 2 kept.
    const Bad bad[] = {
        {R"({"Links":[]})", "Graph contains no nodes", 0},
        {R"({"Nodes":{}})", "Failed to load graph. ", 0},
        {R"({"Nodes":[{"Points":[[1,2]]},{"Points":[[1]]}]})", "Failed to load graph. ", 1},
        {R"({"Nodes":[{"Points":[["1",2]]}]})", "Failed to load graph. ", 0},
        {R"({"Nodes":[{"Flags":1.5}]})", "Failed to load graph. ", 0},
        {R"({"Nodes":[{},{}],"Links":[{"Start":1.0,"End":0,"Flags":1}]})", "Failed to load graph. ", 2},
        {R"({"Nodes":[{},{}],"Links":[7]})", "Failed to load graph. ", 2},
    };
    for (const Bad& b : bad)
    {
        LogCapture log;
        EXPECT_FALSE(CSparseGraphHelper::LoadFromObject(ParseJsonObject(b.file), graph, {}, false)) << b.file;
        EXPECT_TRUE(log.Contains(b.message)) << b.file;
        // Each load begins by emptying the graph: the node kept by the third file is gone after
        // the fourth.
        EXPECT_EQ(graph.GetNodeCount(), b.nodesKept) << b.file;
    }

    // An incomplete link is skipped, the rest of the file loads.
    LogCapture log;
    EXPECT_TRUE(CSparseGraphHelper::LoadFromObject(
        ParseJsonObject(R"({"Nodes":[{},{}],"Links":[{"Start":0,"Flags":1},{"Start":0,"End":9,"Flags":1}]})"), graph,
        {}, false));
    EXPECT_TRUE(log.Contains("Link object does not contain all requirements"));
    // The link without an end is still passed on, with -1 as its start although the file gives 0,
    // and adding it is what refuses it.
    EXPECT_TRUE(log.Contains("Start Node Index (-1) Out Of Range (2)"));
    EXPECT_TRUE(log.Contains("End Node Index (9) Out Of Range (2)"));
    EXPECT_EQ(graph.GetNodeLinkCount(0), 0u);
}

// A point far off the map, or a node that slows its puffets to nothing or turns them back, would
// keep every round from ending: such numbers are held to their bounds, with a line for each node.
TEST(SparseGraphHelper, CoordinatesAndSpeedMultipliersAreHeldToTheirBounds)
{
    const float bound = static_cast<float>(CSparseGraphHelper::MaxCoordinate);
    const struct
    {
        const char* node;
        std::vector<CVec2> points;
        float speedMult;
        // Null means that nothing at all may be logged.
        const char* logged;
    } cases[] = {
        {R"({"Points":[[-20,84],[4096,-4096]],"SpeedMult":2})", {{-20, 84}, {bound, -bound}}, 2.0f, nullptr},
        {R"({"Points":[[1e30,84],[0,-1e300],[5,5]]})", {{bound, 84}, {0, -bound}, {5, 5}}, 1.0f,
         "2 coordinates beyond 4096 map units, held to it (the first is 1e+30)"},
        {R"({"Points":[[0,0]],"SpeedMult":0})", {{0, 0}}, 0.05f, "\"SpeedMult\" of 0 is held to 0.05"},
        {R"({"Points":[[0,0]],"SpeedMult":-3})", {{0, 0}}, 0.05f, "\"SpeedMult\" of -3 is held to 0.05"},
        {R"({"Points":[[0,0]],"SpeedMult":1e9})", {{0, 0}}, 100.0f, "\"SpeedMult\" of 1e+09 is held to 100"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.node);
        LogCapture log;
        CSparseGraph graph;
        // Without an offset and at scale 1 the points come out as written, so only the bounds can
        // change them.
        ASSERT_TRUE(CSparseGraphHelper::LoadFromObject(ParseJsonObject(std::string(R"({"Nodes":[)") + c.node + "]}"),
                                                       graph, {}, false));
        EXPECT_EQ(graph.GetNode(0)->points, c.points);
        EXPECT_FLOAT_EQ(graph.GetNode(0)->speedMult, c.speedMult);
        if (c.logged)
            EXPECT_TRUE(log.Contains(c.logged)) << testing::PrintToString(log.Lines());
        else
            EXPECT_TRUE(log.Lines().empty()) << testing::PrintToString(log.Lines());
    }
}

TEST(SparseGraphHelper, LoadsThroughTheAssetPolicy)
{
    TestFileIO files;
    files.folder.Write(TestFileIO::AssetFolder() + "Assets/T.path",
                       R"({"Nodes":[{"Points":[[0,0],[10,0]],"Flags":1},{"Points":[[20,0]],"Flags":2}],
                           "Links":[{"Start":0,"End":1,"Flags":1}]})");
    CJSONWrapper json(files.io.get());
    CSparseGraph graph;
    ASSERT_TRUE(CSparseGraphHelper::Load(json, "Assets/T.path", graph, {0, 5}, true));
    // The last point (10, 0) moved by the offset (0, 5), now first because the graph is reversed.
    EXPECT_EQ(graph.GetNode(0)->points.front(), CVec2(10, 5));
    EXPECT_EQ(graph.GetNode(0)->flags, GRAPH_NODE_END);
    EXPECT_TRUE(graph.HasLinkTo(1, 0));

    LogCapture log;
    EXPECT_FALSE(CSparseGraphHelper::Load(json, "Assets/Missing.path", graph, {}, false));
    EXPECT_TRUE(log.Contains("Graph contains no nodes"));
    // The graph loaded above is gone, although the missing file supplied nothing to replace it.
    EXPECT_EQ(graph.GetNodeCount(), 0u);
}
