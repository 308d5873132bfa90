#include "PathWorld.h"
#include "TestPaths.h"

#include "Platform/Linux/LinuxFileIO.h"
#include "Utilities/JSON/JSONWrapper.h"

#include <vector>

using PathManagerTest = PathWorld;

namespace
{
std::vector<uint32_t> SpawnPathNodes(const CPath* path)
{
    return path ? path->GetNodes() : std::vector<uint32_t>{};
}
} // namespace

TEST_F(PathManagerTest, LoadCachesEverySpawnPathAndStartsOnTheFirst)
{
    ASSERT_TRUE(LoadFork());
    EXPECT_EQ(Paths().GetSpawnNodes(), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(Paths().GetSpawnIndex(), 0);
    EXPECT_EQ(SpawnPathNodes(Paths().GetCurrentSpawnPath()), (std::vector<uint32_t>{0, 4}));
    // Without modifiers every puffet takes spawn node 0, round after round.
    for (int32_t round : {1, 2, 3})
    {
        registry->m_pRoundManager->SetRoundNumber(round);
        events.SendEvent(new CRoundEndedEvent(round));
        EXPECT_EQ(SpawnOne(), 0);
        EXPECT_EQ(SpawnOne(), 0);
    }
    // The cached path from node 0 answers for any end; a search without the cache finds node 5.
    CPath* cached = Paths().GetPath(0, -1, true);
    EXPECT_EQ(Paths().GetPath(0, 5, true), cached);
    CPath* toFive = Paths().GetPath(0, 5, false);
    EXPECT_EQ(SpawnPathNodes(toFive), (std::vector<uint32_t>{0, 5}));
    EXPECT_NE(toFive, cached);
    EXPECT_EQ(Paths().GetPath(5, 0, true), nullptr);
}

TEST_F(PathManagerTest, AnUnregisteredSpawnIndexIsLoggedAndChangesNothing)
{
    ASSERT_TRUE(LoadFork());
    Paths().SetSpawnNode(2);
    EXPECT_EQ(SpawnOne(), 2);
    for (int32_t index : {-1, 4})
    {
        SCOPED_TRACE(index);
        log.Clear();
        Paths().SetSpawnNode(index);
        EXPECT_TRUE(log.Contains("Node index " + std::to_string(index) + " is not a registered spawn node"));
        EXPECT_EQ(Paths().GetSpawnIndex(), 2);
        EXPECT_EQ(SpawnOne(), 2);
    }
}

TEST_F(PathManagerTest, ClosestPathTiesGoToTheLowerStartNode)
{
    CPath* path = nullptr;
    float along = -1.0f;
    EXPECT_FALSE(Paths().GetClosestPath(CVec2(170.0f, -40.0f), path, along, false, 1e30f));
    EXPECT_EQ(path, nullptr);

    ASSERT_TRUE(LoadFork());
    // All four spawn paths pass 40 below the point, on the shared exit node; each reaches that
    // place after a different distance.
    ASSERT_TRUE(Paths().GetClosestPath(CVec2(170.0f, -40.0f), path, along, false, 1e30f));
    EXPECT_EQ(path, Paths().GetPath(0, -1, true));
    EXPECT_FLOAT_EQ(along, 170.0f);
    // Only paths strictly nearer than the maximum count.
    EXPECT_FALSE(Paths().GetClosestPath(CVec2(170.0f, -40.0f), path, along, false, 40.0f));
    EXPECT_EQ(path, nullptr);
    EXPECT_TRUE(Paths().GetClosestPath(CVec2(170.0f, -40.0f), path, along, false, 40.5f));
    // Nearer to the second entrance than to anything node 0's path passes.
    ASSERT_TRUE(Paths().GetClosestPath(CVec2(90.0f, -30.0f), path, along, false, 1e30f));
    EXPECT_EQ(path, Paths().GetPath(1, -1, true));
    EXPECT_FLOAT_EQ(along, 20.0f);
}

TEST_F(PathManagerTest, ResetLetsGoOfEveryPathAndTheGameReloads)
{
    ASSERT_TRUE(LoadFork(false, true));
    Paths().AddModifier(
        CPathModifierFactory(1).Create(ParseJsonObject(R"({"type":"pattern","pattern":[3]})"), false));
    registry->ResetGameObjects();
    EXPECT_EQ(Paths().GetSpawnIndex(), -1);
    EXPECT_EQ(Paths().GetCurrentSpawnPath(), nullptr);
    EXPECT_EQ(Paths().GetOppositePath(), nullptr);
    CPath* path = nullptr;
    float along = 0.0f;
    EXPECT_FALSE(Paths().GetClosestPath(CVec2(170.0f, -40.0f), path, along, false, 1e30f));
    // The puffet manager keeps no pointer to a path let go: a puffet now has nowhere to go.
    EXPECT_EQ(SpawnOne(), -1);
    // The modifier went with the game.
    events.SendEvent(new CRoundEndedEvent(1));
    EXPECT_FALSE(log.Contains("is not a registered spawn node"));

    ASSERT_TRUE(LoadFork());
    EXPECT_EQ(SpawnOne(), 0);
}

TEST_F(PathManagerTest, MapsWithoutAnEntranceOrAPathFile)
{
    WriteGraph("Closed", R"({"Nodes": [{"Points": [[0, 0], [10, 0]], "Flags": 2}]})");
    ASSERT_TRUE(Paths().Load(BasePath("Closed"), CVec2(0.0f, 0.0f), false, false));
    EXPECT_TRUE(log.Contains("The path graph has no spawn node"));
    EXPECT_EQ(Paths().GetSpawnIndex(), -1);
    EXPECT_EQ(Paths().GetCurrentSpawnPath(), nullptr);
    EXPECT_EQ(SpawnOne(), -1);

    log.Clear();
    EXPECT_FALSE(Paths().Load(BasePath("Missing"), CVec2(0.0f, 0.0f), false, false));
    EXPECT_TRUE(log.Contains("Graph contains no nodes"));
    EXPECT_EQ(Paths().GetCurrentSpawnPath(), nullptr);
    EXPECT_TRUE(Paths().GetSpawnNodes().empty());
}

// Turned round, the exits are the entrances and every entrance leads to an exit that way.
TEST_F(PathManagerTest, ReversedGraphsWalkBackFromTheirEndNodes)
{
    ASSERT_TRUE(LoadFork(true));
    // Node 4's first link (to 0) leads back from node 0; nothing leads to 1, 2 or 3, whose walks
    // stop where they are.
    EXPECT_EQ(Paths().GetSpawnNodes(), (std::vector<int32_t>{4, 1, 2, 3}));
    EXPECT_TRUE(log.Contains("no start node leads to node 1"));
    EXPECT_EQ(SpawnPathNodes(Paths().GetCurrentSpawnPath()), (std::vector<uint32_t>{4, 0}));

    // A walk that goes round a loop without a start node ends too.
    CSparseGraph loop;
    for (int i = 0; i < 3; ++i)
        loop.AddNode(SGraphNode{{CVec2(0.0f, 0.0f)}, {}, i == 2 ? GRAPH_NODE_END : 0, 1.0f});
    loop.AddLink(0, 1, 1, 1);
    loop.AddLink(1, 0, 1, 1);
    loop.AddLink(0, 2, 1, 1);
    std::vector<int32_t> spawns;
    CPathManager::FindSpawnNodes(loop, spawns, true);
    EXPECT_EQ(spawns, std::vector<int32_t>{2});
}

TEST_F(PathManagerTest, TheOppositePathTravelsTheTrackTheOtherWay)
{
    ASSERT_TRUE(LoadFork(false, true));
    EXPECT_EQ(Paths().GetOppositeSpawnNodes(), (std::vector<int32_t>{4, 1, 2, 3}));
    auto* golden = new CPuffet(nullptr, 0.0f, 0.0f);
    Puffets().AddOnAlternatePath(golden);
    ASSERT_EQ(golden->Path, Paths().GetOppositePath());
    EXPECT_EQ(golden->Path->GetNodes(), (std::vector<uint32_t>{4, 0}));
    EXPECT_EQ(golden->Path->GetStartPosition(), CVec2(200.0f, 0.0f));
    // The opposite path is never a candidate for the closest path.
    CPath* path = nullptr;
    float along = 0.0f;
    ASSERT_TRUE(Paths().GetClosestPath(CVec2(170.0f, -40.0f), path, along, false, 1e30f));
    EXPECT_NE(path, golden->Path);
}

namespace
{
// A map's paths and modifiers as the game loads them from an asset root.
class ShippedPaths
{
public:
    ShippedPaths(const char* root, const std::string& map, bool reverse) : m_Base(LevelBase(map))
    {
        m_Files.SetAssetRoot(root);
        IBasePointers services;
        services.m_pFileIO = &m_Files;
        services.m_pEventManager = &m_Events;
        m_Registry = BuildGameSystemPointers(services, {});
        m_Loaded = Paths().Load(m_Base, CVec2(0.0f, 0.0f), reverse, false);
        if (!m_Loaded)
            return;
        CJSONWrapper json(&m_Files);
        const json_spirit::mObject definition = json.ReadObject(m_Base + ".map", false);
        const CPathModifierFactory factory(7);
        for (const json_spirit::mValue& modifier : definition.at("Modifiers").get_array())
            Paths().AddModifier(factory.Create(modifier.get_obj(), reverse));
    }

    bool Loaded() const { return m_Loaded; }
    CPathManager& Paths() { return *m_Registry->m_pPathManager; }

    // The first node of the path each puffet takes, three puffets a round over rounds 0-3, each
    // round set first as a game does.
    std::string EntrancesOverFourRounds()
    {
        std::string entrances;
        for (int32_t round = 0; round < 4; ++round)
        {
            m_Events.SendEvent(new CRoundSetEvent(round - 1));
            m_Registry->m_pRoundManager->SetRoundNumber(round);
            for (int i = 0; i < 3; ++i)
            {
                auto* puffet = new CPuffet(nullptr, 0.0f, 0.0f);
                m_Registry->m_pPuffetManager->Add(puffet);
                entrances += std::to_string(puffet->Path->GetNodes().front());
            }
            entrances += ' ';
        }
        return entrances;
    }

private:
    static std::string LevelBase(const std::string& map)
    {
        return "Assets/JSON/LevelDefinitions/" + map + "/" + map;
    }

    CLinuxFileIO m_Files;
    CEventManager m_Events;
    std::unique_ptr<CGameSystemPointers> m_Registry;
    std::string m_Base;
    bool m_Loaded = false;
};
} // namespace

// The test pack's map as the game loads it, with the modifier its map file names.
TEST(PathManagerTestMap, TwoEntrancesTakenInTurnByTheMapsPattern)
{
    LogCapture log;
    ShippedPaths map(SKYRALLY_TEST_PACK_DIR, "TestMap", false);
    ASSERT_TRUE(map.Loaded());
    EXPECT_EQ(map.Paths().GetSpawnNodes(), (std::vector<int32_t>{0, 1}));
    ASSERT_NE(map.Paths().GetPath(0, -1, true), nullptr);
    EXPECT_FLOAT_EQ(map.Paths().GetPath(0, -1, true)->GetLength(), 400.0f);
    EXPECT_EQ(map.Paths().GetPath(1, -1, true)->GetNodes(), (std::vector<uint32_t>{1, 2}));

    // Pattern [[0, 1], 1]: even rounds alternate the entrances, odd rounds use the second.
    EXPECT_EQ(map.EntrancesOverFourRounds(), "010 111 010 111 ");
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

// twin_brook's pattern [[0,1],0,1,[0,1]]: the first and fourth rounds alternate the two
// entrances, the second takes the left one (node 0), the third the top one (node 1). Played in
// reverse, the exit is the one entrance and puffets leave by its first link only: the top
// entrance has no way back to the exit, so every round keeps to the spawn that has one.
TEST(PathManagerTestMap, TwinBrookSendsItsRoundsDownBothEntrancesByItsPattern)
{
    LogCapture log;
    ShippedPaths forward(SKYRALLY_ASSET_ROOT, "twin_brook", false);
    ASSERT_TRUE(forward.Loaded());
    EXPECT_EQ(forward.Paths().GetSpawnNodes(), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(forward.EntrancesOverFourRounds(), "010 000 111 010 ");
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

    ShippedPaths reverse(SKYRALLY_ASSET_ROOT, "twin_brook", true);
    ASSERT_TRUE(reverse.Loaded());
    EXPECT_EQ(reverse.Paths().GetSpawnNodes(), (std::vector<int32_t>{2, 1}));
    ASSERT_NE(reverse.Paths().GetPath(2, -1, true), nullptr);
    EXPECT_EQ(reverse.Paths().GetPath(2, -1, true)->GetNodes(), (std::vector<uint32_t>{2, 0}));
    EXPECT_FLOAT_EQ(reverse.Paths().GetPath(2, -1, true)->GetLength(), 755.0f);
    EXPECT_EQ(reverse.EntrancesOverFourRounds(), "222 222 222 222 ");
    EXPECT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Count("Spawn node search: no start node leads to node 1; node 1 is taken"), 1u);
}

// The invasion track's pattern [[0,1]]: every round alternates its left (node 0) and top (node 1)
// entrances, both merging into the way out; played in reverse, all leave by the first link.
TEST(PathManagerTestMap, TheInvasionTrackSendsEveryRoundDownBothEntrancesInTurn)
{
    LogCapture log;
    ShippedPaths forward(SKYRALLY_ASSET_ROOT, "puffetvasion", false);
    ASSERT_TRUE(forward.Loaded());
    EXPECT_EQ(forward.Paths().GetSpawnNodes(), (std::vector<int32_t>{0, 1}));
    ASSERT_NE(forward.Paths().GetPath(1, -1, true), nullptr);
    EXPECT_EQ(forward.Paths().GetPath(1, -1, true)->GetNodes(), (std::vector<uint32_t>{1, 2}));
    EXPECT_FLOAT_EQ(forward.Paths().GetPath(1, -1, true)->GetLength(), 590.0f);
    EXPECT_EQ(forward.EntrancesOverFourRounds(), "010 010 010 010 ");
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();

    ShippedPaths reverse(SKYRALLY_ASSET_ROOT, "puffetvasion", true);
    ASSERT_TRUE(reverse.Loaded());
    EXPECT_EQ(reverse.EntrancesOverFourRounds(), "222 222 222 222 ");
}
