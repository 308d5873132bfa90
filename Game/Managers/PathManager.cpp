/*
 * Turns a path file into node graphs, searches a path from the spawn nodes and gives the puffet
 * manager the selected one. Load keeps a fixed order: old state goes, graphs are read, spawn nodes
 * are found, the cache is filled, the first node is selected and the events are subscribed. Later,
 * round and spawn events pass through HandleEvent to the modifiers, which receive this manager and
 * can call SetSpawnNode on it. Paths are built on the address of a member graph, so they must be
 * let go before that graph is read again.
 */
#include "Game/Managers/PathManager.h"

#include "Game/Managers/PuffetManager.h"
#include "Game/Managers/RoundManager.h"
#include "Game/Objects/Maps/Paths/Graph/SparseGraphHelper.h"
#include "Game/Objects/Maps/Paths/PathFinder.h"
#include "Game/Objects/Maps/Paths/PathModifiers.h"
#include "Game/Registry/GameSystemPointers.h"
#include "Utilities/JSON/JSONWrapper.h"
#include "Utilities/Logger.h"

#include <algorithm>

// Out of line: the modifiers' type is complete only here.
CPathManager::CPathManager() = default;
// Members are destroyed in reverse order of declaration, so the paths go before the graphs they
// were built on.
CPathManager::~CPathManager() = default;

bool CPathManager::Load(const std::string& basePath, const CVec2& offset, bool reverse, bool withOpposite)
{
    // Must come first: FindSpawnNodes appends to its list, so nodes of an earlier map would
    // otherwise stay in front of the new ones.
    Reset();
    if (!m_pSystemPointers)
    {
        SKY_LOG("CPathManager::Load: no game registry to read \"%s\" with", basePath.c_str());
        return false;
    }
    const std::string fileName = basePath + ".path";
    CJSONWrapper json(m_pSystemPointers->m_pFileIO);
    if (!CSparseGraphHelper::Load(json, fileName, m_Graph, offset, reverse))
        return false;
    FindSpawnNodes(m_Graph, m_SpawnNodes, reverse);
    if (withOpposite)
    {
        // A failure here leaves the spawn nodes listed but the index at -1, so GetCurrentSpawnPath
        // still returns null.
        if (!CSparseGraphHelper::Load(json, fileName, m_OppositeGraph, offset, !reverse))
            return false;
        FindSpawnNodes(m_OppositeGraph, m_OppositeSpawnNodes, !reverse);
    }

    // Fills the cache before the selection, because GetCurrentSpawnPath only looks paths up. A
    // node without a way out gets no entry.
    for (const int32_t node : m_SpawnNodes)
        GetPath(node, -1, true);
    SelectFirstSpawnNode();
    if (withOpposite)
    {
        // Only the first opposite entrance gets a path, and SetSpawnNode does not change it later.
        if (!m_OppositeSpawnNodes.empty())
            m_pOppositePath = CreateOppositePath(m_OppositeSpawnNodes.front(), -1);
        if (CPuffetManager* puffets = m_pSystemPointers->m_pPuffetManager)
            puffets->SetAlternatePath(m_pOppositePath.get());
    }
    SubscribeAll();
    return true;
}

void CPathManager::SelectFirstSpawnNode()
{
    if (m_SpawnNodes.empty())
    {
        // Nothing can enter the map: the puffet manager retires what is spawned, with a log.
        SKY_LOG("The path graph has no spawn node");
        return;
    }
    m_SpawnIndex = 0;
    if (CPuffetManager* puffets = m_pSystemPointers->m_pPuffetManager)
        puffets->SetSpawnPath(GetCurrentSpawnPath());
}

void CPathManager::Reset()
{
    // The puffet manager must not keep the paths let go here.
    if (CPuffetManager* puffets = m_pSystemPointers ? m_pSystemPointers->m_pPuffetManager : nullptr)
    {
        puffets->SetSpawnPath(nullptr);
        puffets->SetAlternatePath(nullptr);
        puffets->SetBossPath(nullptr);
    }
    m_SpawnNodes.clear();
    m_OppositeSpawnNodes.clear();
    m_PathCache.clear();
    m_UncachedPaths.clear();
    m_Modifiers.clear();
    m_pOppositePath.reset();
    m_SpawnIndex = -1;
}

void CPathManager::AddModifier(std::unique_ptr<IPathModifier> modifier)
{
    if (!modifier)
        return;
    // Compares addresses, so two separate modifiers of the same class are both kept.
    const bool held = std::any_of(m_Modifiers.begin(), m_Modifiers.end(),
                                  [&modifier](const auto& mine) { return mine.get() == modifier.get(); });
    if (held)
    {
        SKY_LOG("CPathManager::AddModifier: the modifier is held already");
        (void)modifier.release(); // owned once, by the list
        return;
    }
    m_Modifiers.push_back(std::move(modifier));
}

// Takes a position, not a node number: with spawn nodes {3, 8}, 1 selects node 8 and 2 is refused.
// If the node has no path, the puffet manager is given null.
void CPathManager::SetSpawnNode(const int32_t& spawnIndex)
{
    if (spawnIndex < 0 || spawnIndex >= static_cast<int32_t>(m_SpawnNodes.size()))
    {
        SKY_LOG("Node index %d is not a registered spawn node", spawnIndex);
        return;
    }
    m_SpawnIndex = spawnIndex;
    CPath* path = GetPath(m_SpawnNodes[static_cast<size_t>(spawnIndex)], -1, true);
    if (CPuffetManager* puffets = m_pSystemPointers ? m_pSystemPointers->m_pPuffetManager : nullptr)
        puffets->SetSpawnPath(path);
}

