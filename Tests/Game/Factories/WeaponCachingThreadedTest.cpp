#include "Events/EventManager.h"
#include "Game/Application/GameSystemBuilder.h"
#include "Game/Factories/TowerFactory.h"
#include "Game/Factories/Vocabulary/TowerVocabulary.h"
#include "Game/Objects/Towers/BaseTower.h"
#include "Game/Profile/PlayerProfileV1.h"
#include "Platform/Linux/LinuxFileIO.h"
#include "Support/LogCapture.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>

namespace
{
using namespace std::chrono_literals;

// A tower factory over the test pack's registry that records the types its runs cache and can
// hold a run inside the caching of one type until the test lets it go on.
class GatedTowerFactory : public CTowerFactory
{
public:
    // The run calls this class's overrides: it ends before they go.
    ~GatedTowerFactory() override
    {
        Open();
        StopWeaponCaching();
    }
    // Runs that reach the type wait inside it until Open or a stop.
    void HoldAt(uint64_t type)
    {
        const std::lock_guard lock(m_Mutex);
        m_HeldType = type;
    }
    void Open()
    {
        const std::lock_guard lock(m_Mutex);
        m_HeldType = 0;
        m_Changed.notify_all();
    }
    // Returns once a run has begun caching the type.
    void AwaitStarted(uint64_t type)
    {
        std::unique_lock lock(m_Mutex);
        m_Changed.wait(lock, [&] { return std::ranges::find(m_Started, type) != m_Started.end(); });
    }
    std::vector<uint64_t> Started()
    {
        const std::lock_guard lock(m_Mutex);
        return m_Started;
    }
    std::vector<uint64_t> Cached()
    {
        const std::lock_guard lock(m_Mutex);
        return m_Cached;
    }
    int Runs() const { return m_Runs.load(); }
    int Finished() const { return m_Finished.load(); }

protected:
    void CacheTowerType(uint64_t type) override
    {
        {
            std::unique_lock lock(m_Mutex);
            m_Started.push_back(type);
            m_Changed.notify_all();
            // A stop asked for meanwhile lets the type go on, as the stop waits for it.
            while (m_HeldType == type && !IsCachingStopRequested())
                m_Changed.wait_for(lock, 1ms);
        }
        CTowerFactory::CacheTowerType(type);
        const std::lock_guard lock(m_Mutex);
        m_Cached.push_back(type);
    }
    void OnCachingStarted() override
    {
        ++m_Runs;
        CTowerFactory::OnCachingStarted();
    }
    void OnCachingFinished() override
    {
        ++m_Finished;
        CTowerFactory::OnCachingFinished();
    }

private:
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    uint64_t m_HeldType = 0;
    std::vector<uint64_t> m_Started;
    std::vector<uint64_t> m_Cached;
    std::atomic<int> m_Runs{0};
    std::atomic<int> m_Finished{0};
};

// The game's registry over the test pack, its tower factory replaced by a gated one.
struct CachingWorld
{
    CachingWorld()
    {
        files.SetAssetRoot(SKYRALLY_TEST_PACK_DIR);
        IBasePointers services;
        services.m_pFileIO = &files;
        services.m_pEventManager = &events;
        registry = BuildGameSystemPointers(services, {.PlayerProfile = new CPlayerProfileV1()});
        delete registry->m_pTowerFactory;
        registry->m_pTowerFactory = towers = new GatedTowerFactory();
        towers->AssignServices(registry.get(), nullptr, &files);
    }

    CLinuxFileIO files;
    CEventManager events;
    std::unique_ptr<CGameSystemPointers> registry;
    GatedTowerFactory* towers = nullptr;
};

std::vector<uint64_t> EveryCachedType()
{
    std::vector<uint64_t> types;
    for (uint32_t index = CTowerFactory::FirstCachedIndex; index <= CTowerFactory::LastCachedIndex; ++index)
        types.push_back(uint64_t{1} << index);
    return types;
}

// Long enough for a call that should block to have returned if it did not.
constexpr auto BlockingGrace = 50ms;
} // namespace

