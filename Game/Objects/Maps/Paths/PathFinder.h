#pragma once

#include <cstdint>

class CPath;
class CSparseGraph;

// Finds a chain of graph nodes from a start node to an end node.
class IPathFinder
{
public:
    virtual ~IPathFinder() = default;
    // End node -1 means any exit. On success the path takes the chain; on failure it is left
    // as it was.
    virtual bool FindPath(const int32_t start, const int32_t end, CPath& path) = 0;
};

// Depth-first over each node's links in their stored order: the first route met wins, so the
// order of a node's links in the path file decides which branch puffets take. Only links with
// GRAPH_LINK_FOLLOW are taken. An exit is a node without links or one whose first link loops to
// itself. A node tried once is never tried again in the same search, which also ends cycles.
// Keeps nothing between searches.
class CDepthFirstPathFinder : public IPathFinder
{
public:
    explicit CDepthFirstPathFinder(const CSparseGraph* graph) : m_pGraph(graph) {}

    bool FindPath(const int32_t start, const int32_t end, CPath& path) override;

private:
    bool IsGoal(int32_t node, int32_t end) const;

    const CSparseGraph* m_pGraph;
};