std::unique_ptr<CPath> CPathManager::FindNewPath(const CSparseGraph& graph, int32_t start, int32_t end)
{
    auto path = std::make_unique<CPath>(&graph);
    CDepthFirstPathFinder finder(&graph);
    if (!finder.FindPath(start, end, *path))
        return nullptr;
    return path;
}

CPath* CPathManager::GetPath(const int32_t& start, const int32_t& end, const bool& useCache)
{
    if (useCache)
    {
        const auto cached = m_PathCache.find(start);
        if (cached != m_PathCache.end() && cached->second)
            return cached->second.get();
    }
    std::unique_ptr<CPath> path = FindNewPath(m_Graph, start, end);
    if (!path)
        return nullptr;
    // The slot is made only after a successful search, so the cache holds no null entries, which
    // GetClosestPath relies on. Growing the vector moves the owners, not the paths, so pointers
    // handed out earlier stay valid.
    std::unique_ptr<CPath>& owner = useCache ? m_PathCache[start] : m_UncachedPaths.emplace_back();
    owner = std::move(path);
    return owner.get();
}

CPath* CPathManager::GetCurrentSpawnPath() const
{
    if (m_SpawnIndex < 0 || m_SpawnIndex >= static_cast<int32_t>(m_SpawnNodes.size()))
        return nullptr;
    const auto cached = m_PathCache.find(m_SpawnNodes[static_cast<size_t>(m_SpawnIndex)]);
    return cached == m_PathCache.end() ? nullptr : cached->second.get();
}

std::unique_ptr<CPath> CPathManager::CreateOppositePath(const int32_t& start, const int32_t& end) const
{
    return FindNewPath(m_OppositeGraph, start, end);
}

bool CPathManager::GetClosestPath(const CVec2& point, CPath*& path, float& distanceAlong, bool skipMarked,
                                  float maxDistance) const
{
    path = nullptr;
    // Starting at the limit makes one comparison serve both tests. With a limit of 50 and paths
    // 50, 40 and 40 away, the first fails, the second wins and the third does not replace it.
    // Without a winner, distanceAlong is left untouched.
    float best = maxDistance;
    for (const auto& [start, candidate] : m_PathCache)
    {
        float distance = 100000000.0f;
        float along = 0.0f;
        CVec2 direction;
        candidate->GetClosestPoint(point, distance, along, direction, skipMarked);
        if (distance < best)
        {
            path = candidate.get();
            distanceAlong = along;
            best = distance;
        }
    }
    return path != nullptr;
}

void CPathManager::FindSpawnNodes(const CSparseGraph& graph, std::vector<int32_t>& spawnNodes, bool reversed)
{
    const auto count = static_cast<int32_t>(graph.GetNodeCount());
    const int32_t wanted = reversed ? GRAPH_NODE_END : GRAPH_NODE_START;
    for (int32_t node = 0; node < count; ++node)
    {
        if (!(graph.GetNode(static_cast<uint32_t>(node))->flags & wanted))
            continue;
        if (!reversed)
        {
            spawnNodes.push_back(node);
            continue;
        }
        // Back along first links to a start node; a node met twice ends the walk too.
        std::vector<bool> walked(static_cast<size_t>(count), false);
        // With links 2 to 1 and 1 to 0, node 0 marked as end and node 2 as start, the walk goes 0,
        // 1, 2 and stores 2. Each end node adds exactly one entry, so positions stay aligned even
        // if two ends share a start.
        int32_t current = node;
        while (!(graph.GetNode(static_cast<uint32_t>(current))->flags & GRAPH_NODE_START))
        {
            walked[static_cast<size_t>(current)] = true;
            int32_t before = -1;
            // Links are followed from their source, so finding a predecessor means scanning the
            // nodes; the lowest index wins. The link count is tested first because link 0 is read
            // next.
            for (int32_t candidate = 0; candidate < count && before < 0; ++candidate)
                if (graph.GetNodeLinkCount(candidate) > 0 && graph.GetLink(candidate, 0).end == current)
                    before = candidate;
            // Without the walked test a loop would never end: from end node 4, with 4 and 5 linked
            // to each other, the walk reaches 5, meets 4 again and takes 5.
            if (before < 0 || walked[static_cast<size_t>(before)])
            {
                SKY_LOG("Spawn node search: no start node leads to node %d; node %d is taken", node, current);
                break;
            }
            current = before;
        }
        spawnNodes.push_back(current);
    }
}

// Modifiers may switch the entrance from this call, but must not cause AddModifier or Reset, which
// would change the list while it is being iterated.
void CPathManager::NotifyRoundEnd(int32_t round)
{
    for (const std::unique_ptr<IPathModifier>& modifier : m_Modifiers)
        modifier->OnRoundEnd(*this, round);
}

void CPathManager::HandleEvent(CRoundEndedEvent* event, bool&)
{
    NotifyRoundEnd(event->Round);
}

void CPathManager::HandleEvent(CRoundSetEvent* event, bool&)
{
    NotifyRoundEnd(event->Round);
}

void CPathManager::HandleEvent(CPuffetSpawnedEvent*, bool&)
{
    CRoundManager* rounds = m_pSystemPointers ? m_pSystemPointers->m_pRoundManager : nullptr;
    const int32_t round = rounds ? rounds->GetRoundNumber() : 0;
    for (const std::unique_ptr<IPathModifier>& modifier : m_Modifiers)
        modifier->OnPuffetSpawned(*this, round);
}

// Reads the registry unchecked, so it may run only after the check in Load. The base is named in
// each call because all three bases offer Subscribe.
void CPathManager::SubscribeAll()
{
    CEventManager* events = m_pSystemPointers->m_pEventManager;
    CObserver<CRoundEndedEvent>::Subscribe(events);
    CObserver<CRoundSetEvent>::Subscribe(events);
    CObserver<CPuffetSpawnedEvent>::Subscribe(events);
}