TEST(WeaponCaching, StopWithoutARunReturnsAtOnce)
{
    CachingWorld world;
    world.towers->StopWeaponCaching();
    world.towers->WaitForWeaponCaching();
    EXPECT_FALSE(world.towers->IsCachingWeapons());
    EXPECT_EQ(world.towers->Runs(), 0);
}

TEST(WeaponCaching, ARunCachesEveryTypeFromTheFirstOrdinaryToTheLastAgentInOrder)
{
    CachingWorld world;
    world.towers->StartWeaponCaching();
    world.towers->WaitForWeaponCaching();
    EXPECT_EQ(world.towers->Cached(), EveryCachedType());
    EXPECT_EQ(world.towers->Finished(), 1);
    EXPECT_FALSE(world.towers->IsCachingWeapons());
}

TEST(WeaponCaching, StopDuringARunReturnsAfterTheCurrentTypeAndCachesNoMore)
{
    CachingWorld world;
    world.towers->HoldAt(TowerType::BombTower);
    world.towers->StartWeaponCaching();
    world.towers->AwaitStarted(TowerType::BombTower);
    EXPECT_TRUE(world.towers->IsCachingWeapons());

    world.towers->StopWeaponCaching();

    const std::vector<uint64_t> cached = world.towers->Cached();
    ASSERT_FALSE(cached.empty());
    EXPECT_EQ(cached.back(), TowerType::BombTower) << "stop returned before the type was done";
    EXPECT_EQ(world.towers->Started(), cached);
    EXPECT_FALSE(world.towers->IsCachingWeapons());
    EXPECT_EQ(world.towers->Finished(), 1);
}

TEST(WeaponCaching, StartDuringARunWaitsForItThenRunsAgain)
{
    CachingWorld world;
    world.towers->HoldAt(TowerType::BombTower);
    world.towers->StartWeaponCaching();
    world.towers->AwaitStarted(TowerType::BombTower);

    std::future<int> second = std::async(std::launch::async,
                                         [&]
                                         {
                                             world.towers->StartWeaponCaching();
                                             return world.towers->Finished();
                                         });
    EXPECT_EQ(second.wait_for(BlockingGrace), std::future_status::timeout) << "start did not wait";
    world.towers->Open();
    EXPECT_GE(second.get(), 1) << "the second start returned before the first run ended";

    world.towers->WaitForWeaponCaching();
    std::vector<uint64_t> twice = EveryCachedType();
    twice.insert(twice.end(), twice.begin(), twice.end());
    EXPECT_EQ(world.towers->Cached(), twice);
    EXPECT_EQ(world.towers->Runs(), 2);
}

TEST(WeaponCaching, AStartAfterAStopRunsButCachesNothing)
{
    CachingWorld world;
    world.towers->StopWeaponCaching();
    world.towers->StartWeaponCaching();
    world.towers->WaitForWeaponCaching();
    EXPECT_EQ(world.towers->Runs(), 1);
    EXPECT_EQ(world.towers->Finished(), 1);
    EXPECT_TRUE(world.towers->Started().empty());
    EXPECT_FALSE(world.towers->IsCachingWeapons());
}

// The test tower has one upgrade per path: a pair asking for more stays at its last level, and
// nothing is asked of the levels it does not define.
TEST(WeaponCaching, AShortPathStaysAtItsLastLevel)
{
    CachingWorld world;
    STowerInfo* info = world.towers->GetTowerInfo(TowerType::TestTower);
    ASSERT_NE(info, nullptr);
    LogCapture log;
    const std::unique_ptr<CBaseTower> tower = world.towers->BuildUpgradedTower(info, 3, 2);
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(tower->GetUpgradeLevel(0), 1u);
    EXPECT_EQ(tower->GetUpgradeLevel(1), 1u);
    EXPECT_FALSE(log.Contains("has no upgrade"));
}
