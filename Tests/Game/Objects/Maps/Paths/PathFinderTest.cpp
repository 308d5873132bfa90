/*
 * Checks the depth-first search for a route through a graph of nodes and directed links. Small
 * graphs are built from plain lists of links, the search runs between two node indices, and the
 * route found is compared with the nodes left in the path object. An end of -1 asks for any exit:
 * a node without links, or one whose first link leads back to itself.
 */
#include "Game/Objects/Maps/Paths/PathFinder.h"

#include "Game/Objects/Maps/Paths/Graph/SparseGraph.h"
#include "Game/Objects/Maps/Paths/Path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
struct SFinderLink
{
    int start;
    int end;
    // When false, the link stays in the graph but its flags are cleared, and the search will not
    // take it.
    bool follow = true;
};

// Nodes of one point each, placed apart along x, and the links in the order given.
CSparseGraph FinderGraph(int nodes, const std::vector<SFinderLink>& links)
{
    CSparseGraph graph;
    for (int i = 0; i < nodes; ++i)
        graph.AddNode(SGraphNode{{CVec2(10.0f * static_cast<float>(i), 0.0f)}, {}, 0, 1.0f});
    for (const SFinderLink& link : links)
    {
        graph.AddLink(link.start, link.end, 0, 1);
        // Adding a link sets flag 1 even when given 0, so it has to be cleared afterwards. This
        // takes the newest link to be the last one, which holds as long as no pair of ends is
        // listed twice.
        if (!link.follow)
            graph.SetLinkFlags(link.start, static_cast<int>(graph.GetNodeLinkCount(link.start)) - 1, 0);
    }
    return graph;
}
} // namespace

TEST(DepthFirstPathFinder, TakesTheFirstRouteInLinkOrder)
{
    struct SCase
    {
        const char* name;
        int nodes;
        std::vector<SFinderLink> links;
        int start, end;
        std::vector<uint32_t> route; // empty: no route, and the path keeps what it had
    };
    // Links are tried in the order listed and visited nodes are not entered again. In the dead-end
    // case 0 goes to 2, which only leads back to 0; the search returns, takes 0 to 1, skips 2 and
    // reaches 3. A node whose only link cannot be followed still has a link, so it is no exit.
    const std::vector<SCase> cases = {
        {"start is the end", 3, {{0, 1}, {1, 2}}, 1, 1, {1}},
        {"a start without links is an exit", 2, {{0, 1}}, 1, -1, {1}},
        {"to any exit", 3, {{0, 1}, {1, 2}}, 0, -1, {0, 1, 2}},
        {"a first link looping to its node is an exit", 3, {{0, 1}, {1, 1}, {1, 2}}, 0, -1, {0, 1}},
        {"an unfollowable only way fails", 2, {{0, 1, false}}, 0, -1, {}},
        {"an unfollowable link is passed over", 3, {{0, 1, false}, {0, 2}}, 0, 1, {}},
        {"the first of two exits wins", 3, {{0, 1}, {0, 2}}, 0, -1, {0, 1}},
        {"a named end takes the second link", 3, {{0, 1}, {0, 2}}, 0, 2, {0, 2}},
        {"the first route met, not the shortest", 4, {{0, 1}, {0, 3}, {1, 2}, {2, 3}}, 0, 3, {0, 1, 2, 3}},
        {"a cycle without an exit ends", 2, {{0, 1}, {1, 0}}, 0, -1, {}},
        {"a cycle on the way is left for the exit", 3, {{0, 1}, {1, 0}, {1, 2}}, 0, -1, {0, 1, 2}},
        {"a dead end is left for the next link",
         4,
         {{0, 2}, {0, 1}, {1, 2}, {2, 0}, {1, 3}},
         0,
         3,
         {0, 1, 3}},
        {"start -1", 2, {{0, 1}}, -1, -1, {}},
        {"start past the nodes", 2, {{0, 1}}, 2, -1, {}},
        {"end -2", 2, {{0, 1}}, 0, -2, {}},
        {"end past the nodes", 2, {{0, 1}}, 0, 2, {}},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CSparseGraph graph = FinderGraph(c.nodes, c.links);
        CPath path(&graph);
        // No expected route is just {0}, so finding it afterwards proves that a failed search left
        // the path alone.
        path.SetNodes({0});
        CDepthFirstPathFinder finder(&graph);
        EXPECT_EQ(finder.FindPath(c.start, c.end, path), !c.route.empty());
        EXPECT_EQ(path.GetNodes(), c.route.empty() ? std::vector<uint32_t>{0} : c.route);
    }
}

// Map files can be long chains; the search keeps its own stack.
TEST(DepthFirstPathFinder, ALongChainDoesNotExhaustTheStack)
{
    constexpr int Nodes = 200000;
    std::vector<SFinderLink> links;
    // Stops one short, so the last node has no links and is the only exit; the route must then
    // hold every node.
    for (int i = 0; i + 1 < Nodes; ++i)
        links.push_back({i, i + 1});
    const CSparseGraph graph = FinderGraph(Nodes, links);
    CPath path(&graph);
    ASSERT_TRUE(CDepthFirstPathFinder(&graph).FindPath(0, -1, path));
    ASSERT_EQ(path.GetNodes().size(), static_cast<size_t>(Nodes));
    EXPECT_EQ(path.GetNodes().back(), static_cast<uint32_t>(Nodes - 1));
}
