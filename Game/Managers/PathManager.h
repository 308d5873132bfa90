#pragma once

#include "Events/Observer.h"
#include "Game/Events/PuffetEvents.h"
#include "Game/Events/RoundEvents.h"
#include "Game/Objects/Maps/Paths/Graph/SparseGraph.h"
#include "Game/Objects/Maps/Paths/Path.h"
#include "Math/Vec2.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CGameSystemPointers;
class IPathModifier;

// Owns the loaded map's path graph and every path built on it, knows the spawn nodes (where
// puffets enter) and gives the puffet manager the path of the selected one. Every spawn path is
// searched once when the map loads and cached, so switching entrances costs a map look-up. The
// map's path modifiers switch entrances, driven by the round and spawn events. One for the life
// of the process: loaded with each map, emptied after each game. Main thread only.
class CPathManager : public CObserver<CRoundEndedEvent>,
                     public CObserver<CRoundSetEvent>,
                     public CObserver<CPuffetSpawnedEvent>
{
public:
    CPathManager();
    // Leaves the puffet manager alone, which may be gone by now; the events are left by the bases.
    ~CPathManager() override;
    CPathManager(const CPathManager&) = delete;
    CPathManager& operator=(const CPathManager&) = delete;

    void SetSystemPointers(CGameSystemPointers* pointers) { m_pSystemPointers = pointers; }

    // Reads basePath + ".path" through the registry's file IO, finds the spawn nodes and their
    // paths, selects spawn index 0 for the puffet manager and listens to the events. With
    // opposite, the same file turned round gives the puffet manager's alternate path. False,
    // logged by the graph's reader, when a graph does not load. Whatever an earlier load left
    // is let go first.
    bool Load(const std::string& basePath, const CVec2& offset, bool reverse, bool withOpposite);
    // Lets go of the spawn nodes, paths and modifiers; the puffet manager's paths are cleared
    // with them. The graphs stay until the next load; the events stay subscribed.
    void Reset();

    // Takes ownership; null, or a modifier already held, is ignored.
    void AddModifier(std::unique_ptr<IPathModifier> modifier);
    // A position in the spawn-node list; one out of range is logged and changes nothing.
    void SetSpawnNode(const int32_t& spawnIndex);
    // The path from start to end (-1: any exit), null when there is none. With the cache, a path
    // already built from start is returned whatever end is asked for, and a new one is kept;
    // without, a new search whose path the manager keeps until Reset. Paths belong to the
    // manager.
    CPath* GetPath(const int32_t& start, const int32_t& end, const bool& useCache);
    // The cached path of the selected spawn node; null when none is selected.
    CPath* GetCurrentSpawnPath() const;
    // The cached path passing nearest to the point, nearer than maxDistance; ties go to the
    // lower start node. False, with path null, when none is. With skipMarked, underground and
    // covered stretches are left out.
    bool GetClosestPath(const CVec2& point, CPath*& path, float& distanceAlong, bool skipMarked,
                        float maxDistance) const;
    // The spawn nodes of a graph: its start nodes in index order; for a reversed graph, for each
    // end node in index order the start node that leads to it along first links, so that spawn
    // index i is the same entrance either way. A walk that finds no node before it stops where it
    // is (logged).
    static void FindSpawnNodes(const CSparseGraph& graph, std::vector<int32_t>& spawnNodes, bool reversed);

    int32_t GetSpawnIndex() const { return m_SpawnIndex; }
    const std::vector<int32_t>& GetSpawnNodes() const { return m_SpawnNodes; }
    const std::vector<int32_t>& GetOppositeSpawnNodes() const { return m_OppositeSpawnNodes; }
    const CSparseGraph& GetGraph() const { return m_Graph; }
    CPath* GetOppositePath() const { return m_pOppositePath.get(); }

    // The modifiers hear the round just ended or set, and after each spawned puffet the round
    // being played.
    void HandleEvent(CRoundEndedEvent* event, bool& consumed) override;
    void HandleEvent(CPuffetSpawnedEvent* event, bool& consumed) override;
    void HandleEvent(CRoundSetEvent* event, bool& consumed) override;

private:
    // A new path on the opposite graph, never cached.
    std::unique_ptr<CPath> CreateOppositePath(const int32_t& start, const int32_t& end) const;
    static std::unique_ptr<CPath> FindNewPath(const CSparseGraph& graph, int32_t start, int32_t end);
    void SelectFirstSpawnNode();
    void NotifyRoundEnd(int32_t round);
    void SubscribeAll();

    CGameSystemPointers* m_pSystemPointers = nullptr;
    CSparseGraph m_Graph;
    CSparseGraph m_OppositeGraph;
    std::vector<int32_t> m_SpawnNodes;
    std::vector<int32_t> m_OppositeSpawnNodes;
    int32_t m_SpawnIndex = -1;
    std::map<int32_t, std::unique_ptr<CPath>> m_PathCache;
    std::vector<std::unique_ptr<CPath>> m_UncachedPaths;
    std::vector<std::unique_ptr<IPathModifier>> m_Modifiers;
    std::unique_ptr<CPath> m_pOppositePath;
};
